// Editor base: sizes, content bounds and layout mapping, content area and logo, painting, host mapping,
// the logo badge and the about panel.
#include "KitTestSupport.h"
#include "kit/EditorBase.h"
#include "kit/KitSettings.h"
#include "kit/Palette.h"
#include "kit/Properties.h"
#include <gtest/gtest.h>

using namespace kittest;

namespace
{
// Smallest concrete editor, with a design size of 560 x 420. It records the area handed to
// layoutContent and counts the calls, so tests can see what the base worked out without any real
// controls.
class TestEditor : public zell::EditorBase
{
public:
    // Tests declare the TestArt before the editor, so the names and bytes behind this source
    // outlive the editor that uses them.
    TestEditor (juce::AudioProcessor& p, const zell::ArtSource& source) : zell::EditorBase (p, source, 560, 420) {}
    explicit TestEditor (juce::AudioProcessor& p) : zell::EditorBase (p, 560, 420) {}

    void layoutContent (juce::Rectangle<int> area) override
    {
        lastContentArea = area;
        ++layouts;
    }

    juce::Rectangle<int> lastContentArea;
    int layouts = 0;
};

// The content entry covers the whole design, so there is no header strip above it. The logo entry
// sits in the lower right corner, 6 design pixels from both edges.
const char* panelLayout = R"({"design": {"width": 560, "height": 420},
                              "layout": {"content": [0, 0, 560, 420], "logo": [510, 370, 44, 44]}})";
} // namespace

