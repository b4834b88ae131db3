// The editor's two faces, its children and their accessible texts, its small components and
// looks, and its fallbacks for missing art and layout entries.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include "kit/Properties.h"

#include <cmath>

using tessock::editor::TessockEditor;
using tessock::toolsupport::artWithout;

using namespace editortest;

namespace
{
// Paints the editor with its children straight into a transparent image, without a window or the
// message loop. The image size and the drawing transform share the scale, so 560 x 420 at 3 gives
// 1680 x 1260 pixels with the whole editor in them.
juce::Image paintEditor (TessockEditor& e, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) e.getWidth() * scale),
                       juce::roundToInt ((float) e.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    e.paintEntireComponent (g, false);
    return image;
}

// Counts exact colour mismatches, with no tolerance, so even a one-step difference in one channel
// counts. JUCE answers transparent black outside an image, so parts of the area beyond both images
// count as equal.
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}

// Reads alpha because that is where a single-channel mask keeps its value. A null or empty image
// gives 0.
int maxValue (const juce::Image& image)
{
    int result = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            result = juce::jmax (result, (int) image.getPixelAt (x, y).getAlpha());
    return result;
}

// Hands a made-up event at the slider's centre straight to its mouse handler. This skips the hit
// test and the message queue, so it shows what the slider does with a click, not whether a click
// would reach it.
void mouseOn (juce::Slider& slider, juce::ModifierKeys mods, bool doubleClick)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> centre = slider.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (source, centre, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider, now, centre, now,
                                  doubleClick ? 2 : 1, false);
    if (doubleClick)
        slider.mouseDoubleClick (event);
    else
        slider.mouseDown (event);
}
} // namespace

TEST (EditorFaces, TheShippedArtGivesTheScene)
{
    Rig rig;
    auto& e = rig.e();
    EXPECT_TRUE (e.hasSceneArt());
    auto* dial = child<TessockEditor::RoundDial> (e);
    ASSERT_NE (dial, nullptr);
    EXPECT_EQ (child<zell::Knob> (e), nullptr);
    ASSERT_NE (child<TessockEditor::Glow> (e), nullptr);
    EXPECT_TRUE (child<TessockEditor::Glow> (e)->sceneDrawn);
    EXPECT_EQ (e.tickIntervalMs(), 16);
    ASSERT_NE (child<zell::DevReadout> (e), nullptr);
    EXPECT_FALSE (child<zell::DevReadout> (e)->isVisible());
    // The rig started at 40, so a dial reading 55 shows that it follows the parameter after
    // construction and did not just read it once.
    setSqueeze (rig.processor, 55.0f);
    EXPECT_NEAR (dial->getValue(), 55.0, 1.0e-4) << "attached to the parameter";

    // Laid out over the knob and lamp pictures, through the content transform; still invisible.
    e.setSize (1120, 630);
    EXPECT_NE (dynamic_cast<TessockEditor::Blank*> (&dial->getLookAndFeel()), nullptr);
    // The dial takes the mouse over the whole knob body, not only its cap, and nowhere beside it.
    const auto t = e.designTransform();
    // The smallest whole-pixel rectangle round the scaled cap, so rounding cannot hide a cap edge
    // that sticks out of the dial.
    const auto cap = entry (e, "knobHit").transformedBy (t).getSmallestIntegerContainer();
    EXPECT_TRUE (dial->getBounds().contains (cap));
    // Takes a design point through the same transform as the layout and then into the dial's own
    // coordinates. Both the dial's rectangle and its round hit test must accept the point, because
    // the hit test is called directly here, without the bounds check a window would make first.
    auto hits = [&] (juce::Point<float> design) {
        const auto p = design.transformedBy (t).roundToInt() - dial->getPosition();
        return dial->getLocalBounds().contains (p) && dial->hitTest (p.x, p.y);
    };
    // The body picture's own disc (its ticks and shadow left out), in design pixels.
    const auto body = entry (e, "knobBody");
    const auto disc = knobBodyAsDrawn (e);
    const auto centre = disc.centre;
    const float radius = disc.radius;
    // Makes the rim checks below mean something: a point at 0.95 of the radius must lie more than
    // a design pixel outside the cap, or a dial that covers just the cap would pass them too.
    EXPECT_GT (radius * 0.95f, entry (e, "knobHit").getWidth() * 0.5f + 1.0f) << "the body is larger than the cap";
    EXPECT_TRUE (hits (centre));
    // Roughly quarter turns, in radians. The factors leave room for rounding to whole pixels: with
    // a radius of 25, the points lie at 23.75, just inside the rim, and at 30, well beside it.
    for (float angle : { 0.0f, 1.6f, 3.1f, 4.7f })
    {
        const juce::Point<float> towards (std::cos (angle), std::sin (angle));
        EXPECT_TRUE (hits (centre + towards * radius * 0.95f)) << "on the body's rim, angle " << angle;
        EXPECT_FALSE (hits (centre + towards * radius * 1.2f)) << "beside the body, angle " << angle;
    }
    // The picture is a rectangle but the hit area is round, so the picture's corner must not
    // answer.
    EXPECT_FALSE (hits (body.getTopLeft()));
    EXPECT_EQ (child<TessockEditor::Glow> (e)->getBounds(),
               entry (e, "lamp").transformedBy (e.designTransform()).getSmallestIntegerContainer());
}

