// Art store: naming rule, resolution choice, lazy decoding, documents and their priority, the cache.
#include "KitTestSupport.h"
#include "common/TessockArtSource.h"
#include "kit/ArtStoreCache.h"
#include <TessockBinary.h>
#include <gtest/gtest.h>

using tessock::tessockArtSource;

using namespace kittest;

namespace
{
// One row of the naming table. For rows with valid set to false the last three fields are fillers
// that the test does not compare.
struct NameCase
{
    const char* identifier;
    bool valid;
    const char* base;
    int scale;
    const char* extension;
};

// clang-format off
const NameCase nameCases[] = {
    { "knob2x_png", true, "knob", 2, "png" },      { "box1003x_png", true, "box100", 3, "png" },
    { "knob_2x_png", true, "knob", 2, "png" },     { "knob4x_png", true, "knob4x", 1, "png" },
    { "2x_png", true, "2x", 1, "png" },            { "logo2x_PNG", true, "logo", 2, "png" },
    { "art_json", true, "art", 1, "json" },        { "_png", false, "", 0, "" },
    { "nounderscore", false, "", 0, "" },          { "_2x_png", false, "", 0, "" },
    { "Knob1x_png", true, "Knob", 1, "png" },      { "knob2X_png", true, "knob2X", 1, "png" },
};
// clang-format on
} // namespace

TEST (ArtResourceName, FollowsTheNamingTable)
{
    // The extension follows the last underscore and is lower-cased. Before it, a digit 1 to 3 with
    // a lower-case x is the scale, with or without an underscore in front; otherwise the scale is
    // 1. Only one digit is read, so box1003x gives box100 at scale 3, while knob4x and knob2X stay
    // whole. In 2x_png nothing would remain as the base, so 2x itself is the base.
    for (const auto& c : nameCases)
    {
        SCOPED_TRACE (c.identifier);
        const auto parsed = zell::parseArtResourceName (c.identifier);
        // This must be an ASSERT: the checks below dereference the optional, which is only allowed
        // once it is known to hold a value. A failure ends the whole test, so later rows are not
        // run.
        ASSERT_EQ (parsed.has_value(), c.valid);

        if (c.valid)
        {
            EXPECT_EQ (parsed->base, c.base);
            EXPECT_EQ (parsed->scale, c.scale);
            EXPECT_EQ (parsed->extension, c.extension);
        }
    }
}

TEST (ProductArt, BinaryIdentifiersFollowTheNamingRule)
{
    // Collects the identifiers so that the checks after the loop can look for particular entries
    // by name.
    std::set<std::string> ids;

    for (int i = 0; i < TessockBinary::namedResourceListSize; ++i)
    {
        const std::string id = TessockBinary::namedResourceList[i];
        ids.insert (id);
        EXPECT_TRUE (zell::parseArtResourceName (id.c_str()).has_value()) << id;
        int size = 0;
        EXPECT_NE (TessockBinary::getNamedResource (id.c_str(), size), nullptr) << id;
        EXPECT_GT (size, 0) << id;
    }

    // The loop above would also pass on a short or empty list, so the entries that must exist are
    // named here.
    for (const auto* id : { "logo1x_png", "logo2x_png", "logo3x_png", "common_json", "charset_json" })
        EXPECT_EQ (ids.count (id), 1u) << id;

    // Every file of the product's art folder is there under its rule name.
    const auto artDir = juce::File (TESSOCK_SOURCE_DIR).getChildFile ("art");
    for (const auto& file : artDir.findChildFiles (juce::File::findFiles, false, "*.png;art.json"))
    {
        const auto id = file.getFileName().removeCharacters ("@").replaceCharacter ('.', '_');
        EXPECT_EQ (ids.count (id.toStdString()), 1u) << id;
    }
}

