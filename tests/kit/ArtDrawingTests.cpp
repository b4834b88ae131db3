// Drawing from art: frames of a strip, rotation, glyph text and its font fallback.
#include "KitTestSupport.h"
#include "kit/Fonts.h"
#include "kit/GlyphText.h"
#include <gtest/gtest.h>

using namespace kittest;

namespace
{
// An ARGB image created with its pixels cleared is transparent, so it is filled with opaque black.
// A pixel that nothing was drawn on then compares equal to juce::Colours::black.
juce::Image blank (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), juce::Colours::black);
    return image;
}

// Registers one encoded picture under one scale. The callers keep the bytes in a local declared
// before the image, so the pointer handed over here stays valid for as long as the image is used.
zell::ArtImage imageOf (const juce::MemoryBlock& bytes, int scale = 1)
{
    zell::ArtImage image;
    image.addResolution (scale, bytes.getData(), (int) bytes.getSize());
    return image;
}
} // namespace

TEST (ArtImage, DrawFramePicksAndClampsTheCell)
{
    // Five cells of 4 x 4 pixels side by side make a strip of 20 x 4. Cell i is filled with
    // indexColour (i), so the colour of a drawn pixel tells which cell it came from.
    const auto bytes = pngOf (strip (4, 4, 5, indexColour));
    const auto image = imageOf (bytes);

    struct Case
    {
        int index, count, expectedCell;
    };
    // An index outside the strip is clamped to 0..count - 1: -1 gives cell 0, while 5 and 99 both
    // give cell 4.
    for (const auto& c : { Case { 2, 5, 2 }, Case { -1, 5, 0 }, Case { 5, 5, 4 }, Case { 99, 5, 4 } })
    {
        // Each case gets a fresh canvas, so a colour left by the case before cannot satisfy the
        // check.
        auto canvas = blank (8, 8);
        juce::Graphics g (canvas);
        ASSERT_TRUE (image.drawFrame (g, { 0, 0, 8, 8 }, 1.0f, c.index, c.count));
        EXPECT_TRUE (near (canvas.getPixelAt (4, 4), indexColour (c.expectedCell)))
            << c.index << "/" << c.count << ": " << describe (canvas.getPixelAt (4, 4));
    }

    {
        // One frame: the whole strip, whatever the index.
        auto canvas = blank (20, 4);
        juce::Graphics g (canvas);
        // With a count of 1 the only cell is the full 20 pixels, drawn here at its own size. So x
        // = 1 falls in the first 4-pixel cell and x = 18 in the last one, which covers 16 to 19.
        ASSERT_TRUE (image.drawFrame (g, { 0, 0, 20, 4 }, 1.0f, 3, 1));
        EXPECT_TRUE (near (canvas.getPixelAt (1, 2), indexColour (0)));
        EXPECT_TRUE (near (canvas.getPixelAt (18, 2), indexColour (4)));
    }

    auto canvas = blank (8, 8);
    juce::Graphics g (canvas);
    // A count of 0 leaves no cell to choose, so nothing is drawn and the call returns false.
    EXPECT_FALSE (image.drawFrame (g, { 0, 0, 8, 8 }, 1.0f, 0, 0));
    EXPECT_FALSE (image.drawFrame (g, { 0, 0, 8, 8 }, 1.0f, 0, 21)) << "cells narrower than a pixel";
    // A target without width or without height is reported as not drawn. The last check repeats
    // the draw call with a full target, so the false above it comes from the empty rectangle.
    EXPECT_FALSE (image.drawFrame (g, { 0, 0, 0, 8 }, 1.0f, 0, 5));
    EXPECT_FALSE (image.draw (g, { 0, 0, 8, 0 }, 1.0f, juce::RectanglePlacement::stretchToFit));
    EXPECT_TRUE (image.draw (g, { 0, 0, 8, 8 }, 1.0f, juce::RectanglePlacement::stretchToFit));
}

TEST (ArtImage, DrawRotatedTurnsAboutTheTargetCentreKeepingProportions)
{
    // Top half red, bottom half blue; 20 x 10 so the height follows the width.
    juce::Image picture (juce::Image::ARGB, 20, 10, true);
    picture.clear ({ 0, 0, 20, 5 }, juce::Colours::red);
    picture.clear ({ 0, 5, 20, 5 }, juce::Colours::blue);
    const auto bytes = pngOf (picture);
    const auto image = imageOf (bytes);

    auto upright = blank (40, 40);
    {
        juce::Graphics g (upright);
        // Width 20 grows to 40, so height 10 becomes 20 and the picture covers y = 10 to 30. Red
        // ends at the centre line y = 20, which puts y = 13 in red, y = 27 in blue and y = 5
        // outside the picture.
        ASSERT_TRUE (image.drawRotated (g, { 0, 0, 40, 40 }, 1.0f, 0.0f));
    }
    EXPECT_TRUE (near (upright.getPixelAt (20, 13), juce::Colours::red, 8));
    EXPECT_TRUE (near (upright.getPixelAt (20, 27), juce::Colours::blue, 8));
    EXPECT_TRUE (near (upright.getPixelAt (20, 5), juce::Colours::black)) << "scaled by width: 40 x 20, centred";

    auto turned = blank (40, 40);
    {
        juce::Graphics g (turned);
        // The angle is in radians. The 40 x 20 picture now stands 20 wide and 40 tall, covering x
        // = 10 to 30, so x = 35 stays black.
        ASSERT_TRUE (image.drawRotated (g, { 0, 0, 40, 40 }, 1.0f, juce::MathConstants<float>::halfPi));
    }
    // A quarter turn clockwise puts the top (red) on the right.
    EXPECT_TRUE (near (turned.getPixelAt (27, 20), juce::Colours::red, 8)) << describe (turned.getPixelAt (27, 20));
    EXPECT_TRUE (near (turned.getPixelAt (13, 20), juce::Colours::blue, 8));
    EXPECT_TRUE (near (turned.getPixelAt (35, 20), juce::Colours::black));
}