TEST (EditorFaces, AnyMissingDecidingPictureGivesThePlainFace)
{
    // One picture is taken away at a time, with a new rig for each, because the art is handed over
    // when the editor is built. Each name must be enough by itself to bring the plain face.
    for (const char* missing : { "haze", "panel", "mothLegs", "box60" })
    {
        Rig rig (40.0f, artWithout ({ missing }));
        auto& e = rig.e();
        EXPECT_FALSE (e.hasSceneArt()) << missing;
        auto* knob = child<zell::Knob> (e);
        ASSERT_NE (knob, nullptr);
        EXPECT_TRUE (knob->isVisible());
        EXPECT_EQ (child<TessockEditor::RoundDial> (e), nullptr) << "the dial is never added";
        EXPECT_FALSE (child<TessockEditor::Glow> (e)->sceneDrawn);
        EXPECT_EQ (e.tickIntervalMs(), 33);
        const auto* sepia = dynamic_cast<TessockEditor::SepiaLook*> (&knob->slider.getLookAndFeel());
        ASSERT_NE (sepia, nullptr);
        // The look must point at the editor's own art set, so the plain knob can still use
        // whatever pictures are left.
        EXPECT_EQ (sepia->art, &e.artSet);

        // The same 36 dots every time.
        ASSERT_EQ (e.plainDots().size(), 36u);
        // Replays the generator from the same seed. Braced initialisers run left to right, so the
        // five draws come in a fixed order: x, y, two for the size, one for the alpha. A draw
        // added, dropped or moved in the editor changes the dots and fails the exact comparisons.
        juce::Random replica (0x5700D057);
        const float r[] = { replica.nextFloat(), replica.nextFloat(), replica.nextFloat(), replica.nextFloat(),
                            replica.nextFloat() };
        const auto& first = e.plainDots().front();
        EXPECT_EQ (first.x, r[0]);
        // Keeps y between 0.12 and 0.88 of the range. The size below runs from 1.3 to 3.0, and its
        // product of two draws favours small dots: two draws of 0.5 add 0.425, not 0.85.
        EXPECT_EQ (first.y, 0.12f + 0.76f * r[1]);
        EXPECT_EQ (first.size, 1.3f + 1.7f * r[2] * r[3]);
        EXPECT_EQ (first.alpha, 0.3f + 0.4f * r[4]);

        const auto image = paintEditor (e, 1.0f);
        EXPECT_TRUE (image.isValid());
    }
}