// The content takes the smaller of the two side ratios and is centred in the rest. For 1120 x 630
// the ratios are 2 and 1.5, so it is 840 x 630 with (1120 - 840) / 2 = 140 on the left.
TEST (EditorBase, ContentBoundsKeepTheDesignProportionsCentred)
{
    struct Case
    {
        juce::Rectangle<int> bounds, expected;
    };
    for (const auto& c : { Case { { 0, 0, 1120, 630 }, { 140, 0, 840, 630 } },
                           Case { { 0, 0, 560, 420 }, { 0, 0, 560, 420 } },
                           Case { { 0, 0, 1000, 420 }, { 220, 0, 560, 420 } },
                           Case { { 0, 0, 560, 1000 }, { 0, 290, 560, 420 } },
                           Case { { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } })
        EXPECT_EQ (zell::EditorBase::contentBoundsFor (c.bounds, 560, 420), c.expected) << c.bounds.toString();

    // With a design side of zero there is no ratio to work with, so the bounds come back
    // unchanged.
    EXPECT_EQ (zell::EditorBase::contentBoundsFor ({ 0, 0, 300, 200 }, 0, 420), juce::Rectangle<int> (0, 0, 300, 200));
}

// The scale is kept between 1 and 1.5 and depends on the tightest display. The static function
// takes the areas as an argument, so these cases do not depend on the machine's screens.
TEST (EditorBase, DefaultScaleFromDisplayUserAreas)
{
    using Areas = juce::Array<juce::Rectangle<int>>;
    EXPECT_FLOAT_EQ (zell::EditorBase::defaultScaleForAreas (560, 420, Areas { juce::Rectangle<int> (0, 0, 1920, 1040) }), 1.5f);
    // 1.2133 is 0.7 * 728 / 420, with the height as the tighter side. The same share of a 1040
    // high area would give 1.73, which the upper limit cuts to 1.5.
    EXPECT_NEAR (zell::EditorBase::defaultScaleForAreas (560, 420, Areas { juce::Rectangle<int> (0, 0, 1366, 728) }), 1.2133f, 1e-4);
    EXPECT_NEAR (zell::EditorBase::defaultScaleForAreas (560, 420, Areas { juce::Rectangle<int> (0, 0, 1920, 1040), juce::Rectangle<int> (0, 0, 1366, 728) }),
                 1.2133f, 1e-4)
        << "the smaller display decides";
    // With no display to go by, the upper limit is used.
    EXPECT_FLOAT_EQ (zell::EditorBase::defaultScaleForAreas (560, 420, Areas {}), 1.5f);
    EXPECT_FLOAT_EQ (zell::EditorBase::defaultScaleForAreas (560, 420, Areas { juce::Rectangle<int> (0, 0, 0, 900) }), 1.5f)
        << "an empty user area is skipped";
    // 0.7 * 480 / 420 is 0.8, which is raised to 1.
    EXPECT_FLOAT_EQ (zell::EditorBase::defaultScaleForAreas (560, 420, Areas { juce::Rectangle<int> (0, 0, 640, 480) }), 1.0f)
        << "never below the design size";
    EXPECT_FLOAT_EQ (zell::EditorBase::defaultScaleForAreas (0, 420, Areas { juce::Rectangle<int> (0, 0, 1920, 1040) }), 1.0f);

    TestProcessor processor;
    TestEditor editor (processor);
    editor.applyDefaultSize();
    // This scale comes from the real displays and differs between machines, so only its range and
    // its agreement with the editor's size are checked.
    const auto s = zell::EditorBase::defaultScale (560, 420);
    EXPECT_GE (s, 1.0f);
    EXPECT_LE (s, 1.5f);
    EXPECT_EQ (editor.getWidth(), juce::roundToInt (560 * s));
    EXPECT_EQ (editor.getHeight(), juce::roundToInt (420 * s));
    EXPECT_TRUE (editor.isResizable());
    // Stops the test here if there is no constrainer, because the next lines dereference it.
    ASSERT_NE (editor.getConstrainer(), nullptr);
    EXPECT_EQ (editor.getConstrainer()->getMinimumWidth(), 560);
    EXPECT_EQ (editor.getConstrainer()->getMaximumHeight(), 6000);
    EXPECT_GE (editor.layouts, 1);
}

// Layout entries are in design pixels and are mapped into the centred content by scale and offset.
TEST (EditorBase, MapsLayoutRectanglesAndPlacesTheLogoFromPanelArt)
{
    TestArt art;
    art.json ("art_json", panelLayout)
        .png ("panel_png", solid (56, 42, juce::Colours::darkgrey))
        .png ("logo_png", solid (44, 44, juce::Colours::orange));
    TestProcessor processor;
    TestEditor editor (processor, art.source());
    // The size is what sets the layout off: the scale, the content area and the badge below all
    // follow from this call.
    editor.setSize (1120, 630);

    EXPECT_FLOAT_EQ (editor.getContentScale(), 1.5f);
    EXPECT_FLOAT_EQ (editor.artSet.scale, 1.5f);
    EXPECT_EQ (editor.getContentBounds(), juce::Rectangle<int> (140, 0, 840, 630));
    // 140 + 510 * 1.5 = 905 and 370 * 1.5 = 555, with a side of 44 * 1.5 = 66.
    EXPECT_EQ (editor.getLayoutBounds ("logo", {}), juce::Rectangle<int> (905, 555, 66, 66));
    // A name without an entry uses the fallback, which is in design pixels too and is mapped the
    // same way.
    EXPECT_EQ (editor.getLayoutBounds ("absent", { 510, 370, 44, 44 }), juce::Rectangle<int> (905, 555, 66, 66));
    EXPECT_EQ (editor.getContentArea(), juce::Rectangle<int> (140, 0, 840, 630));
    EXPECT_EQ (editor.lastContentArea, editor.getContentArea());
    EXPECT_TRUE (editor.getLogoBadge().isVisible());
    EXPECT_EQ (editor.getLogoBadge().getBounds(), juce::Rectangle<int> (905, 555, 66, 66));
    EXPECT_EQ (editor.getLogoBadge().getTitle(), "Wendlecraft");
    EXPECT_EQ (editor.getLogoBadge().getName(), "Wendlecraft");

    // Going back to the design size shows that the scale is worked out afresh on each resize.
    editor.setSize (560, 420);
    EXPECT_FLOAT_EQ (editor.getContentScale(), 1.0f);
    EXPECT_EQ (editor.getContentBounds(), editor.getLocalBounds());
}

TEST (EditorBase, LogoNeedsPanelArtAndALayoutEntryWhileTheContentNeedsEither)
{
    // A "content" entry alone moves the content area; without panel art the logo keeps the header place.
    TestArt art;
    art.json ("art_json", panelLayout).png ("logo_png", solid (44, 44, juce::Colours::orange));
    TestProcessor processor;
    TestEditor editor (processor, art.source());
    editor.setSize (1120, 630);
    EXPECT_EQ (editor.getContentArea(), juce::Rectangle<int> (140, 0, 840, 630));
    // In design pixels the left edge is 560 - 12 - 24 = 524, and 524 * 1.5 = 786 from the left of
    // the content.
    EXPECT_EQ (editor.getLogoBounds(), juce::Rectangle<int> (140 + 786, 4, 36, 36))
        << "24 pixels, 12 from the right and 3 from the top, in design pixels (4.5 rounds to even)";
    EXPECT_TRUE (editor.getLogoBadge().isVisible());
}

TEST (EditorBase, WithoutArtPaintsTheHeaderAndHidesTheBadge)
{
    TestProcessor processor;
    TestEditor editor (processor);
    editor.setSize (560, 420);

    EXPECT_FALSE (editor.getLogoBadge().isVisible());
    // The header takes 30 pixels and the margin 12 on each side: y is 30 + 12, the width 560 - 24
    // and the height 420 - 30 - 24.
    EXPECT_EQ (editor.lastContentArea, juce::Rectangle<int> (12, 42, 536, 366));
    EXPECT_TRUE (editor.isOpaque());

    const auto image = paintComponent (editor);
    EXPECT_EQ (image.getPixelAt (100, 30), zell::Palette::line) << "the header line at y = 30";
    EXPECT_EQ (image.getPixelAt (5, 30), zell::Palette::background) << "the line keeps the margins";
    EXPECT_EQ (image.getPixelAt (300, 200), zell::Palette::background);

    // Text rendering differs between systems, so the header is checked by counting pixels and not
    // by exact positions. The rows stop at 29, just above the line at y = 30, which would
    // otherwise be counted as well.
    int bright = 0, dim = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 560; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            bright += (x < 280 && c.getBrightness() > 0.7f) ? 1 : 0;
            dim += (x >= 280 && c != zell::Palette::background) ? 1 : 0;
        }
    EXPECT_GT (bright, 20) << "the product name on the left";
    EXPECT_GT (dim, 10) << "the version on the right";

    editor.setSize (1120, 630);
    // At scale 1.5 the header is 45 and the margin 18, all shifted by the 140 in front of the
    // centred content.
    EXPECT_EQ (editor.lastContentArea, juce::Rectangle<int> (140 + 18, 45 + 18, 840 - 36, 630 - 45 - 36));
}

