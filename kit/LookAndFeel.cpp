// The kit look: palette, art and vector knobs, buttons and toggles, menu parent, combo lists.
#include "kit/LookAndFeel.h"
#include "kit/Fonts.h"
#include "kit/GlyphText.h"
#include "kit/Palette.h"
#include "kit/Properties.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace zell
{
// Sets the palette for the standard controls and draws buttons, toggles and rotary sliders in two
// stages: first from the art set, then as vectors when the art is absent or reports that it drew
// nothing. A toggle without art of its own is drawn through the button background, so it can still
// take the button's picture. Knob pictures are chosen by properties on the slider, which have to
// be set before it is painted. The menu methods walk up from a control to its plug-in editor to
// decide where lists open.
LookAndFeel::LookAndFeel()
{
    const auto transparent = juce::Colours::transparentBlack;
    setColour (juce::ResizableWindow::backgroundColourId, Palette::background);
    setColour (juce::Slider::rotarySliderFillColourId, Palette::accent);
    setColour (juce::Slider::rotarySliderOutlineColourId, Palette::accentDark);
    setColour (juce::Slider::thumbColourId, Palette::text);
    setColour (juce::Slider::textBoxTextColourId, Palette::text);
    setColour (juce::Slider::textBoxBackgroundColourId, transparent);
    setColour (juce::Slider::textBoxOutlineColourId, transparent);
    setColour (juce::Label::textColourId, Palette::text);
    setColour (juce::TextButton::buttonColourId, Palette::raised);
    setColour (juce::TextButton::buttonOnColourId, Palette::accent);
    setColour (juce::TextButton::textColourOffId, Palette::text);
    setColour (juce::TextButton::textColourOnId, Palette::background);
    setColour (juce::ToggleButton::textColourId, Palette::text);
    setColour (juce::ToggleButton::tickColourId, Palette::accent);
    setColour (juce::ComboBox::backgroundColourId, Palette::raised);
    setColour (juce::ComboBox::textColourId, Palette::text);
    setColour (juce::ComboBox::outlineColourId, Palette::line);
    setColour (juce::PopupMenu::backgroundColourId, Palette::raised);
    setColour (juce::PopupMenu::textColourId, Palette::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accent);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::background);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    // One pixel in on every side keeps the outline within the button's bounds.
    const auto area = button.getLocalBounds().toFloat().reduced (1.0f);

    if (art != nullptr && art->button != nullptr)
    {
        const auto frames = art->layout.getFrameCount ("button", 2);
        // Frame 0 is up, and frame 1 is pressed or switched on. Only a strip of more than two
        // frames has a hover picture, frame 2, and it applies just to a button that is up. A strip
        // with a single frame shows that one for every state.
        auto state = (down || button.getToggleState()) ? 1 : 0;

        if (frames > 2 && highlighted && state == 0)
            state = 2;

        if (art->button->drawFrame (g, area, art->displayScale (g), std::min (frames - 1, state), frames))
            return;
    }

    auto base = button.getToggleState() ? Palette::accent : Palette::raised;

    if (down)
        base = base.darker (0.2f);
    else if (highlighted)
        base = base.brighter (0.08f);

    g.setColour (base);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (Palette::line);
    g.drawRoundedRectangle (area, 6.0f, 1.0f);
}

// Tries the toggle strip first. Its two states are off and on; pressing has no frame of its own
// and only suppresses the hover tint.
void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    if (art != nullptr && art->toggle != nullptr)
    {
        const auto b = button.getLocalBounds().toFloat();
        const auto frames = art->layout.getFrameCount ("toggle", 2);
        const auto frame = std::min (frames - 1, button.getToggleState() ? 1 : 0);
        const auto displayScale = art->displayScale (g);

        if (art->toggle->drawFrame (g, b, displayScale, frame, frames))
        {
            if (highlighted && ! down)
            {
                g.setColour (Palette::text.withAlpha (0.08f));
                g.fillRoundedRectangle (b, 4.0f);
            }

            // The button text is drawn only when the art has no panel picture. It takes the middle
            // 40 percent of the height: on a toggle 30 high it starts at 9 and is 12 high.
            if (art->panel == nullptr)
                drawGlyphText (g, *art, button.getButtonText(),
                               { b.getX() + 2.0f, b.getY() + 0.3f * b.getHeight(),
                                 std::max (0.0f, b.getWidth() - 4.0f), std::max (0.0f, 0.4f * b.getHeight()) },
                               juce::Justification::centred, displayScale, Palette::text);
            return;
        }
    }

    // Reached without a toggle strip or when its frame was not drawn. The text colour swaps with
    // the state to stand out from the accent fill of a toggle that is on.
    drawButtonBackground (g, button, juce::Colours::transparentBlack, highlighted, down);
    g.setColour (button.getToggleState() ? Palette::background : Palette::text);
    g.setFont (plainFont (14.0f));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

