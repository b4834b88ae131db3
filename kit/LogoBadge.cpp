// The maker's logo badge: the "logo" art, pressed inset, hover and focus marks.
#include "kit/EditorBase.h"
#include "kit/Palette.h"

namespace zell
{
EditorBase::LogoBadge::LogoBadge (const juce::String& name) : juce::Button (name) {}

void EditorBase::LogoBadge::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (art == nullptr || art->store == nullptr)
        return;

    const auto* logo = art->find ("logo");

    if (logo == nullptr)
        return;

    auto r = (artArea.getWidth() > 0.0f && artArea.getHeight() > 0.0f) ? artArea : getLocalBounds().toFloat();

    if (down)
    {
        // The inset comes from the width alone, for all four sides.
        const auto inset = 0.04f * r.getWidth();
        r = { r.getX() + inset, r.getY() + inset, std::max (r.getWidth() - 2.0f * inset, 0.0f),
              std::max (r.getHeight() - 2.0f * inset, 0.0f) };
    }

    if (r.getWidth() > 0.0f && r.getHeight() > 0.0f)
        logo->draw (g, r, art->displayScale (g), juce::RectanglePlacement::stretchToFit);

    if (highlighted && ! down)
    {
        g.setColour (juce::Colour (0x14ffffff));
        g.fillEllipse (r);
    }

    if (hasKeyboardFocus (false))
    {
        g.setColour (Palette::accent);
        g.drawEllipse ({ r.getX() + 1.0f, r.getY() + 1.0f, std::max (r.getWidth() - 2.0f, 0.0f),
                         std::max (r.getHeight() - 2.0f, 0.0f) },
                       1.5f);
    }
}
} // namespace zell
