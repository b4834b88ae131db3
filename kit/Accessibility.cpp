// Accessibility helpers shared by the kit's display components.
#include "kit/Accessibility.h"
#include <atomic>

namespace zell
{
namespace
{
// Forwards value-changed events to a component's accessibility handler, keeping a process-wide
// count of them, and builds handlers with the static-text role.
std::atomic<int> valueChangedEvents { 0 };
} // namespace

void notifyValueChanged (juce::Component& component)
{
    // Counted before the handler check, so the total also rises for a component without a handler.
    valueChangedEvents.fetch_add (1, std::memory_order_relaxed);

    if (auto* handler = component.getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

int valueChangedEventCount() noexcept
{
    return valueChangedEvents.load (std::memory_order_relaxed);
}

std::unique_ptr<juce::AccessibilityHandler> makeStaticTextHandler (juce::Component& component)
{
    return std::make_unique<juce::AccessibilityHandler> (component, juce::AccessibilityRole::staticText);
}
} // namespace zell