// A parent named in the options wins. After that comes the editor that is the target or holds it,
// so the menu opens inside the plug-in's editor and not in a desktop window of its own. With no
// target or no editor above it, JUCE's default decides.
juce::Component* LookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* parent = options.getParentComponent())
        return parent;

    if (auto* target = options.getTargetComponent())
    {
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (target))
            return editor;

        if (auto* editor = target->findParentComponentOfClass<juce::AudioProcessorEditor>())
            return editor;
    }

    return juce::LookAndFeel_V2::getParentComponentForMenuOptions (options);
}

juce::PopupMenu::Options LookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    auto options = juce::LookAndFeel_V2::getOptionsForComboBoxPopupMenu (box, label);

    // Climbs to the nearest enclosing editor and measures only that one. A box outside any editor
    // keeps JUCE's options.
    for (auto* c = box.getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        if (dynamic_cast<juce::AudioProcessorEditor*> (c) == nullptr)
            continue;

        // Rows are taken to be as high as the box's label, and at least 1. Five items at 20 give
        // 100, plus the border twice and 8 spare.
        const auto listHeight = box.getNumItems() * std::max (1, label.getHeight())
                                + 2 * getPopupMenuBorderSizeWithOptions (options) + 8;

        // Room below the box for the whole list: let it drop instead of covering the box.
        if (c->getHeight() - 32 >= listHeight)
            options = options.withItemThatMustBeVisible (0);

        break;
    }

    return options;
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

// Draws the knob from the picture named in the slider's properties, either as a strip of frames or
// as one picture turned to the angle. sliderPos runs from 0 to 1 across the sweep.
void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float startAngle, float endAngle, juce::Slider& slider)
{
    const auto margin = (float) slider.getProperties().getWithDefault (Properties::knobMargin, 6.0);
    const auto left = (float) x + margin;
    const auto top = (float) y + margin;
    const auto w = std::max (0.0f, (float) width - 2.0f * margin);
    const auto h = std::max (0.0f, (float) height - 2.0f * margin);
    const juce::Rectangle<float> area { left, top, w, h };
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);

    if (art != nullptr)
    {
        const auto name = slider.getProperties().getWithDefault (Properties::knobArt, "knob").toString();

        if (const auto* image = art->find (name))
        {
            const auto displayScale = art->displayScale (g);
            const auto frames = art->layout.lookup ("frames." + name);
            juce::Rectangle<float> drawnInto;
            bool drew = false;

            // Only a layout entry above 1 makes the picture a strip; a missing entry or a count of
            // 1 or less means a single picture to rotate.
            if (! frames.isVoid() && std::max (1, (int) frames) > 1)
            {
                const auto n = std::max (1, (int) frames);
                // The position is spread over the gaps between frames, so both ends are reached:
                // with 101 frames, 0.25 picks frame 25 and 1.0 picks frame 100.
                drew = image->drawFrame (g, area, displayScale, juce::roundToInt ((float) (n - 1) * sliderPos), n);
                drawnInto = area;
            }
            else
            {
                const auto side = std::min (w, h);
                const auto square = area.withSizeKeepingCentre (side, side);
                // A picture drawn larger than its own size takes a finer resolution, as the
                // scene's enlarged layers do, instead of being blown up from the coarse one.
                const auto logical = (float) image->getLogicalSize().x;
                // A picture 60 wide drawn at 90 gives 1.5, so a display scale of 2 asks for 3.
                // Smaller drawings keep the plain display scale.
                const auto enlarged = logical > 0.0f ? std::max (1.0f, side / logical) : 1.0f;
                drew = side > 0.0f && image->drawRotated (g, square, displayScale * enlarged, angle - pictureAngle (name));
                drawnInto = square;
            }

            if (drew)
            {
                // Art has no disabled frame, so a veil in the background colour dims the area the
                // picture was drawn into.
                if (! slider.isEnabled())
                {
                    g.setColour (Palette::background.withAlpha (0.55f));
                    g.fillRect (drawnInto);
                }

                return;
            }
        }
    }

    // Also the way out when the named picture is missing, or when there is no room to draw a
    // rotated one.
    drawVectorKnob (g, area, sliderPos, startAngle, endAngle, slider.isEnabled());
}

