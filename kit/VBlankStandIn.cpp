#include "kit/VBlankStandIn.h"

namespace zell
{
VBlankStandIn::VBlankStandIn (juce::Component& watched)
    : component (watched),
      lastVBlankMs (juce::Time::getMillisecondCounterHiRes()),
      vblank (&watched, [this] { lastVBlankMs = juce::Time::getMillisecondCounterHiRes(); })
{
    startTimer (intervalMs);
}

VBlankStandIn::~VBlankStandIn()
{
    stopTimer();
}

void VBlankStandIn::timerCallback()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    auto* peer = component.getPeer();
    if (peer == nullptr || ! component.isShowing())
    {
        // A window not shown has no vertical blanks to miss: patience starts when it shows.
        lastVBlankMs = now;
        return;
    }

    if (now - lastVBlankMs > (double) patienceMs)
        peer->performAnyPendingRepaintsNow();
}
} // namespace zell