TEST (EditorBase, BackdropTilesAndDarkensTheMarginsTowardsTheCorners)
{
    // The grey has 128 in each channel, so the darkening can be worked out from the red channel
    // alone.
    const auto grey = juce::Colour (0xff808080);
    TestArt art;
    art.json ("art_json", panelLayout)
        .png ("panel_png", solid (8, 6, juce::Colours::green))
        .png ("backdrop_png", solid (8, 8, grey));
    TestProcessor processor;
    TestEditor editor (processor, art.source());

    // At the design size there are no margins, so no backdrop may show, not even in the corners.
    editor.setSize (560, 420);
    auto image = paintComponent (editor);
    EXPECT_TRUE (near (image.getPixelAt (0, 0), juce::Colours::green, 2)) << "the panel covers the whole window";
    EXPECT_TRUE (near (image.getPixelAt (559, 419), juce::Colours::green, 2));

    editor.setSize (1000, 420);
    // The pixel positions below are only meaningful with margins of 220 on both sides.
    ASSERT_EQ (editor.getContentBounds(), juce::Rectangle<int> (220, 0, 560, 420));
    image = paintComponent (editor);
    // rc = 350, rb ~ 542.3: the vignette starts at p ~ 0.645 and reaches 0x4d black at the corners.
    EXPECT_TRUE (near (image.getPixelAt (200, 210), grey, 2)) << "inside the inner stop (radius 300)";
    const auto corner = image.getPixelAt (0, 0);
    // 0x4d is 77, so the corner keeps 1 - 77 / 255 of the grey, about 89 of 128.
    EXPECT_NEAR (corner.getRed(), 128 * (1.0 - 0x4d / 255.0), 4) << describe (corner);
    // x = 110 is 390 from the centre, between the two stops, so it must be darker than the grey
    // but lighter than the corner.
    const auto between = image.getPixelAt (110, 210);
    EXPECT_LT (between.getRed(), 127);
    EXPECT_GT (between.getRed(), corner.getRed());
    EXPECT_TRUE (near (image.getPixelAt (500, 210), juce::Colours::green, 2));

    // Without backdrop art the margins stay the plain background; lettering goes over the panel.
    juce::Image letters (juce::Image::ARGB, 8, 6, true);
    // Only the left half is lettered. Stretched over the content from 220 to 780, white ends at x
    // = 500, so 300 is white and 700 still shows the panel.
    letters.clear ({ 0, 0, 4, 6 }, juce::Colours::white);
    TestArt plain;
    plain.json ("art_json", panelLayout).png ("panel_png", solid (8, 6, juce::Colours::green)).png ("lettering_png", letters);
    TestEditor other (processor, plain.source());
    other.setSize (1000, 420);
    image = paintComponent (other);
    EXPECT_EQ (image.getPixelAt (0, 0), zell::Palette::background);
    EXPECT_TRUE (near (image.getPixelAt (300, 210), juce::Colours::white, 2));
    EXPECT_TRUE (near (image.getPixelAt (700, 210), juce::Colours::green, 2));
}

