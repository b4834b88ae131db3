// Repaints for a window whose peer never sees a vertical blank.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zell
{
/** JUCE's Windows peer keeps the repaints asked of it until the display's next vertical blank,
    which a thread of its own waits for through DXGI. Where that wait is not implemented (Wine's
    DXGI answers it with "not implemented"), no vertical blank ever comes and nothing asked to
    repaint ever reaches the screen: the window keeps its first picture whatever the pointer and
    keys do. This watches the component's window for vertical blanks and, while none have come
    for a while, hands the window its pending repaints itself, at the display's pace. */
class VBlankStandIn : private juce::Timer
{
public:
    explicit VBlankStandIn (juce::Component& watched);
    ~VBlankStandIn() override;

    /** How often it looks, and how long without a vertical blank it waits before standing in. */
    static constexpr int intervalMs = 16, patienceMs = 100;

private:
    void timerCallback() override;

    juce::Component& component;
    double lastVBlankMs = 0.0;
    juce::VBlankAttachment vblank;
};
} // namespace zell
