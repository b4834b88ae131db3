// The value tag's geometry beside the knob and its timing.
#include "editor/model/ValueTag.h"

#include <cmath>

namespace tessock::editor
{
void ValueTag::place (juce::Rectangle<float> knobBody)
{
    geometry = {};
    bounds = {};
    if (knobBody.isEmpty())
        return;

    // Hung below and left of the knob, clear of the tooltip, which opens right of the pointer.
    const auto centre = knobBody.getCentre();
    const float r = 0.44f * juce::jmin (knobBody.getWidth(), knobBody.getHeight());
    geometry.pin = centre + juce::Point<float> (-0.62f * r, 0.78f * r);
    geometry.eyelet = geometry.pin + juce::Point<float> (-3.0f, 15.0f);
    geometry.body = { geometry.eyelet.x - 52.0f, geometry.eyelet.y - 11.0f, 58.0f, 22.0f };
    geometry.angle = -0.12f;
    geometry.text = geometry.body.withTrimmedLeft (5.0f).withTrimmedRight (13.0f).reduced (0.0f, 4.5f);

    const auto turn = juce::AffineTransform::rotation (geometry.angle, geometry.eyelet.x, geometry.eyelet.y);
    bounds = geometry.body.transformedBy (turn)
                 .getUnion (juce::Rectangle<float> (geometry.pin, geometry.eyelet))
                 .expanded (2.5f);
}

juce::String ValueTag::textFor (float value)
{
    return juce::String (std::round (juce::jlimit (0.0f, 100.0f, value) * 10.0f) / 10.0f, 1);
}

bool ValueTag::tick (float dt, float value, Use use)
{
    if (bounds.isEmpty())
        return false;

    clock += dt;
    const float rounded = std::round (value * 10.0f) / 10.0f;
    const bool held = use.hovered || use.dragged;
    const bool changedValue = rounded != shownValue;

    // Leaving the dial, or a value changed while the pointer is there (a reset, the host), keeps
    // the tag a moment longer; so does a key step or a typed value.
    if (wasHeld && ! held)
        holdUntil = juce::jmax (holdUntil, clock + lingerSeconds);
    if (held && changedValue && shownOpacity > 0.0f)
        holdUntil = juce::jmax (holdUntil, clock + briefSeconds);
    if (briefPending)
        holdUntil = juce::jmax (holdUntil, clock + briefSeconds);
    briefPending = false;
    wasHeld = held;

    const bool visible = (held || clock < holdUntil) && ! use.typing;
    opacityNow = visible ? juce::jmin (1.0f, opacityNow + dt / fadeInSeconds)
                         : juce::jmax (0.0f, opacityNow - dt / fadeOutSeconds);

    const bool repaint = opacityNow != shownOpacity || (opacityNow > 0.0f && changedValue);
    shownOpacity = opacityNow;
    shownValue = rounded;
    return repaint;
}

} // namespace tessock::editor