// The index is looked up from the component under the pointer upwards through its parents. Other
// wrappers get -1 throughout.
TEST (EditorBase, ControlParameterIndexOnlyForAax)
{
    for (auto wrapper : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_AAX })
    {
        // A processor picks up this type while it is constructed, so it is set just before and put
        // back right after, or later processors would inherit it.
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        TestProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        TestEditor editor (processor);
        juce::Component parent, child, loose;
        editor.addAndMakeVisible (parent);
        parent.addAndMakeVisible (child);
        editor.addAndMakeVisible (loose);
        // The child carries no index of its own, so its 3 can only come from the parent.
        parent.getProperties().set (zell::Properties::controlParameterIndex, 3);
        // The search must end below the editor: if it did not, the loose component would report 9.
        editor.getProperties().set (zell::Properties::controlParameterIndex, 9);

        const auto aax = wrapper == juce::AudioProcessor::wrapperType_AAX;
        EXPECT_EQ (editor.getControlParameterIndex (child), aax ? 3 : -1);
        EXPECT_EQ (editor.getControlParameterIndex (parent), aax ? 3 : -1);
        EXPECT_EQ (editor.getControlParameterIndex (loose), -1) << "the editor's own property is not used";
        EXPECT_EQ (editor.getControlParameterIndex (editor), -1);
        // The children are locals that the editor does not own, so this detaches them without
        // deleting anything.
        editor.removeAllChildren();
    }
}