TEST (EditorFaces, ThePlainFaceLaysOutKnobLightAndStrip)
{
    Rig rig (40.0f, artWithout ({ "haze" }));
    auto& e = rig.e();
    e.setSize (560, 420);
    EXPECT_EQ (e.plainDotStrip(), juce::Rectangle<int> (0, 0, 560, 40));
    EXPECT_EQ (child<zell::Knob> (e)->getBounds(), juce::Rectangle<int> (43, 105, 250, 250));
    EXPECT_EQ (child<TessockEditor::Glow> (e)->getBounds(), juce::Rectangle<int> (343, 125, 209, 209));

    // The tighter side sets the scale: 1120 / 560 is 2 but 630 / 420 is 1.5. The content is then
    // 560 x 1.5 = 840 wide and is centred, with (1120 - 840) / 2 = 140 on either side.
    e.setSize (1120, 630); // content (140, 0, 840, 630), scale 1.5
    EXPECT_EQ (e.plainDotStrip(), juce::Rectangle<int> (140, 0, 840, 60));
    EXPECT_EQ (child<zell::Knob> (e)->getBounds().getWidth(), 375);
}

TEST (EditorFaces, ThePlainLightHoldsTheReductionAndFades)
{
    Rig rig (40.0f, artWithout ({ "haze" }));
    auto& e = rig.e();
    auto& p = rig.processor;
    auto& glow = *child<TessockEditor::Glow> (e);

    // Storing a peak and moving the block counter by hand plays the part of the audio thread: the
    // counter tells the tick that a new block has arrived. At 3 dB the level is (3 / 12)^0.6,
    // about 0.435.
    for (int i = 0; i < 10; ++i)
    {
        p.peakReductionDb.store (3.0f);
        p.blockCounter.fetch_add (1);
        e.tickPlain (1.0f / 30.0f);
    }
    EXPECT_NEAR (glow.getLevel(), std::pow (0.25f, 0.6f), 0.002f);
    EXPECT_EQ (glow.getHelpText(), "Squeezing about 3 decibels.");

    // 15 dB is past the 12 dB that gives full brightness, so the level stops at 1 while the help
    // text still reports the held 15.
    p.peakReductionDb.store (15.0f);
    p.blockCounter.fetch_add (1);
    e.tickPlain (1.0f / 30.0f);
    EXPECT_EQ (glow.getLevel(), 1.0f);

    // Five ticks without a block still take the peak; the sixth treats the audio as stopped.
    for (int i = 0; i < 5; ++i)
    {
        // The counter stays put from here on, so these peaks count as coming from the last block.
        p.peakReductionDb.store (15.0f);
        e.tickPlain (1.0f / 30.0f);
    }
    EXPECT_EQ (glow.getHelpText(), "Squeezing about 15 decibels.") << "15 dB held";
    p.peakReductionDb.store (15.0f);
    // The new 15 dB is ignored as stale and the held value falls by e^-1 in 0.12 s: 15 becomes
    // about 5.52 dB, which the text rounds to 6 and the light shows as about 0.63.
    e.tickPlain (0.12f);
    // Held 15 e^-1 dB, shown as (held / 12)^0.6.
    EXPECT_NEAR (glow.getLevel(), std::pow (15.0f * std::exp (-1.0f) / 12.0f, 0.6f), 1.0e-3f);
    EXPECT_EQ (glow.getHelpText(), "Squeezing about 6 decibels.");

    // Two seconds is nearly 17 times the 0.12 s fall time. The formula alone would still leave
    // about 0.00003, so the exact 0 below asks for a light that really goes out.
    for (int i = 0; i < 60; ++i)
        e.tickPlain (1.0f / 30.0f);
    EXPECT_EQ (glow.getLevel(), 0.0f);
    EXPECT_EQ (glow.getHelpText(), "Not squeezing.");
}

