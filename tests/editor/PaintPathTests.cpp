// The scene's cheaper drawing paths against the plain renderer calls they stand in for: pictures
// clipped to their opaque outline, masks stretched to device pixels, masked pictures blitted,
// rows blended and the composed frame.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using tessock::editor::SceneCompositor;

using namespace editortest;

namespace
{
// Largest difference of any channel, and how many channel values differ by more than `slack`.
std::pair<int, int> compare (const juce::Image& a, const juce::Image& b, int slack)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    int worst = 0, over = 0;
    for (int y = 0; y < da.height; ++y)
        for (int x = 0; x < da.width * da.pixelStride; ++x)
        {
            const int d = std::abs ((int) da.getLinePointer (y)[x] - (int) db.getLinePointer (y)[x]);
            worst = juce::jmax (worst, d);
            over += d > slack ? 1 : 0;
        }
    return { worst, over };
}

// Every kernel set this processor runs, the plain one first.
std::vector<const tessock::pixels::PixelKernels*> kernelSets()
{
    std::vector<const tessock::pixels::PixelKernels*> sets { &tessock::pixels::PixelKernels::plain() };
    for (const auto* wide : { tessock::pixels::PixelKernels::sse2(), tessock::pixels::PixelKernels::avx2() })
        if (wide != nullptr)
            sets.push_back (wide);
    return sets;
}

juce::Image canvas (int w, int h, juce::Colour fill)
{
    juce::Image image (juce::Image::ARGB, w, h, false);
    image.clear (image.getBounds(), fill);
    return image;
}
} // namespace

TEST (EditorPaintPaths, APictureClippedToItsOutlineDrawsLikeTheWholePicture)
{
    Rig rig;
    auto& e = rig.e();
    e.setSize (560, 420);
    const auto rect = entry (e, "plume");
    const auto root = point (e, "plumeRoot");

    // Turned, shrunk and moved as the plumes are, at one and three times, over an opaque scene.
    for (float scale : { 1.0f, 3.0f })
        for (float turn : { -44.0f, -40.0f, -36.0f })
            for (float size : { 0.55f, 0.715f })
            {
                const auto t = juce::AffineTransform::translation (-root.x, -root.y)
                                   .scaled (size)
                                   .rotated (turn * juce::MathConstants<float>::pi / 180.0f)
                                   .translated (340.3f, 225.7f);
                auto whole = canvas ((int) (560 * scale), (int) (420 * scale), juce::Colour (0xff705040));
                auto sparse = whole.createCopy();
                {
                    juce::Graphics g (whole);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    e.sceneCompositor().drawLayer ({ g }, "plume", rect, t, 0.7f);
                }
                {
                    juce::Graphics g (sparse);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    e.sceneCompositor().drawSparseLayer (g, "plume", rect, t, 0.7f);
                }
                const auto [worst, over] = compare (whole, sparse, 1);
                EXPECT_LE (worst, 3) << scale << "x, " << turn << " degrees, size " << size;
                EXPECT_LT (over, 20) << scale << "x, " << turn << " degrees, size " << size;
                EXPECT_GT (compare (whole, canvas (whole.getWidth(), whole.getHeight(), juce::Colour (0xff705040)), 5).second, 1000)
                    << "the plume was drawn at all";
            }
}