TEST (ProductArt, StoreServesLogoAndTheDefaultsDocument)
{
    zell::ArtStore store (tessockArtSource());
    const auto* logo = store.find ("logo");
    ASSERT_NE (logo, nullptr);
    EXPECT_EQ (logo->getMaxScale(), 3);
    // The logical size is the size at scale 1. It is taken from the largest picture: 132 pixels at
    // scale 3 give 44.
    EXPECT_EQ (logo->getLogicalSize(), juce::Point<int> (44, 44));

    // releaseDecoded returns the number of bytes it freed, at 4 bytes per ARGB pixel. It also
    // empties the slots, so the next call counts only what was decoded in between. That makes it
    // the means of seeing which scales were decoded.
    EXPECT_EQ (store.releaseDecoded(), 132 * 132 * 4) << "only the highest resolution was decoded for the size";

    juce::Image canvas (juce::Image::ARGB, 44, 44, true);
    juce::Graphics g (canvas);
    EXPECT_TRUE (logo->draw (g, { 0, 0, 44, 44 }, 1.0f, juce::RectanglePlacement::stretchToFit));
    EXPECT_EQ (store.releaseDecoded(), 44 * 44 * 4) << "drawing at 1x decodes the 1x picture only";

    for (int s = 1; s <= 3; ++s)
        EXPECT_EQ (logo->getDecoded (s).getWidth(), 44 * s) << "each scale drawn at its own size";

    // The fallbacks passed from here on (0, an empty string, a pair of zeros) differ from the
    // expected values, so a missing entry cannot pass for a found one.
    EXPECT_EQ (store.layout.getFrameCount ("lamp", 0), 3);
    EXPECT_EQ (store.layout.getFrameCount ("selector", 0), 3);
    EXPECT_EQ (store.layout.getFrameCount ("toggle", 0), 2);
    EXPECT_EQ (store.layout.getFrameCount ("button", 0), 2);
    const auto order = store.layout.getGlyphOrder ({});
    EXPECT_EQ (order, "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Ten digits, four signs, one space and 26 letters make 41. The space comes after the digits
    // and signs, at index 14. Glyph cells are found by this index, so a change to the order must
    // go together with a change to the strip.
    EXPECT_EQ (order.length(), 41);
    EXPECT_EQ (order[14], ' ');
    const auto sweep = store.layout.getKnobSweep ({ 0.0f, 0.0f });
    // The document holds degrees and the getter returns radians: -150 degrees is about -2.618.
    EXPECT_FLOAT_EQ (sweep.first, -150.0f * 0.017453292f);
    EXPECT_FLOAT_EQ (sweep.second, 150.0f * 0.017453292f);
}

TEST (ArtImage, ResolutionChoice)
{
    struct Case
    {
        // The scales to register, in ascending order. An empty list expects 0, meaning that there
        // is no scale to choose.
        std::vector<int> stored;
        float displayScale;
        int expected;
    };

    // clang-format off
    const Case cases[] = {
        { { 2 }, 1.0f, 2 },        { { 2 }, 3.0f, 2 },        { { 2 }, 0.5f, 2 },
        { { 1, 3 }, 2.0f, 3 },     { { 1, 2 }, 3.5f, 2 },     { { 1, 2, 3 }, 0.0f, 1 },
        { { 1, 2, 3 }, -2.0f, 1 }, { { 1, 2, 3 }, 0.5f, 1 },  { { 1, 2, 3 }, 1.0f, 1 },
        { { 1, 2, 3 }, 1.25f, 2 }, { { 1, 2, 3 }, 2.0f, 2 },  { { 1, 2, 3 }, 2.0005f, 2 },
        { { 1, 2, 3 }, 2.01f, 3 }, { { 1, 2, 3 }, 9.0f, 3 },  { {}, 1.0f, 0 },
    };
    // clang-format on

    const auto bytes = pngOf (solid (2, 2, juce::Colours::red));

    // The same 2 x 2 picture serves for every scale, because the choice depends on which scales
    // are registered and not on pixel sizes.
    for (const auto& c : cases)
    {
        zell::ArtImage image;
        for (auto s : c.stored)
            image.addResolution (s, bytes.getData(), (int) bytes.getSize());

        // The choice is the smallest stored scale that is not below the display scale, or else the
        // largest one. So 1.25 gives 2, 2.0 over { 1, 3 } gives 3, and 3.5 over { 1, 2 } gives 2.
        // A small tolerance absorbs rounding: 2.0005 still gives 2, but 2.01 gives 3.
        EXPECT_EQ (image.bestScaleFor (c.displayScale), c.expected)
            << "display scale " << c.displayScale << " over " << c.stored.size() << " stored";
    }
}

TEST (ArtImage, IgnoresBadResolutionsAndDecodesLazilyPerSlot)
{
    const auto one = pngOf (solid (4, 2, juce::Colours::red));
    const auto three = pngOf (solid (12, 6, juce::Colours::blue));

    zell::ArtImage image;
    // Scales outside 1 to 3, a null pointer and a size of 0 are each ignored. After these four
    // calls the image is still empty, with a maximum scale of 0 and a logical size of 0 x 0.
    image.addResolution (0, one.getData(), (int) one.getSize());
    image.addResolution (4, one.getData(), (int) one.getSize());
    image.addResolution (1, nullptr, 10);
    image.addResolution (1, one.getData(), 0);
    EXPECT_EQ (image.getMaxScale(), 0);
    EXPECT_FALSE (image.getImage (1.0f).isValid());
    EXPECT_EQ (image.getLogicalSize(), juce::Point<int>());

    image.addResolution (1, one.getData(), (int) one.getSize());
    image.addResolution (3, three.getData(), (int) three.getSize());
    EXPECT_EQ (image.getMaxScale(), 3);
    // The size comes from the scale-3 picture, 12 / 3 by 6 / 3, so asking for it decodes that
    // slot.
    EXPECT_EQ (image.getLogicalSize(), juce::Point<int> (4, 2));

    // Only the scale-3 slot was needed so far.
    EXPECT_EQ (image.releaseDecoded(), 12 * 6 * 4);
    // The call before emptied the slot, so there is nothing left to free.
    EXPECT_EQ (image.releaseDecoded(), 0);

    const auto& first = image.getImage (1.0f);
    EXPECT_EQ (first.getWidth(), 4);
    EXPECT_EQ (first.getPixelData(), image.getImage (1.0f).getPixelData()) << "cached, not decoded again";
    EXPECT_NE (image.getResolution (1).getPixelData(), first.getPixelData()) << "an uncached copy";
    // Unlike getImage, getResolution does not move to another scale. The empty slot 2 and the
    // out-of-range 7 both give an invalid image.
    EXPECT_FALSE (image.getResolution (2).isValid());
    EXPECT_FALSE (image.getResolution (7).isValid());
    EXPECT_EQ (image.getImage (3.0f).getWidth(), 12);
    // The slots for 1 and 3 count once each, 32 + 288 = 320 bytes. The picture from getResolution
    // (1) was never stored in a slot, so it adds nothing.
    EXPECT_EQ (image.releaseDecoded(), 4 * 2 * 4 + 12 * 6 * 4);
    EXPECT_EQ (image.getImage (1.0f).getWidth(), 4) << "decodes again after release";

    // adoptDecoded fills only an empty slot.
    const auto replacement = solid (4, 2, juce::Colours::green);
    // Slot 1 was filled again by the getImage call above, so this picture is turned away. The
    // pixel pointers are compared because they show which image object sits in the slot, whatever
    // its colour.
    image.adoptDecoded (1, replacement);
    EXPECT_NE (image.getDecoded (1).getPixelData(), replacement.getPixelData());
    image.releaseDecoded();
    image.adoptDecoded (1, replacement);
    // Equal pointers show that the slot shares the pixels of the adopted image and has not copied
    // them.
    EXPECT_EQ (image.getDecoded (1).getPixelData(), replacement.getPixelData());
}

TEST (ArtImage, UndecodablePngDrawsNothingAndRetries)
{
    const char junk[] = "not a png at all";
    zell::ArtImage image;
    image.addResolution (1, junk, (int) sizeof (junk));
    // The bytes are not checked when they are added, so the scale counts as present although it
    // can never be decoded. The failure shows only on first use.
    EXPECT_EQ (image.getMaxScale(), 1);
    EXPECT_FALSE (image.getImage (1.0f).isValid());
    // The second request meets the slot after a failed attempt and must give an invalid image
    // again.
    EXPECT_FALSE (image.getImage (1.0f).isValid());
    EXPECT_EQ (image.getLogicalSize(), juce::Point<int>());

    juce::Image canvas (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (canvas);
    EXPECT_FALSE (image.draw (g, { 0, 0, 10, 10 }, 1.0f, juce::RectanglePlacement::stretchToFit));
    EXPECT_FALSE (image.drawFrame (g, { 0, 0, 10, 10 }, 1.0f, 0, 1));
    EXPECT_FALSE (image.drawRotated (g, { 0, 0, 10, 10 }, 1.0f, 0.0f));
    // A failed decode leaves nothing in the slot, so no bytes are counted.
    EXPECT_EQ (image.releaseDecoded(), 0);
}

TEST (ArtStore, BuildsDocumentsInPriorityOrderAndSkipsBadEntries)
{
    // The art document is added before the common one and must still win, so priority goes by name
    // and not by the order of the entries. The other pictures and documents each break one rule or
    // repeat a scale.
    TestArt art;
    art.json ("art_json", R"({"frames": {"lamp": 5}, "layout": {"content": [1, 2, 3, 4]}, "knob": null})")
        .json ("common_json", R"({"frames": {"lamp": 3, "toggle": 2}, "knob": {"startDegrees": -150, "endDegrees": 150}})")
        .json ("charset_json", R"({"frames": {"toggle": 9}})")
        .json ("other_json", R"({"frames": {"toggle": 8}})")
        .json ("broken_json", "{ not json")
        .addNull ("missing2x_png")
        .png ("knob_png", solid (2, 2, juce::Colours::red))
        .png ("knob1x_png", solid (3, 3, juce::Colours::red))
        .png ("knob2x_png", solid (6, 6, juce::Colours::red))
        .add ("empty_png", {})
        .png ("_png", solid (2, 2, juce::Colours::red));

    zell::ArtStore store (art.source());
    ASSERT_EQ (store.layout.documents.size(), 2u) << "only \"common\" and \"art\" are read";
    EXPECT_EQ (store.layout.getFrameCount ("lamp", 0), 5) << "the product document wins";
    EXPECT_EQ (store.layout.getFrameCount ("toggle", 0), 2) << "paths it lacks come from the defaults";
    // The product document has a null knob, so the sweep comes from the common document. The
    // fallback 7 would be returned only if neither document answered.
    EXPECT_NE (store.layout.getKnobSweep ({ 7.0f, 7.0f }).first, 7.0f) << "a null is missing, so the defaults answer";

    ASSERT_NE (store.find ("knob"), nullptr);
    // knob_png and knob1x_png both mean knob at scale 1. The later one, 3 pixels wide, replaces
    // the earlier one of 2 pixels.
    EXPECT_EQ (store.find ("knob")->getDecoded (1).getWidth(), 3) << "the later entry of the same scale wins";
    EXPECT_EQ (store.find ("knob")->getMaxScale(), 2);
    // An entry with null data or with no bytes creates no image at all, so find returns null for
    // it. Together with _png, which has no base name, this leaves knob as the only image.
    EXPECT_EQ (store.find ("missing"), nullptr);
    EXPECT_EQ (store.find ("empty"), nullptr);
    EXPECT_EQ (store.find ("Knob"), nullptr) << "names compare byte for byte";
    EXPECT_EQ (store.images.size(), 1u);

    // Only getDecoded (1) decoded anything: 3 x 3 x 4 = 36 bytes. Asking for the maximum scale
    // does not touch the scale-2 picture.
    EXPECT_EQ (store.releaseDecoded(), 3 * 3 * 4);
}

TEST (ArtStore, EmptyOrIncompleteSourcesGiveEmptyStores)
{
    TestArt art;
    art.png ("knob_png", solid (2, 2, juce::Colours::red)).json ("common_json", R"({"frames": {"lamp": 3}})");
    auto source = art.source();

    // Each source but the first is complete except for one field: the count, the resource function
    // or the name table. Lacking any of them must give an empty store.
    for (auto broken : { zell::ArtSource {}, zell::ArtSource { source.names, 0, source.getResource },
                         zell::ArtSource { source.names, source.count, nullptr },
                         zell::ArtSource { nullptr, source.count, source.getResource } })
    {
        zell::ArtStore store (broken);
        EXPECT_TRUE (store.images.empty());
        EXPECT_TRUE (store.layout.documents.empty());
        // The common document says 3 for the lamp, so getting the fallback 42 back shows that no
        // document was read.
        EXPECT_EQ (store.layout.getFrameCount ("lamp", 42), 42);
    }
}

TEST (ArtLayout, LookupsAndTypedGetters)
{
    zell::ArtLayout layout;
    const juce::String defaults = R"({"frames": {"lamp": 3, "knob": 4}, "layout": {"a": [1, 2, 3, 4]},
                                      "design": {"width": 560, "height": 420}})";
    const juce::String product = R"({"frames": 7, "layout": {"three": [1, 2, 3], "five": [1.5, 2, 3, 4, 99],
                                     "a": null, "point": [5, 6, 0, 0], "text": "x"},
                                     "glyphs": {"order": "0123"}, "knob": {"startDegrees": 30, "endDegrees": 10}})";
    // Documents added later are asked first, so the defaults go in before the product.
    layout.addDocument (defaults.toRawUTF8(), (int) defaults.getNumBytesAsUTF8());
    layout.addDocument (product.toRawUTF8(), (int) product.getNumBytesAsUTF8());
    // None of these three is kept: the first is valid JSON but not an object, the second has a
    // length of 0 and the third has no data.
    layout.addDocument ("[1, 2]", 6);
    layout.addDocument ("{}", 0);
    layout.addDocument (nullptr, 10);
    ASSERT_EQ (layout.documents.size(), 2u);

    const juce::Rectangle<float> fallback { 9, 9, 9, 9 };
    // A rectangle needs at least four numbers. Three give the fallback, while with five the extra
    // 99 is dropped.
    EXPECT_EQ (layout.getRect ("three", fallback), fallback);
    EXPECT_FALSE (layout.hasRect ("three"));
    EXPECT_EQ (layout.getRect ("five", fallback), juce::Rectangle<float> (1.5f, 2, 3, 4));
    EXPECT_EQ (layout.getRect ("a", fallback), juce::Rectangle<float> (1, 2, 3, 4)) << "null falls through";
    // A width and height of 0 still make a rectangle; only the shape of the entry counts.
    EXPECT_TRUE (layout.hasRect ("point"));
    EXPECT_FALSE (layout.hasRect ("text"));
    EXPECT_EQ (layout.getRect ("nowhere", fallback), fallback);

    // In the product document frames is the number 7, so the path cannot be followed there and the
    // search goes on to the defaults.
    EXPECT_EQ (layout.getFrameCount ("lamp", 1), 3) << "a non-object \"frames\" hides nothing";
    EXPECT_EQ (layout.getFrameCount ("absent", 11), 11);
    EXPECT_EQ (layout.getGlyphOrder ("zz"), "0123");
    EXPECT_EQ (layout.getDesignSize ({ 1, 1 }), std::make_pair (560, 420));
    // A path is followed from object to object at each dot. It gives void when it goes on past a
    // number, when it is empty, or when it has an empty part between two dots.
    EXPECT_TRUE (layout.lookup ("frames.lamp.deeper").isVoid());
    EXPECT_TRUE (layout.lookup ("").isVoid());
    EXPECT_TRUE (layout.lookup ("frames..lamp").isVoid());
    EXPECT_EQ ((int) layout.lookup ("frames.knob"), 4);

    const auto sweep = layout.getKnobSweep ({ 0.0f, 1.0f });
    EXPECT_FLOAT_EQ (sweep.first, 30.0f * 0.017453292f);
    // The product asks for 30 to 10 degrees. The end is raised to the start, so both are 30
    // degrees, about 0.524 radians.
    EXPECT_FLOAT_EQ (sweep.second, sweep.first) << "the end never lies before the start";

    zell::ArtLayout counts;
    const juce::String zeros = R"({"frames": {"zero": 0, "one": 1, "minus": -4}, "knob": {"startDegrees": 1}})";
    counts.addDocument (zeros.toRawUTF8(), (int) zeros.getNumBytesAsUTF8());
    // An entry that exists but is below 1 is raised to 1. The fallback 5 is only for entries that
    // are missing.
    EXPECT_EQ (counts.getFrameCount ("zero", 5), 1);
    EXPECT_EQ (counts.getFrameCount ("one", 5), 1);
    EXPECT_EQ (counts.getFrameCount ("minus", 5), 1);
    // Only the start is given, so the whole fallback pair is returned and the given 1 degree is
    // not mixed with a fallback end.
    EXPECT_EQ (counts.getKnobSweep ({ 0.25f, 0.5f }), std::make_pair (0.25f, 0.5f)) << "both keys are needed";
    EXPECT_EQ (counts.getDesignSize ({ 3, 4 }), std::make_pair (3, 4));
}