TEST (EditorFaces, DialAndLightSpeakToScreenReaders)
{
    Rig rig;
    auto& e = rig.e();
    auto& dial = *child<TessockEditor::RoundDial> (e);
    // The kit knob is a child on the plain face only; its texts are the same on both.
    Rig plain (40.0f, artWithout ({ "haze" }));
    auto& knob = *child<zell::Knob> (plain.e());

    EXPECT_TRUE (knob.slider.getHelpText().endsWith ("Double-click to reset."));
    EXPECT_EQ (knob.slider.getDescription(), "How hard Tessock squeezes, 0 to 100. Threshold and make-up move together.");
    EXPECT_EQ (dial.getTitle(), "Squeeze");
    EXPECT_EQ (dial.getDescription(), knob.slider.getDescription());
    EXPECT_EQ (dial.getHelpText(),
               knob.slider.getHelpText()
                   + " On the face it is the brown knob on the squashed box: drag up or down. The box gets more "
                     "squashed and more miserable as it goes up.");
    // The property holds the parameter's index in the processor, not its value.
    EXPECT_EQ ((int) dial.getProperties()[zell::Properties::controlParameterIndex],
               rig.processor.parameters.getParameter ("squeeze")->getParameterIndex());
    EXPECT_EQ (dial.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (dial.getTextBoxPosition(), juce::Slider::NoTextBox);

    auto& glow = *child<TessockEditor::Glow> (e);
    EXPECT_EQ (glow.getTitle(), "Squeeze light");
    EXPECT_EQ (glow.getDescription(), "Glows brighter the harder Tessock is squeezing.");
    const auto handler = glow.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::staticText);
    EXPECT_EQ (handler->getTitle(), "Squeeze light");
    // Both flags start as true, so a false afterwards must have come from the call.
    bool self = true, children = true;
    glow.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (EditorFaces, DoubleClickAndAltClickResetTheSqueeze)
{
    // Starts away from 40, so the reset is a visible change; the 80 further down does the same for
    // the second reset.
    Rig rig (70.0f);
    auto& e = rig.e();
    auto& dial = *child<TessockEditor::RoundDial> (e);
    auto* raw = rig.processor.parameters.getRawParameterValue ("squeeze");
    EXPECT_NEAR (dial.getValue(), 70.0, 1.0e-4);

    mouseOn (dial, {}, true);
    EXPECT_NEAR (raw->load(), 40.0f, 1.0e-4f);

    setSqueeze (rig.processor, 80.0f);
    EXPECT_NEAR (dial.getValue(), 80.0, 1.0e-4) << "host changes turn the dial";
    // A single click goes through mouseDown, a different path from the double click above, and
    // must end at the same value.
    mouseOn (dial, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier), false);
    EXPECT_NEAR (raw->load(), 40.0f, 1.0e-4f);
}

TEST (EditorParts, GlowLevelsChangeOnlyPastTheirStep)
{
    TessockEditor::Glow glow;
    glow.setBounds (0, 0, 50, 50);
    // JUCE drops repaint requests of a hidden component, so without this the recorder would see
    // nothing.
    glow.setVisible (true);
    // The glow takes ownership of the recorder and deletes it, which is why it is a plain new with
    // no matching delete. The pointer is good for as long as the glow lives.
    auto* recorder = new RepaintRecorder();
    glow.setCachedComponentImage (recorder);

    // A rise of 0.001 from dark is too small to be taken. The same 0.001 is accepted two lines on,
    // because there it is a large step down from 0.5: what counts is the distance from the current
    // level, not the value.
    glow.setLevel (0.001f);
    EXPECT_EQ (glow.getLevel(), 0.0f);
    glow.setLevel (0.5f);
    glow.setLevel (0.001f);
    EXPECT_EQ (glow.getLevel(), 0.001f);
    recorder->clear();
    // This step is just as small as the first one, but going to 0 is exempt; otherwise a faded
    // light could stay faintly lit.
    glow.setLevel (0.0f);
    EXPECT_EQ (glow.getLevel(), 0.0f) << "always goes fully dark";
    EXPECT_TRUE (recorder->everything);

    glow.setLevel (0.5f);
    // A change of 0.0015 is ignored and one of 0.003 is taken, so the step lies between them.
    glow.setLevel (0.5015f);
    EXPECT_EQ (glow.getLevel(), 0.5f);
    glow.setLevel (0.503f);
    EXPECT_EQ (glow.getLevel(), 0.503f);
    glow.setLevel (7.0f);
    EXPECT_EQ (glow.getLevel(), 1.0f);

    // When the scene draws the light, the component still keeps its level, which its help text
    // needs, but must not ask for a repaint of its own.
    glow.sceneDrawn = true;
    recorder->clear();
    glow.setLevel (0.2f);
    EXPECT_FALSE (recorder->everything);
    EXPECT_EQ (glow.getLevel(), 0.2f);

    // Scene-drawn, it paints nothing at all.
    juce::Image image (juce::Image::ARGB, 50, 50, true);
    {
        juce::Graphics g (image);
        // The level is 0.2 here, so an empty image cannot be put down to a dark light.
        glow.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (25, 25).getAlpha(), 0);
}