TEST (EditorPaintPaths, OurResamplingMatchesTheRenderers)
{
    Rig rig;
    auto& e = rig.e();
    e.setSize (560, 420);
    const auto* art = e.artSet.find ("plume");
    ASSERT_NE (art, nullptr);

    // The plume's resolutions turned, shrunk and moved as the plumes are, and a plain picture cut
    // by the output's edges, at opacities round the renderer's unweighted cut-off.
    for (int resolution : { 1, 3 })
        for (float turn : { -44.0f, -36.0f, 0.0f })
            for (float opacity : { 1.0f, 0.62f, 0.05f })
            {
                const auto& image = art->getDecoded (resolution);
                ASSERT_TRUE (image.isValid());
                const auto t = juce::AffineTransform::scale (0.6f)
                                   .rotated (turn * juce::MathConstants<float>::pi / 180.0f)
                                   .translated (40.3f * (float) resolution, 120.7f * (float) resolution);
                juce::Image reference (juce::Image::ARGB, 200 * resolution, 220 * resolution, true);
                auto ours = reference.createCopy();
                {
                    juce::Graphics g (reference);
                    g.setOpacity (opacity);
                    g.drawImageTransformed (image, t);
                }
                resample (e, ours, image, t, opacity);

                // A step where the renderer starts a run or rounds its sample points differently,
                // a few more along the picture's turned edges.
                const auto [worst, over] = compare (reference, ours, 1);
                EXPECT_LE (worst, 4) << resolution << "x, " << turn << " degrees, opacity " << opacity;
                EXPECT_LT (over, 12 * resolution) << resolution << "x, " << turn << " degrees, opacity " << opacity;
                EXPECT_GT (compare (reference, juce::Image (juce::Image::ARGB, reference.getWidth(), reference.getHeight(), true), 5).second, 1000)
                    << "the picture was drawn at all";
            }
}