TEST (EditorBase, BadgeOpensOneAboutPanelThatCloseHides)
{
    TestArt art;
    art.json ("art_json", panelLayout)
        .png ("panel_png", solid (8, 6, juce::Colours::green))
        .png ("logo_png", solid (44, 44, juce::Colours::orange));
    TestProcessor processor;
    TestEditor editor (processor, art.source());
    editor.setSize (560, 420);
    // The panel is made on first use, so there is none before the click.
    EXPECT_EQ (editor.getAboutPanel(), nullptr);

    // Runs the click handler directly, so no mouse event or message loop is needed.
    editor.getLogoBadge().onClick();
    auto* panel = editor.getAboutPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getBounds(), editor.getLocalBounds());
    // The last child is painted on top, so the panel covers everything else in the editor.
    EXPECT_EQ (editor.getChildComponent (editor.getNumChildComponents() - 1), panel) << "in front";

    auto* close = dynamic_cast<juce::TextButton*> (panel->getChildComponent (4));
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getButtonText(), "Close");
    // Closing hides the panel but keeps it as a child, so the pointer stays valid and the next
    // opening finds the same object.
    close->onClick();
    EXPECT_FALSE (panel->isVisible());
    EXPECT_EQ (panel->getParentComponent(), &editor);

    editor.showAbout();
    EXPECT_EQ (editor.getAboutPanel(), panel) << "one panel only";
    EXPECT_TRUE (panel->isVisible());

    // An open panel must follow the editor's size, or it would leave part of the larger window
    // uncovered.
    editor.setSize (1120, 630);
    EXPECT_EQ (panel->getBounds(), editor.getLocalBounds());
}

// The child order is part of what is tested here: the badge test also finds the close button by
// index 4.
TEST (AboutPanel, TextsAndRows)
{
    zell::EditorBase::AboutPanel panel;
    ASSERT_EQ (panel.getNumChildComponents(), 5);
    auto* title = dynamic_cast<juce::Label*> (panel.getChildComponent (0));
    auto* version = dynamic_cast<juce::Label*> (panel.getChildComponent (1));
    auto* credit = dynamic_cast<juce::Label*> (panel.getChildComponent (2));
    auto* link = dynamic_cast<juce::TextButton*> (panel.getChildComponent (3));
    auto* close = dynamic_cast<juce::TextButton*> (panel.getChildComponent (4));
    // Every cast must have worked before the pointers are used below.
    ASSERT_TRUE (title && version && credit && link && close);

    EXPECT_EQ (title->getText(), "Tessock");
    EXPECT_TRUE (title->getFont().isBold());
    EXPECT_FLOAT_EQ (title->getFont().getHeight(), 26.0f);
    EXPECT_EQ (version->getText(), "Version 0.1.2");
    EXPECT_EQ (credit->getText(), "Free, from Wendlecraft.");
    EXPECT_EQ (title->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (link->getButtonText(), "wendlecraft.com");
    EXPECT_EQ (link->getTitle(), "Open wendlecraft.com");
    EXPECT_EQ (zell::KitSettings::makerAddress().toString (false), "https://wendlecraft.com");
    EXPECT_TRUE (panel.isOpaque());

    struct Case
    {
        int w, h, x, top, columnWidth;
    };
    // The rows add up to 166 pixels, centred even when they do not fit: (420 - 166) / 2 = 127, and
    // (100 - 166) / 2 = -33. The column is at most 300 wide and keeps 12 on each side, so a width
    // of 200 leaves 176.
    for (const auto& c : { Case { 560, 420, 130, 127, 300 }, Case { 1120, 630, 410, 232, 300 }, Case { 200, 100, 12, -33, 176 } })
    {
        panel.setSize (c.w, c.h);
        SCOPED_TRACE (c.w);
        EXPECT_EQ (title->getBounds(), juce::Rectangle<int> (c.x, c.top, c.columnWidth, 38));
        EXPECT_EQ (version->getBounds(), juce::Rectangle<int> (c.x, c.top + 38, c.columnWidth, 28));
        EXPECT_EQ (credit->getBounds(), juce::Rectangle<int> (c.x, c.top + 66, c.columnWidth, 28));
        // The offset is 106 and not 94 because of a gap of 12 above this row; the next row has a
        // gap of 4.
        EXPECT_EQ (link->getBounds(), juce::Rectangle<int> (c.x, c.top + 106, c.columnWidth, 28));
        EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (c.x, c.top + 138, c.columnWidth, 28));
    }

    panel.setSize (560, 420);
    const auto image = paintComponent (panel);
    // Rows 2 and 3 pin the lower edge of a stripe three pixels high along the top.
    EXPECT_EQ (image.getPixelAt (10, 2), zell::Palette::accentDark);
    EXPECT_EQ (image.getPixelAt (10, 3), zell::Palette::background);
}