TEST (GlyphText, DrawsCellsWithAdvanceAndJustification)
{
    // Order "AB C": four 5-pixel cells of 10 pixels height.
    TestArt art;
    // A character's position in the order string is its cell number: A is 0, B is 1, the space is
    // 2 and C is 3.
    art.png ("glyphs_png", strip (5, 10, 4, indexColour)).json ("art_json", R"({"glyphs": {"order": "AB C"}})");
    zell::ArtStore store (art.source());
    // The set keeps a pointer to the store, so the store is declared first and outlives it.
    const zell::ArtSet set (store);
    ASSERT_NE (set.glyphs, nullptr);

    auto canvas = blank (100, 20);
    juce::Graphics g (canvas);

    // 20 tall: advance 10 per character.
    EXPECT_FLOAT_EQ (zell::drawGlyphText (g, set, "aXB", { 0, 0, 100, 20 }, juce::Justification::left, 1.0f,
                                          juce::Colours::white),
                     30.0f);
    // The three characters fill x = 0 to 10, 10 to 20 and 20 to 30, and each is sampled in its
    // middle. The unknown X still takes its advance, which is why B lands at 25 and the returned
    // width is 30.
    EXPECT_TRUE (near (canvas.getPixelAt (5, 10), indexColour (0))) << "lower case uses the upper-case cell";
    EXPECT_TRUE (near (canvas.getPixelAt (15, 10), juce::Colours::black)) << "unknown character: blank cell";
    EXPECT_TRUE (near (canvas.getPixelAt (25, 10), indexColour (1)));

    canvas = blank (100, 20);
    // juce::Image is a shared handle: the assignment above swaps in new pixels while g still draws
    // on the old ones. Each new canvas therefore needs its own Graphics.
    juce::Graphics g2 (canvas);
    EXPECT_FLOAT_EQ (zell::drawGlyphText (g2, set, "C", { 0, 0, 100, 20 }, juce::Justification::centred, 1.0f,
                                          juce::Colours::white),
                     10.0f);
    // One character 10 wide, centred in 100, covers x = 45 to 55. So 50 is inside it and 40 is
    // not.
    EXPECT_TRUE (near (canvas.getPixelAt (50, 10), indexColour (3)));
    EXPECT_TRUE (near (canvas.getPixelAt (40, 10), juce::Colours::black));

    canvas = blank (100, 20);
    juce::Graphics g3 (canvas);
    zell::drawGlyphText (g3, set, "A", { 0, 0, 100, 20 }, juce::Justification::right, 1.0f, juce::Colours::white);
    EXPECT_TRUE (near (canvas.getPixelAt (95, 10), indexColour (0)));
}

TEST (GlyphText, FallsBackToTheKitFont)
{
    // A default-constructed set has no glyph strip. The width returned is then that of the target,
    // 100, and not a sum of advances.
    const zell::ArtSet noArt;
    auto canvas = blank (120, 30);
    juce::Graphics g (canvas);
    EXPECT_FLOAT_EQ (zell::drawGlyphText (g, noArt, "88", { 10, 5, 100, 20 }, juce::Justification::centred, 1.0f,
                                          juce::Colours::white),
                     100.0f);
    // Counts bright pixels instead of checking positions, so the result does not hang on the exact
    // shapes of the font.
    int lit = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            lit += canvas.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT (lit, 10) << "the text is drawn with a font";

    // A strip narrower than its order, and an empty text, also use the fallback.
    TestArt art;
    art.png ("glyphs_png", solid (10, 10, juce::Colours::red));
    zell::ArtStore store (art.source());
    const zell::ArtSet narrow (store);
    auto canvas2 = blank (60, 20);
    juce::Graphics g2 (canvas2);
    EXPECT_FLOAT_EQ (zell::drawGlyphText (g2, narrow, "1", { 0, 0, 60, 20 }, juce::Justification::left, 1.0f,
                                          juce::Colours::white),
                     60.0f);
    // The strip is solid red, so a red pixel here would mean that a cell had been drawn from it.
    EXPECT_FALSE (near (canvas2.getPixelAt (5, 10), juce::Colours::red));
    EXPECT_FLOAT_EQ (zell::drawGlyphText (g2, narrow, "", { 0, 0, 60, 20 }, juce::Justification::left, 1.0f,
                                          juce::Colours::white),
                     60.0f);
}

TEST (KitFonts, HeightsInPixelsAndBold)
{
    EXPECT_FLOAT_EQ (zell::plainFont (14.0f).getHeight(), 14.0f);
    EXPECT_FALSE (zell::plainFont (14.0f).isBold());
    EXPECT_FLOAT_EQ (zell::boldFont (26.0f).getHeight(), 26.0f);
    EXPECT_TRUE (zell::boldFont (26.0f).isBold());
}