TEST (EditorPaintPaths, StretchedMasksMatchTheRenderersResampling)
{
    juce::Random random (7);
    juce::Image mask (juce::Image::SingleChannel, 24, 12, false);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 24; ++x)
            mask.setPixelAt (x, y, juce::Colour::greyLevel (0.0f).withAlpha ((juce::uint8) random.nextInt (256)));

    // Whole and fractional stretches and offsets, as the box gets at different window sizes.
    for (auto toDevice : { juce::AffineTransform::scale (2.0f, 2.011f).translated (35.0f, 104.0f),
                           juce::AffineTransform::scale (3.0f, 3.0167f).translated (105.0f, 312.0f),
                           juce::AffineTransform::scale (2.7f, 2.3f).translated (17.4f, 9.6f) })
    {
        const auto area = mask.getBounds().toFloat().transformedBy (toDevice).getSmallestIntegerContainer();
        juce::Image reference (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
        {
            juce::Graphics g (reference);
            g.setColour (juce::Colours::white);
            g.drawImageTransformed (mask, toDevice.translated ((float) -area.getX(), (float) -area.getY()), true);
        }
        juce::Image stretched (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
        SceneCompositor::stretchMask (tessock::pixels::PixelKernels::widest(), mask, toDevice, toDevice.inverted(), area, stretched);

        // Inside, the same bilinear steps up to rounding; along the edge the coverage is estimated.
        const juce::Image::BitmapData a (reference, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (stretched, juce::Image::BitmapData::readOnly);
        int inner = 0, edge = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
            {
                const int d = std::abs ((int) *a.getPixelPointer (x, y) - (int) *b.getPixelPointer (x, y));
                const bool border = x == 0 || y == 0 || x == a.width - 1 || y == a.height - 1;
                (border ? edge : inner) = juce::jmax (border ? edge : inner, d);
            }
        EXPECT_LE (inner, 2);
        EXPECT_LE (edge, 3);
    }
}

TEST (EditorPaintPaths, MaskedPicturesBlitLikeAClipByTheirMask)
{
    for (float scale : { 1.0f, 3.0f })
    {
        Rig rig (45.0f);
        auto& e = rig.e();
        e.setSize (560, 420);
        runFed (e, rig.processor, 3.0, 12.0f, 0.8f, 0.9f); // the puff is out
        e.sceneModel().updateDissolveMask (0.45f);
        e.sceneModel().updatePuffMask (0.35f);

        // Painting once sets up the cache's pixels, which here are the image's own.
        juce::Image warmUp (juce::Image::ARGB, (int) (560 * scale), (int) (420 * scale), true);
        {
            juce::Graphics g (warmUp);
            g.addTransform (juce::AffineTransform::scale (scale));
            e.paintEntireComponent (g, false);
        }

        // The second puff is smaller than the first, whose pixels must not linger.
        for (auto* which : { "dissolve", "puff", "smaller puff" })
        {
            const bool dissolve = juce::String (which) == "dissolve";
            if (juce::String (which) == "smaller puff")
                e.sceneModel().updatePuffMask (0.12f);
            const auto& mask = dissolve ? state (e).dissolveMask : state (e).puffMask;
            const juce::String picture = dissolve ? "box60" : "puff";
            auto clipped = canvas ((int) (560 * scale), (int) (420 * scale), juce::Colour (0xff304050));
            auto blitted = clipped.createCopy();
            {
                juce::Graphics g (clipped);
                g.addTransform (juce::AffineTransform::scale (scale));
                e.sceneCompositor().drawMasked ({ g }, picture, mask);
            }
            {
                juce::Graphics g (blitted);
                g.addTransform (e.sceneCompositor().cacheTransform());
                e.sceneCompositor().drawMasked ({ g, true }, picture, mask);
            }
            const auto [worst, over] = compare (clipped, blitted, 2);
            EXPECT_LE (worst, 4) << which << " at " << scale << "x";
            EXPECT_LT (over, 40) << which << " at " << scale << "x";
        }
    }
}

TEST (EditorPaintPaths, BlendedRowsMatchTheRenderersWeightedBlits)
{
    // Lengths round the four- and eight-pixel steps, premultiplied pixels from clear to opaque, and opacities
    // round the renderer's unweighted cut-off.
    juce::Random random (11);
    for (int length : { 1, 3, 4, 7, 13, 16, 37 })
        for (float opacity : { 1.0f, 0.996f, 0.99f, 0.5f, 0.094f, 0.002f })
        {
            juce::Image source (juce::Image::ARGB, length, 3, true), reference (juce::Image::ARGB, length, 3, false);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < length; ++x)
                {
                    const auto a = (juce::uint8) (y == 0 ? 0 : (y == 1 ? 255 : random.nextInt (256)));
                    source.setPixelAt (x, y, juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256), a));
                    reference.setPixelAt (x, y, juce::Colour (0xff000000u | (juce::uint32) random.nextInt (0x1000000)));
                }
            const auto under = reference.createCopy();
            {
                juce::Graphics g (reference);
                g.setOpacity (opacity);
                g.drawImageAt (source, 0, 0);
            }
            for (const auto* kernels : kernelSets())
            {
                auto blended = under.createCopy();
                {
                    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
                    juce::Image::BitmapData to (blended, juce::Image::BitmapData::readWrite);
                    for (int y = 0; y < 3; ++y)
                    {
                        auto* row = reinterpret_cast<juce::uint32*> (to.getLinePointer (y));
                        kernels->blendRow (row, row, reinterpret_cast<const juce::uint32*> (from.getLinePointer (y)), length,
                                           SceneCompositor::weightFor (opacity));
                    }
                }
                // The renderer weights a run's first pixel by a level more than the rest.
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < length; ++x)
                    {
                        const auto a = reference.getPixelAt (x, y).getPixelARGB(), b = blended.getPixelAt (x, y).getPixelARGB();
                        const int slack = x == 0 ? 1 : 0;
                        for (int c = 0; c < 4; ++c)
                            EXPECT_LE (std::abs ((int) ((a.getNativeARGB() >> (8 * c)) & 0xff)
                                                 - (int) ((b.getNativeARGB() >> (8 * c)) & 0xff)),
                                       slack)
                                << kernels->name << ", length " << length << ", opacity " << opacity << ", pixel " << x
                                << ", " << y;
                    }
            }
        }
}