TEST (EditorParts, RoundDialTakesTheMouseOnlyInsideItsCircle)
{
    TessockEditor::RoundDial dial;
    // An odd size puts the centre at 22.5 with a radius of 22.5. The point (3, 41) is inside the
    // square but about 27 from the centre, so it must be refused, while points near the middle of
    // an edge are accepted.
    dial.setBounds (0, 0, 45, 45);
    EXPECT_TRUE (dial.hitTest (22, 22));
    EXPECT_TRUE (dial.hitTest (44, 22));
    EXPECT_TRUE (dial.hitTest (22, 0));
    EXPECT_FALSE (dial.hitTest (0, 0));
    EXPECT_FALSE (dial.hitTest (3, 41));
    // With no size there is no circle, and even the origin must be refused.
    dial.setBounds (0, 0, 0, 0);
    EXPECT_FALSE (dial.hitTest (0, 0));
}

TEST (EditorParts, SepiaLookDefersToArtAndDimsWhenDisabled)
{
    Rig rig;
    auto& e = rig.e();
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 100, 100);
    slider.setValue (0.0);

    const auto rotary = slider.getRotaryParameters();
    // Calls the look directly with fixed bounds, position and angles, so two looks can differ by
    // their drawing alone. The slider is captured by reference, so disabling it later changes what
    // the next call draws.
    auto draw = [&slider] (juce::LookAndFeel_V4& look, float start, float end) {
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, 100, 100, 0.0f, start, end, slider);
        return image;
    };

    TessockEditor::SepiaLook sepia;
    zell::LookAndFeel kit;
    sepia.art = &e.artSet;
    kit.art = &e.artSet;
    EXPECT_EQ (differingPixels (draw (sepia, rotary.startAngleRadians, rotary.endAngleRadians),
                                draw (kit, rotary.startAngleRadians, rotary.endAngleRadians), { 0, 0, 100, 100 }),
               0);

    // Without art: the vector knob, its track in sepia or, disabled, in the line colour. This
    // sweep passes straight above the centre, where the track lies 6 + 44 - 3.08 pixels up.
    sepia.art = nullptr;
    // JUCE measures rotary angles clockwise from the top, so a full turn points straight up and
    // this sweep reaches one radian to either side of it.
    const float start = juce::MathConstants<float>::twoPi - 1.0f, end = juce::MathConstants<float>::twoPi + 1.0f;
    EXPECT_EQ (draw (sepia, start, end).getPixelAt (50, 9), juce::Colour (0xff4f4130));
    slider.setEnabled (false);
    EXPECT_EQ (draw (sepia, start, end).getPixelAt (50, 9), juce::Colour (0xff4a453f));
}

TEST (EditorFallbacks, MissingLayoutEntriesDrawAndTickWithoutHarm)
{
    // Leaves out every entry but the content and the logo. The pictures are all kept, so the
    // editor still chooses the scene and has to cope with the gaps.
    const char* layout = R"({ "design": { "width": 560, "height": 420 },
                              "layout": { "content": [0, 0, 560, 420], "logo": [510, 370, 44, 44] } })";
    Rig rig (100.0f, artWithout ({}, layout));
    auto& e = rig.e();
    ASSERT_TRUE (e.hasSceneArt());
    EXPECT_EQ (point (e, "needlePivot"), juce::Point<float>());
    EXPECT_TRUE (e.sceneModel().screwBounds (0.5f).isEmpty()) << "no screw count, no screws";
    EXPECT_EQ (state (e).dissolveNoise.getWidth(), 8);

    auto& recorder = *new RepaintRecorder();
    e.setVisible (true);
    e.setCachedComponentImage (&recorder);
    for (int i = 0; i < 400; ++i)
    {
        // 13 and 101 share no factor, so the squeeze jumps through all the whole values from 0 to
        // 100 in 101 ticks, and the 400 ticks go round nearly four times.
        setSqueeze (rig.processor, (float) ((i * 13) % 101));
        // Half a second of heavy reduction alternates with half a second of none, so the scene has
        // to move both ways.
        feed (rig.processor, (i / 30) % 2 == 0 ? 15.0f : 0.0f, 0.7f, 0.9f);
        e.tickScene (tickDt);
        if (i % 50 == 0)
            paintEditor (e, 1.0f);
    }
    EXPECT_EQ (maxValue (state (e).puffMask), 0) << "no cheeks, no puff";
    // The list holds partial requests; a repaint of the whole editor sets the recorder's flag
    // instead and is not judged here.
    for (const auto& area : recorder.areas)
        EXPECT_TRUE (e.getContentBounds().contains (area));
}