float LookAndFeel::pictureAngle (const juce::String& name) const
{
    // A knob picture need not be drawn pointing straight up: the layout entry "<name>Angle" holds
    // the angle (degrees, clockwise from up) at which its pointer is drawn, so that is taken off.
    if (art == nullptr || ! art->layout.hasRect (name + "Angle"))
        return 0.0f;

    // The angle sits in the x value of the rectangle entry: 45 gives about 0.785 radians, which
    // the caller subtracts from the slider's angle.
    return art->layout.getRect (name + "Angle", {}).getX() * juce::MathConstants<float>::pi / 180.0f;
}

// Draws a track arc over the whole sweep, the value arc on top of it, then the body with its
// pointer. Sizes follow the radius: at 50 the stroke is 7, the arc runs at 46.5 and the body's
// radius is 46.5 - 9.8 = 36.7, which leaves a gap between the two.
void LookAndFeel::drawVectorKnob (juce::Graphics& g, juce::Rectangle<float> area, float sliderPos,
                                  float startAngle, float endAngle, bool enabled)
{
    const auto centre = area.getCentre();
    const auto radius = std::min (area.getWidth(), area.getHeight()) / 2.0f;
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);
    const auto thickness = std::max (3.0f, radius * 0.14f);
    // Half the stroke is taken off so that the arc's outer edge stays within the area.
    const auto r = radius - thickness / 2.0f;
    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, r, r, 0.0f, startAngle, endAngle, true);
    g.setColour (enabled ? Palette::accentDark : Palette::line);
    g.strokePath (track, stroke);

    if (sliderPos > 0.0f)
    {
        juce::Path value;
        value.addCentredArc (centre.x, centre.y, r, r, 0.0f, startAngle, angle, true);
        g.setColour (enabled ? Palette::accent : Palette::textDim);
        g.strokePath (value, stroke);
    }

    const auto b = r - 1.4f * thickness;

    // With the stroke at its minimum of 3, a radius of 5.7 or less leaves no room for a body, and
    // only the arcs are drawn.
    if (b <= 0.0f)
        return;

    const auto body = juce::Rectangle<float> (2.0f * b, 2.0f * b).withCentre (centre);
    g.setColour (Palette::raised);
    g.fillEllipse (body);
    g.setColour (Palette::line);
    g.drawEllipse (body, 1.5f);

    const auto pw = std::max (3.0f, 0.12f * b);
    juce::Path pointer;
    // The pointer is built around the origin, pointing up, with its tip 4 pixels inside the body's
    // rim. It has to be rotated before it is moved to the centre, or it would swing around the
    // component's corner.
    pointer.addRoundedRectangle (-pw / 2.0f, 4.0f - b, pw, 0.45f * b, pw / 2.0f);
    g.setColour (Palette::text);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centre));
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The label is new, and the slider that asked for it takes ownership.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    // The value fills the box its owner gave the slider; at JUCE's 20 pixels or the kit's 18 that is 14.
    label->setFont (plainFont (std::max (14.0f, std::round (0.7f * (float) slider.getTextBoxHeight()))));
    label->setJustificationType (juce::Justification::centred);
    return label;
}
} // namespace zell
