// Accessibility helpers shared by the kit's display components.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zell
{
/** Sends a value-changed event for a component (when it has a handler) and counts it. */
void notifyValueChanged (juce::Component& component);

/** How many value-changed events the kit has decided to send in this process. */
int valueChangedEventCount() noexcept;

/** A plain static-text handler: no actions, no extra interfaces. */
std::unique_ptr<juce::AccessibilityHandler> makeStaticTextHandler (juce::Component& component);
} // namespace zell