TEST (EditorFallbacks, NoiseWithoutACalmZoneIsSpreadEvenly)
{
    const juce::String layout = R"({ "layout": { "box": [35, 104, 384, 181] } })";
    Rig rig (40.0f, artWithout ({}, layout.toRawUTF8()));
    const auto& noise = state (rig.e()).dissolveNoise;
    // One cell for two design pixels: 384 / 2 = 192 across, and 17280 / 192 = 90 down from a box
    // height of 181.
    ASSERT_EQ (noise.getWidth(), 192);
    int histogram[256] = {};
    for (int y = 0; y < noise.getHeight(); ++y)
        for (int x = 0; x < noise.getWidth(); ++x)
            ++histogram[noise.getPixelAt (x, y).getAlpha()];
    // About 17280 / 255 cells per value (half that at the two ends, which take half a step).
    for (int v = 51; v < 255; v += 51)
        EXPECT_NEAR (histogram[v], 68, 3) << v;
    EXPECT_NEAR (histogram[0], 34, 3);
    EXPECT_NEAR (histogram[255], 34, 3);
}

TEST (EditorFallbacks, AMissingLevelLidDrawsTheGenericLidIntoTheEye)
{
    // The lid is not one of the pictures that decide the face, so the scene stays. A squeeze of 65
    // shows level 3, whose pictures carry the 60 in their names.
    Rig rig (65.0f, artWithout ({ "lidL60" }));
    auto& e = rig.e();
    ASSERT_TRUE (e.hasSceneArt());
    ASSERT_EQ (state (e).shownLevel, 3);
    e.setSize (560, 420);

    // Heavy reduction keeps the haze away, so between the last tick with the eyes open and the
    // first with them closed only the blink (and a little puff) changes round the eye.
    juce::Image open;
    for (int tick = 0; tick < 60 * 10 && ! state (e).eyesClosed; ++tick)
    {
        // Painted before the tick, so when the loop ends this is the last frame with the eyes
        // open. The loop can also run out after 10 s, hence the assertion after it.
        open = paintEditor (e, 1.0f);
        feed (rig.processor, 30.0f, 0.9f, 0.9f);
        e.tickScene (tickDt);
    }
    ASSERT_TRUE (state (e).eyesClosed);
    const auto closed = paintEditor (e, 1.0f);
    // At 560 x 420 the scale is 1, so the layout entry can be used as image pixels without the
    // design transform.
    const auto eye = entry (e, "eyeL60").getSmallestIntegerContainer();
    EXPECT_GT (differingPixels (open, closed, eye), eye.getWidth() * eye.getHeight() / 2);
}

TEST (EditorPaint, EveryLevelPaintsAtOneAndThreeTimes)
{
    for (float squeeze : { 0.0f, 20.0f, 40.0f, 60.0f, 80.0f, 100.0f })
    {
        Rig rig (squeeze);
        auto& e = rig.e();
        e.setSize (560, 420);
        // Lets the scene run for 90 ticks before waiting for a blink, so both sizes are painted
        // from a scene in motion, with the eyes closed wherever the level lets them close.
        runFed (e, rig.processor, 1.5, 12.0f, 0.8f, 0.9f);
        runUntilBlink (e, rig.processor);
        for (float scale : { 1.0f, 3.0f })
        {
            const auto image = paintEditor (e, scale);
            EXPECT_EQ (image.getWidth(), (int) (560 * scale));
        }
    }
}
