// Small art sources, pictures and a processor made in code for the kit's tests.
#include "KitTestSupport.h"
#include <sstream>

using tessock::toolsupport::StubProcessor;

namespace kittest
{
namespace
{
// Resources are found by the identity of their name pointers, so tables never clash.
std::map<const char*, const juce::MemoryBlock*>& registry()
{
    // Built on first use, so it exists before the first entry is added. The keys compare by
    // address and not by text: two equal names from different tables stay separate entries.
    static std::map<const char*, const juce::MemoryBlock*> r;
    return r;
}

// Gives null and size 0 both for an unknown name and for one registered without bytes. Otherwise
// the pointer leads into the TestArt's own block and is valid only while that object lives.
const char* lookupResource (const char* name, int& size)
{
    const auto found = registry().find (name);

    if (found == registry().end() || found->second == nullptr)
    {
        size = 0;
        return nullptr;
    }

    size = (int) found->second->getSize();
    return static_cast<const char*> (found->second->getData());
}
} // namespace

// PNG is lossless, so tests can compare decoded pixels with the colours they put in.
juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::Image solid (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}

juce::Image strip (int cellWidth, int height, int n, const std::function<juce::Colour (int)>& colourOf)
{
    juce::Image image (juce::Image::ARGB, cellWidth * n, height, true);

    // Cell i starts at i * cellWidth: with three cells of width 4, cell 2 covers x = 8 to 11.
    for (int i = 0; i < n; ++i)
        image.clear ({ i * cellWidth, 0, cellWidth, height }, colourOf (i));

    return image;
}

juce::Colour indexColour (int i)
{
    // Neighbouring cells differ by 3 in red alone, so a comparison has to allow less than 3 to
    // tell them apart. Indices up to 81 fit, as 81 * 3 + 10 = 253; the next one would wrap round.
    return juce::Colour ((juce::uint8) (i * 3 + 10), (juce::uint8) 200, (juce::uint8) 40);
}

TestArt::~TestArt()
{
    // Runs before the strings are destroyed, so the registry never keeps an address whose name is
    // gone.
    for (auto* name : names)
        registry().erase (name);
}

// The registry stores addresses of the id's characters and of the block, so both containers must
// keep their elements in place as they grow.
TestArt& TestArt::add (const std::string& id, const juce::MemoryBlock& bytes)
{
    ids.push_back (id);
    blobs.push_back (bytes);
    names.push_back (ids.back().c_str());
    registry()[ids.back().c_str()] = &blobs.back();
    return *this;
}

// Lists the name in the table but gives it no bytes, so a lookup meets a name that exists and
// returns null.
TestArt& TestArt::addNull (const std::string& id)
{
    ids.push_back (id);
    names.push_back (ids.back().c_str());
    registry()[ids.back().c_str()] = nullptr;
    return *this;
}

TestArt& TestArt::json (const std::string& id, const juce::String& text)
{
    return add (id, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

const zell::ArtSource& TestArt::source()
{
    // Refilled on each call, because adding names can move their array and changes the count. Call
    // it after the last add.
    table = { names.data(), (int) names.size(), &lookupResource };
    return table;
}

juce::Image paintComponent (juce::Component& c, float displayScale, juce::Colour ground)
{
    // The image is in physical pixels: 40 x 20 at scale 2 gives 80 x 40, and the transform below
    // enlarges the drawing to match.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * displayScale),
                       juce::roundToInt ((float) c.getHeight() * displayScale), true);
    image.clear (image.getBounds(), ground);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (displayScale));
    // Paints the children as well, and works for a component that was never put on screen.
    c.paintEntireComponent (g, true);
    return image;
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    // The channels widen to int before the subtraction, so the differences can be negative. Alpha
    // counts too.
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

std::string describe (juce::Colour c)
{
    return c.toDisplayString (true).toStdString();
}

// The defaults are part of what tests rely on: "squeeze" starts at 40 and "mode" at index 1, which
// is "B".
TestProcessor::TestProcessor()
    : StubProcessor (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo()).withOutput ("Out", juce::AudioChannelSet::stereo())),
      parameters (*this, nullptr, "STATE",
                  { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "squeeze", 1 }, "Squeeze",
                                                                 juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f), 40.0f),
                    std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                                  juce::StringArray { "A", "B", "C" }, 1) })
{
}

juce::MouseEvent mouseEventFor (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods)
{
    // A single click without a drag, with the same component as target and origin, so its position
    // needs no conversion.
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), 1, false };
}
} // namespace kittest
