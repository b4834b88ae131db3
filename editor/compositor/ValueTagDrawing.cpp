// The value tag: a paper tag tied to the knob with a string, the value lettered on it by hand,
// drawn over the composed scene. Drawn once per value and scale into an image, which the
// window paints take with the tag's opacity.
#include "editor/compositor/SceneCompositor.h"

#include "editor/compositor/HandLettering.h"

namespace tessock::editor
{
namespace
{
// The scene's label paper and ink.
const juce::Colour paper (0xffe5d5b7), paperShade (0xffcfbb96), ink (0xff2b1d12), string (0xff5a4632);
} // namespace

void SceneCompositor::drawValueTag (juce::Graphics& g, const ValueTag::Shape& shape, const juce::String& text)
{
    // The string, sagging a little between the knob's rim and the eyelet.
    juce::Path cord;
    cord.startNewSubPath (shape.pin);
    cord.quadraticTo (juce::Point<float> (shape.pin.x - 4.0f, (shape.pin.y + shape.eyelet.y) * 0.5f + 2.0f), shape.eyelet);
    g.setColour (string);
    g.strokePath (cord, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::rotation (shape.angle, shape.eyelet.x, shape.eyelet.y));

    // A luggage tag: square at the left, its corners cut towards the eyelet.
    const auto b = shape.body;
    const float cut = b.getHeight() * 0.3f;
    juce::Path tag;
    tag.startNewSubPath (b.getX(), b.getY() + 1.0f);
    tag.lineTo (b.getRight() - cut, b.getY());
    tag.lineTo (b.getRight(), b.getY() + cut);
    tag.lineTo (b.getRight(), b.getBottom() - cut);
    tag.lineTo (b.getRight() - cut, b.getBottom());
    tag.lineTo (b.getX() + 0.5f, b.getBottom() - 0.5f);
    tag.closeSubPath();
    const auto rounded = tag.createPathWithRoundedCorners (2.5f);

    // A soft shadow on the box below, then the paper, a little darker towards its lower edge.
    g.setColour (juce::Colours::black.withAlpha (0.22f));
    g.fillPath (rounded, juce::AffineTransform::translation (1.2f, 1.8f));
    g.setGradientFill (juce::ColourGradient (paper, b.getX(), b.getY(), paperShade, b.getX(), b.getBottom() + 4.0f, false));
    g.fillPath (rounded);
    g.setColour (ink.withAlpha (0.85f));
    g.strokePath (rounded, juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The eyelet: a reinforcing ring round the hole the string goes through.
    const auto hole = shape.eyelet;
    g.setColour (paperShade.darker (0.15f));
    g.fillEllipse (hole.x - 3.2f, hole.y - 3.2f, 6.4f, 6.4f);
    g.setColour (ink.withAlpha (0.9f));
    g.fillEllipse (hole.x - 1.5f, hole.y - 1.5f, 3.0f, 3.0f);

    // The value, centred in its place and lettered by hand.
    const auto area = shape.text;
    const float cap = area.getHeight();
    const float width = handlettering::widthOf (text, cap);
    const auto lettering = handlettering::letter (text, cap);
    g.setColour (ink);
    g.fillPath (lettering, juce::AffineTransform::translation (area.getCentreX() - width * 0.5f, area.getY()));
}

void SceneCompositor::paintValueTag (juce::Graphics& g)
{
    const auto& tag = model.valueTag();
    if (tag.opacity() <= 0.0f)
        return;
    const auto area = editorAreaOf (tag.area());
    if (area.isEmpty() || ! g.clipRegionIntersects (area))
        return;

    const float k = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto text = tag.text();
    const auto device = (area.toFloat() * k).getSmallestIntegerContainer();
    if (! tagImage.isValid() || text != tagImageText || k != tagImageScale || device != tagImageArea)
    {
        tagImage = juce::Image (juce::Image::ARGB, device.getWidth(), device.getHeight(), true);
        juce::Graphics tg (tagImage);
        tg.addTransform (designTransform().scaled (k).translated ((float) -device.getX(), (float) -device.getY()));
        drawValueTag (tg, tag.shape(), text);
        tagImageText = text;
        tagImageScale = k;
        tagImageArea = device;
    }

    // Eased, so the fade starts and ends gently.
    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (SceneModel::smoothstep (tag.opacity()));
    g.drawImageTransformed (tagImage, juce::AffineTransform::translation ((float) device.getX(), (float) device.getY())
                                          .scaled (1.0f / k));
}

} // namespace tessock::editor