TEST (ArtStoreCache, SharesOneLiveCacheAndOneStorePerTable)
{
    // Both arts have the same name and the same picture but separate tables. They must get
    // separate stores, so a store is tied to its table and not to its content.
    TestArt first, second;
    first.png ("knob_png", solid (2, 2, juce::Colours::red));
    second.png ("knob_png", solid (2, 2, juce::Colours::red));

    // A weak pointer does not keep the cache alive, so it can show whether the cache is gone once
    // a and b leave the block.
    std::weak_ptr<zell::ArtStoreCache> seen;
    {
        auto a = zell::ArtStoreCache::getShared();
        auto b = zell::ArtStoreCache::getShared();
        EXPECT_EQ (a, b);
        seen = a;

        auto& s1 = a->getStore (first.source());
        EXPECT_EQ (&s1, &b->getStore (first.source()));
        EXPECT_NE (&s1, &a->getStore (second.source()));
        EXPECT_NE (s1.find ("knob"), nullptr);
    }
    EXPECT_TRUE (seen.expired()) << "the cache goes with its last holder";
    // Once the old cache has expired, the next request makes a new one instead of returning null.
    auto fresh = zell::ArtStoreCache::getShared();
    EXPECT_NE (fresh, nullptr);
}

TEST (ArtStoreCache, ConcurrentRequestsShareOneStore)
{
    TestArt art;
    art.png ("knob_png", solid (2, 2, juce::Colours::red));
    // The source is fetched once, before the threads start, so that they only read it.
    const auto& source = art.source();
    // This holder keeps the cache alive throughout the test. Without it, a thread's temporary
    // pointer could be the last one; the cache would then go with it, and the next thread would
    // get a different store.
    auto holder = zell::ArtStoreCache::getShared();

    std::vector<zell::ArtStore*> seen (8, nullptr);
    std::vector<std::thread> threads;

    // Each thread writes only its own element and the vector is never resized, so the writes need
    // no lock.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&, i] { seen[i] = &zell::ArtStoreCache::getShared()->getStore (source); });

    // All threads are joined before the results are read, which makes their writes visible here.
    for (auto& t : threads)
        t.join();

    for (auto* s : seen)
        EXPECT_EQ (s, seen.front());
}

