// Small art sources, pictures and a processor made in code for the kit's tests.
#pragma once

#include "kit/ArtSet.h"
#include <deque>
#include "tools/support/StubProcessor.h"
#include <map>
#include <string>
#include <vector>

namespace kittest
{
/** PNG bytes of an image. */
juce::MemoryBlock pngOf (const juce::Image& image);
/** A w x h image filled with one colour. */
juce::Image solid (int w, int h, juce::Colour colour);
/** A horizontal strip of n cells, cell i filled with colourOf(i). */
juce::Image strip (int cellWidth, int height, int n, const std::function<juce::Colour (int)>& colourOf);
/** Cell colours that encode the index in the red channel. */
juce::Colour indexColour (int i);

/** A resource table made in code; identifiers follow the naming rule ("knob2x_png"). */
class TestArt
{
public:
    TestArt() = default;
    ~TestArt();

    TestArt& add (const std::string& id, const juce::MemoryBlock& bytes);
    TestArt& addNull (const std::string& id);
    TestArt& png (const std::string& id, const juce::Image& image) { return add (id, pngOf (image)); }
    TestArt& json (const std::string& id, const juce::String& text);

    /** The table; build once everything is added (the names array must stay put). */
    const zell::ArtSource& source();

private:
    std::deque<std::string> ids;
    std::deque<juce::MemoryBlock> blobs;
    std::vector<const char*> names;
    zell::ArtSource table;
};

/** A window-less image painter: paints a component (children included) at a display scale. */
juce::Image paintComponent (juce::Component& c, float displayScale = 1.0f, juce::Colour ground = juce::Colour (0xff000000));

/** Colour near-equality in each channel. */
bool near (juce::Colour a, juce::Colour b, int tolerance = 3);
std::string describe (juce::Colour c);

/** A processor with a float "squeeze" (0..100, step 0.1, default 40) and a choice "mode" (A, B, C; default 1). */
class TestProcessor : public tessock::toolsupport::StubProcessor
{
public:
    TestProcessor();
    const juce::String getName() const override { return "Test"; }

    juce::AudioProcessorValueTreeState parameters;
};

/** A mouse event at a position of a component, for calling mouse callbacks directly. */
juce::MouseEvent mouseEventFor (juce::Component& c, juce::Point<float> position = {},
                                juce::ModifierKeys mods = {});
} // namespace kittest