// The resampling gives the same bytes with every kernel set, and each leaves pixels whose taps are
// all clear as they were.
TEST (EditorPaintPaths, WideAndNarrowResamplingAgree)
{
    Rig rig;
    auto& e = rig.e();
    e.setSize (560, 420);
    const auto* art = e.artSet.find ("plume");
    ASSERT_NE (art, nullptr);

    for (int resolution : { 1, 3 })
        for (float turn : { -40.0f, 7.0f, 90.0f })
            for (float opacity : { 1.0f, 0.37f })
            {
                const auto& image = art->getDecoded (resolution);
                ASSERT_TRUE (image.isValid());
                const auto t = juce::AffineTransform::scale (turn > 0.0f ? 1.3f : 0.6f)
                                   .rotated (turn * juce::MathConstants<float>::pi / 180.0f)
                                   .translated (160.3f * (float) resolution, 20.7f * (float) resolution);
                const auto sets = kernelSets();
                std::vector<juce::Image> out;
                for (const auto* kernels : sets)
                {
                    out.push_back (canvas (300 * resolution, 300 * resolution, juce::Colour (0x40102030)));
                    resample (e, out.back(), image, t, opacity, kernels);
                }
                for (size_t i = 1; i < sets.size(); ++i)
                    EXPECT_EQ (compare (out[0], out[i], 0).first, 0)
                        << sets[i]->name << ", " << resolution << "x, " << turn << " degrees, opacity " << opacity;
                EXPECT_GT (compare (out[0], canvas (out[0].getWidth(), out[0].getHeight(), juce::Colour (0x40102030)), 5).second, 1000)
                    << "the picture was drawn at all";
            }
}

// The plume layers are kept from step to step and cleared only where they were drawn: after many
// steps painted one by one, they hold just what layers drawn afresh hold.
TEST (EditorPaintPaths, ReusedPlumeLayersHoldOnlyTheCurrentPlumes)
{
    for (float scale : { 1.0f, 2.0f })
    {
        Rig rig (95.0f);
        auto& e = rig.e();
        e.setSize (560, 420);
        const int w = (int) (560 * scale), h = (int) (420 * scale);
        auto paint = [&] (juce::Image& image) {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            e.paintEntireComponent (g, false);
        };
        juce::Image kept (juce::Image::ARGB, w, h, true);
        for (int tick = 0; tick < 60 * 3; ++tick)
        {
            feed (rig.processor, tick % 15 < 3 ? 12.0f : 0.0f, 0.9f, 0.9f);
            e.tickScene (tickDt);
            paint (kept);
        }
        ASSERT_GT (state (e).shownPlume, 0.0f);

        e.sceneCompositor().forgetPlumeLayersAndFrame();
        juce::Image fresh (juce::Image::ARGB, w, h, true);
        paint (fresh);
        EXPECT_EQ (compare (kept, fresh, 0).first, 0) << scale << "x";
    }
}

TEST (EditorPaintPaths, OurBlendsShowWhatTheRendererAloneShows)
{
    // Plumes and haze out, mid-dissolve and puffed, the lamp lit, at whole scales and with a margin
    // round the content.
    for (const auto& size : { std::pair { 1.0f, 560 }, { 2.0f, 600 }, { 3.0f, 560 } })
    {
        // Named copies, not a structured binding: the paint lambda below captures them.
        const float scale = size.first;
        const int width = size.second;
        Rig rig (85.0f);
        auto& e = rig.e();
        e.setSize (width, 420);
        runFed (e, rig.processor, 3.0, 12.0f, 0.8f, 0.9f);
        setSqueeze (rig.processor, 45.0f);
        runFed (e, rig.processor, 0.1, 12.0f, 0.8f, 0.9f);
        ASSERT_GT (state (e).shownPlume, 0.0f);
        ASSERT_GT (state (e).shownHaze, 0.0f);
        ASSERT_LT (state (e).boxFade, 1.0f);

        // Every layer drawn afresh, by the renderer alone or by our own blends where they apply.
        using Path = SceneCompositor::PaintPath;
        auto paint = [&] (Path path) {
            e.sceneCompositor().setPaintPath (path);
            e.sceneCompositor().invalidate();
            juce::Image image (juce::Image::ARGB, (int) ((float) width * scale), (int) (420 * scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            e.paintEntireComponent (g, false);
            return image;
        };
        const auto straight = paint (Path::renderer);
        for (auto path : { Path::composedFrame, Path::cacheAndOverlays })
        {
            const auto ours = paint (path);
            // The renderer weights the first pixel of each run a level apart from the rest; our
            // blends weight them all alike.
            const auto [worst, over] = compare (straight, ours, 0);
            EXPECT_LE (worst, 1) << scale << "x, path " << (int) path;
            EXPECT_LT (over, 3 * straight.getHeight()) << scale << "x, path " << (int) path;
        }
    }
}