TEST (ArtSet, PicksTheWellKnownPicturesAndTheDisplayScale)
{
    TestArt art;
    for (const auto* name : { "knob", "toggle", "button", "lamp", "bezel", "glyphs", "panel", "lettering", "selector" })
        art.png (std::string (name) + "_png", solid (2, 2, juce::Colours::red));
    // This name has no member of its own in the set, so it can only be reached through find.
    art.png ("other_png", solid (2, 2, juce::Colours::red));

    zell::ArtStore store (art.source());
    zell::ArtSet set (store);
    const zell::ArtImage* expected[] = { set.knob, set.toggle, set.button, set.lamp, set.bezel,
                                         set.glyphs, set.panel, set.lettering, set.selector };
    for (const auto* p : expected)
        EXPECT_NE (p, nullptr);

    EXPECT_EQ (set.knob, store.find ("knob"));
    EXPECT_EQ (set.find ("other"), store.find ("other"));
    EXPECT_EQ (set.store, &store);
    EXPECT_FLOAT_EQ (set.scale, 1.0f);

    set.scale = 1.5f;
    juce::Image canvas (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (canvas);
    // The display scale is the set's own scale times that of the graphics context: 1.5 x 1 at
    // first, then 1.5 x 2 = 3 once the transform is added.
    EXPECT_FLOAT_EQ (set.displayScale (g), 1.5f);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    EXPECT_FLOAT_EQ (set.displayScale (g), 3.0f);

    // A set built without a store has null pictures, and find returns null as well, so callers can
    // use it as a set with no art.
    const zell::ArtSet empty;
    EXPECT_EQ (empty.find ("knob"), nullptr);
    EXPECT_EQ (empty.knob, nullptr);
}