TEST (LogoBadge, DrawsTheLogoWithPressedInsetHoverAndNothingWithoutArt)
{
    const auto orange = juce::Colour (0xffff8000);
    TestArt art;
    art.png ("logo_png", solid (44, 44, orange));
    zell::ArtStore store (art.source());
    zell::ArtSet set (store);

    zell::EditorBase::LogoBadge badge ("Wendlecraft");
    badge.setSize (44, 44);
    // Paints on black, so an untouched pixel reads as black and the returned image can be probed
    // at several points.
    const auto paintBadge = [&] (bool highlighted, bool down) {
        juce::Image image (juce::Image::ARGB, 44, 44, true);
        image.clear (image.getBounds(), juce::Colours::black);
        juce::Graphics g (image);
        badge.paintButton (g, highlighted, down);
        return image;
    };

    EXPECT_EQ (paintBadge (true, false).getPixelAt (22, 22), juce::Colours::black) << "no art set: nothing";

    badge.art = &set;
    auto image = paintBadge (false, false);
    EXPECT_EQ (image.getPixelAt (0, 0), orange);
    EXPECT_EQ (image.getPixelAt (43, 43), orange);

    // Pressed: (1.76, 1.76, 40.48, 40.48).
    image = paintBadge (false, true);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (43, 43), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (2, 2), orange);
    EXPECT_EQ (image.getPixelAt (41, 41), orange);
    EXPECT_TRUE (near (paintBadge (true, true).getPixelAt (22, 22), orange)) << "no hover wash while pressed";

    const auto hovered = paintBadge (true, false).getPixelAt (22, 22);
    // The hover wash is white with an alpha of 20 out of 255, about 8 percent over the logo.
    EXPECT_TRUE (near (hovered, orange.interpolatedWith (juce::Colours::white, 0x14 / 255.0f), 2)) << describe (hovered);
    // Pixel (1, 1) lies outside the circle of radius 22 around the centre, so it keeps the pure
    // logo colour.
    EXPECT_EQ (paintBadge (true, false).getPixelAt (1, 1), orange) << "the wash is the inscribed ellipse";

    badge.artArea = { 4, 4, 36, 0 };
    EXPECT_EQ (paintBadge (false, false).getPixelAt (1, 1), orange) << "an empty area means the whole badge";
    // The logo now fills 4 to 40 in both directions, so (1, 1) is bare and (5, 5) is covered.
    badge.artArea = { 4, 4, 36, 36 };
    EXPECT_EQ (paintBadge (false, false).getPixelAt (1, 1), juce::Colours::black);
    EXPECT_EQ (paintBadge (false, false).getPixelAt (5, 5), orange);

    // This set is valid but holds only a panel picture, unlike the null set at the start. The
    // badge must draw nothing in both cases.
    TestArt noLogo;
    noLogo.png ("panel_png", solid (4, 4, orange));
    zell::ArtStore otherStore (noLogo.source());
    zell::ArtSet otherSet (otherStore);
    badge.art = &otherSet;
    EXPECT_EQ (paintBadge (true, false).getPixelAt (22, 22), juce::Colours::black) << "no logo: no hover either";
}

// A slider makes its text box through the look it finds, so the editor's look has to be in place
// before any child is added.
TEST (EditorBase, ChildrenAddedBeforeSizingTakeTheKitLook)
{
    TestProcessor processor;
    TestEditor editor (processor);
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    editor.addAndMakeVisible (slider);
    editor.applyDefaultSize();

    // The slider does not hand out its text box, so the label is picked out from among its
    // children.
    juce::Label* box = nullptr;
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;

    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->findColour (juce::Label::outlineColourId), juce::Colours::transparentBlack);
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 14.0f);
}
