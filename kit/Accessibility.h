// Accessibility helpers shared by the kit's display components.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zell
{
/** Sends a value-changed event for a component (when it has a handler) and counts it. */
void notifyValueChanged (juce::Component& component);

/** How many value-changed events the kit has decided to send in this process. */
int valueChangedEventCount() noexcept;

/** Shows a display component's new reading: when the value or the description "<title>: <spoken>"
    differs from what it shows, the value is stored, the description set, the value-changed event
    sent and the component repainted; otherwise nothing happens. */
template <typename Value>
void showReading (juce::Component& component, Value& shown, const Value& value, const juce::String& spoken)
{
    const auto description = component.getTitle() + ": " + spoken;

    if (value == shown && description == component.getDescription())
        return;

    shown = value;
    component.setDescription (description);
    notifyValueChanged (component);
    component.repaint();
}

/** A plain static-text handler: no actions, no extra interfaces. */
std::unique_ptr<juce::AccessibilityHandler> makeStaticTextHandler (juce::Component& component);
} // namespace zell
