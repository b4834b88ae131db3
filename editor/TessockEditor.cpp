// TessockEditor: construction and destruction, face choice, layout, the scene tick that applies the
// model's changes as repaints, and the drawing operations, which the compositor carries out.
#include "editor/TessockEditor.h"

#include "audio/SqueezeParameterInfo.h"
#include "common/TessockArtSource.h"
#include "audio/kernels/CpuDispatch.h"
#include "kit/Properties.h"

#include <cmath>
#include <cstring>

namespace tessock::editor
{
namespace
{
// The pictures whose presence decides the scene face.
const char* const deciderNames[] = { "needle", "meterCover", "box0", "box20", "box40", "box60", "box80",
                                     "box100", "puff", "lidL", "lidR", "knobBody", "knob", "label",
                                     "lamp", "lampLit", "lampRays", "plume", "ashFall", "ashHeap",
                                     "haze", "screw0", "screw1", "mothWings", "mothBody", "mothLegs" };

const juce::String knobHelp = juce::String ("How hard it squeezes: the threshold comes down and the make-up comes up "
                                            "together, so the level stays roughly where it was while the drums pump "
                                            "harder. The hiss rises with it and swells in the gaps. At zero it does "
                                            "not compress, but the hiss is still there. ")
                              + "Double-click" + " to reset.";

} // namespace

TessockEditor::TessockEditor (TessockProcessor& p) : TessockEditor (p, tessockArtSource()) {}

// The members are built in declaration order, so the scene, which is built on artSet from the base
// class, and the pixel kernels both exist before the compositor that takes them. The face is
// chosen once here, from the pictures in the given source, and set-up, tick rate and painting all
// follow from it.
TessockEditor::TessockEditor (TessockProcessor& p, const zell::ArtSource& source)
    : zell::EditorBase (p, source, 560, 420),
      processor (p),
      knob (p.parameters, SqueezeParameterInfo::id, SqueezeParameterInfo::name),
      scene (artSet.layout),
      pixels (pixels::PixelKernels::widest (! kernels::cpudispatch::wideVectors())),
      compositor (*this, scene, pixels)
{
    knob.slider.setHelpText (knobHelp);
    knob.slider.setTooltip (knobHelp);
    knob.slider.setDescription ("How hard Tessock squeezes, 0 to 100. Threshold and make-up move together.");

    // Added before the dial, which setUpScene adds later, so the dial lies in front and gets the
    // mouse where the two overlap.
    addAndMakeVisible (glow);

    sceneArt = artSet.panel != nullptr;
    // One missing picture settles the choice: sceneArt turns false and stays false, and the
    // remaining names are no longer looked up.
    for (auto* name : deciderNames)
        sceneArt = sceneArt && artSet.find (name) != nullptr;

    if (sceneArt)
        setUpScene();
    else
        setUpPlain();

    addChildComponent (readout);
    readout.setVisible (false);

    // The processor may have been running before the window opened, so its present block count is
    // the starting point.
    scene.startCountingFrom (processor.blockCounter.load());

    // The callback is set before the timer starts, and the timer starts only once the chosen face
    // is set up.
    ticker.callback = [this] { onTick(); };
    ticker.startTimerHz (sceneArt ? 60 : 30);

    // Sizing comes last because layoutContent reads sceneArt, dialDisc and the scene's layout.
    applyDefaultSize();
}

TessockEditor::~TessockEditor()
{
    // No tick may reach a half-dismantled editor, so the timer stops first. The sliders then let
    // go of looks that are members here, and the attachment goes while the dial it listens to is
    // still alive.
    ticker.stopTimer();
    knob.slider.setLookAndFeel (nullptr);
    dial.setLookAndFeel (nullptr);
    ticker.callback = nullptr;
    entryField.reset();
    scene.releaseImages();
    compositor.releaseImages();
    dialAttachment.reset();
}

void TessockEditor::setUpScene()
{
    dial.setLookAndFeel (&blank);
    dial.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    dial.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    dial.setTitle (SqueezeParameterInfo::name);
    dial.setDescription (knob.slider.getDescription());
    // Built from the plain knob's help text, so the constructor must have set that text before it
    // calls this method.
    dial.setHelpText (knob.slider.getHelpText()
                      + " On the face it is the brown knob on the squashed box: drag up or down. The box gets "
                        "more squashed and more miserable as it goes up.");
    dial.setTooltip (dial.getHelpText());
    dial.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    dial.setRotaryParameters (juce::MathConstants<float>::pi * SqueezeParameterInfo::sweepStartInPi,
                              juce::MathConstants<float>::pi * SqueezeParameterInfo::sweepEndInPi, true);

    if (auto* parameter = processor.parameters.getParameter (SqueezeParameterInfo::id))
    {
        // The old attachment goes before the new one is made, so two never drive the dial
        // together.
        dialAttachment.reset();
        dialAttachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, dial, nullptr);

        // JUCE gives a parameter the index -1 until it belongs to a processor; the property is
        // then left unset.
        if (parameter->getParameterIndex() >= 0)
            dial.getProperties().set (zell::Properties::controlParameterIndex, parameter->getParameterIndex());

        // Comes after the attachment, whose constructor sets a double-click value of its own. The
        // modifier makes a single Alt-click reset the dial too. The default is stored as 0 to 1,
        // hence the conversion to the slider's units.
        dial.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                        juce::ModifierKeys::altModifier);
    }

    setUpDial();
    addAndMakeVisible (dial);
    glow.sceneDrawn = true;

    scene.setUp (setting());
    dialDisc = knobBodyDisc();
}

void TessockEditor::setUpDial()
{
    auto* parameter = processor.parameters.getParameter (SqueezeParameterInfo::id);
    dial.onGesture = [parameter] (bool begin) {
        if (parameter != nullptr)
            begin ? parameter->beginChangeGesture() : parameter->endChangeGesture();
    };
    dial.onKeyStep = [this] { scene.showValueBriefly(); };
    dial.onTypeRequest = [this] { openValueEntry(); };
}

juce::Rectangle<float> TessockEditor::knobBodyDisc() const
{
    // The knob body picture's opaque disc, where the dial takes the mouse: the opaque pixels joined
    // to its centre, so the tick marks round it and the soft shadow are left out. Its centre and
    // radius come from its area, which a stray pixel on the rim barely moves.
    const auto body = entry ("knobBody");
    // Without a usable picture, or with a see-through centre pixel, the whole layout rectangle
    // serves as the disc.
    const auto* picture = artSet.find ("knobBody");
    if (picture == nullptr || body.isEmpty())
        return body;
    const auto& image = picture->getImage (1.0f);
    if (! image.isValid())
        return body;

    const int w = image.getWidth(), h = image.getHeight();
    const juce::Image::BitmapData pixelsOf (image, juce::Image::BitmapData::readOnly);
    // At least half opaque counts as solid, which leaves a faint shadow out.
    auto opaque = [&pixelsOf] (int x, int y) { return pixelsOf.getPixelColour (x, y).getAlpha() >= 128; };
    std::vector<bool> joined ((size_t) (w * h), false);
    std::vector<juce::Point<int>> open { { w / 2, h / 2 } };
    if (! opaque (w / 2, h / 2))
        return body;
    // A pixel is marked when it is put on the stack, not when it is taken off, so none is counted
    // twice.
    joined[(size_t) (h / 2 * w + w / 2)] = true;
    double count = 0.0, sumX = 0.0, sumY = 0.0;
    while (! open.empty())
    {
        const auto p = open.back();
        open.pop_back();
        count += 1.0;
        // Half a pixel is added to sum pixel centres: columns 0, 1 and 2 average 1.5, the true
        // middle of a width of 3.
        sumX += p.x + 0.5;
        sumY += p.y + 0.5;
        for (const auto n : { p.translated (1, 0), p.translated (-1, 0), p.translated (0, 1), p.translated (0, -1) })
        {
            // The bounds tests must stay first, since they guard the index into joined and the
            // pixel read after it.
            if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h || joined[(size_t) (n.y * w + n.x)] || ! opaque (n.x, n.y))
                continue;
            joined[(size_t) (n.y * w + n.x)] = true;
            open.push_back (n);
        }
    }
    // Solves area = pi r² for r: 7854 joined pixels give a radius of about 50, and one more adds
    // only about 0.003. The count is at least 1, as the centre pixel is in it.
    const auto radius = (float) std::sqrt (count / juce::MathConstants<double>::pi);
    const auto disc = juce::Rectangle<float> (2.0f * radius, 2.0f * radius)
                          .withCentre ({ (float) (sumX / count), (float) (sumY / count) });
    // From picture pixels to design pixels: a 200 by 200 picture in a 100 by 100 entry turns a
    // radius of 50 into 25.
    return disc.transformedBy (juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                   .getTransformToFit (image.getBounds().toFloat(), body));
}

ValueTag::Use TessockEditor::dialUse() const
{
    return { dial.isPointerOver(), dial.isDragged(), entryField != nullptr && entryField->isVisible() };
}

float TessockEditor::rawSqueeze() const
{
    if (auto* value = processor.parameters.getRawParameterValue (SqueezeParameterInfo::id))
        return value->load();
    return 0.0f;
}

float TessockEditor::normalisedSqueeze() const
{
    if (auto* parameter = processor.parameters.getParameter (SqueezeParameterInfo::id))
        return parameter->getValue();
    return 0.0f;
}

SceneModel::Meters TessockEditor::meters() const
{
    return { processor.blockCounter, processor.peakReductionDb, processor.peakInput, processor.peakOutput };
}

SceneModel::Setting TessockEditor::setting() const
{
    static const float fullMakeUpDb = TessockProcessor::typicalMakeUpDb (SqueezeParameterInfo::maximum);
    // Read once, so the squeeze and its make-up in one Setting agree even if automation moves the
    // parameter meanwhile.
    const float raw = rawSqueeze();
    return { raw, normalisedSqueeze(), TessockProcessor::typicalMakeUpDb (raw), fullMakeUpDb };
}

void TessockEditor::tickScene (float dt)
{
    // A typed entry closed since the last tick is let go of here, outside its own callbacks.
    if (entryField != nullptr && ! entryField->isVisible())
        entryField.reset();

    for (const auto& change : scene.tick (dt, meters(), setting(), dialUse()))
    {
        // A change marked for the window asks for a repaint; any other only marks its area of the
        // cached scene stale.
        if (change.window)
            repaintDesign (change.area, change.scene, change.frame);
        else
            compositor.markSceneStale (change.area);
    }
    // In scene mode the light is drawn by the scene: setting its level repaints nothing.
    glow.setLevel (scene.lightLevel());
    announceLight (scene.state().shownReductionDb);
}

void TessockEditor::announceLight (float db)
{
    // Rounding keeps the help text from changing on each tick: a drift from 3.6 to 4.4 stays at 4.
    // As spokenDb starts at -1, the first reading of zero or more sets a text.
    const float r = std::round (db);
    if (r == spokenDb)
        return;

    spokenDb = r;
    glow.setHelpText (r < 0.5f ? juce::String ("Not squeezing.")
                               : "Squeezing about " + juce::String ((int) r) + " decibels.");
}

void TessockEditor::onTick()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    float dt = sceneArt ? 1.0f / 60.0f : 1.0f / 30.0f;
    // The first tick has no predecessor and uses the nominal step. Later ones use measured time,
    // held between 1 and 100 ms, so after a stall of two seconds the animation moves on by 0.1 s
    // rather than jumping.
    if (lastTickMs > 0.0)
        dt = (float) juce::jlimit (0.001, 0.1, (now - lastTickMs) * 0.001);
    lastTickMs = now;

    if (sceneArt)
        tickScene (dt);
    else
        tickPlain (dt);
}

void TessockEditor::layoutContent (juce::Rectangle<int> contentArea)
{
    if (! sceneArt)
    {
        layoutPlain (contentArea);
        return;
    }

    const auto t = designTransform();
    // Over the knob body, with room round it for the focus outline.
    const float margin = 3.0f;
    dial.setBounds (dialDisc.expanded (margin).transformedBy (t).getSmallestIntegerContainer());
    // The margin is in design pixels and the dial wants its own: at a content scale of 2, the 3
    // become 6.
    dial.setOutlineMargin (margin * getContentScale());
    // An open entry was placed for the previous layout, so it closes and its text is dropped.
    if (entryField != nullptr && entryField->isVisible())
        closeValueEntry (false);
    // The scene draws the lamp itself, but this component still covers it and carries the help
    // text set by announceLight.
    glow.setBounds (entry ("lamp").transformedBy (t).getSmallestIntegerContainer());
}

juce::Rectangle<float> TessockEditor::entry (const juce::String& name) const
{
    return scene.layout().entry (name);
}

juce::Point<float> TessockEditor::point (const juce::String& name) const
{
    return scene.layout().point (name);
}

void TessockEditor::paint (juce::Graphics& g)
{
    if (! sceneArt)
    {
        zell::EditorBase::paint (g);
        paintPlain (g);
        return;
    }

    {
        // The cached scene holds the base's painting inside the content; only the margins remain.
        juce::Graphics::ScopedSaveState state (g);
        // The excluded clip lasts only for this scope; the compositor needs the content area back.
        // A repaint wholly inside the content leaves an empty clip and skips the base's painting.
        g.excludeClipRegion (getContentBounds());
        if (! g.isClipEmpty())
            zell::EditorBase::paint (g);
    }
    compositor.paint (g);
}

juce::AffineTransform TessockEditor::designTransform() const
{
    return compositor.designTransform();
}

void TessockEditor::repaintDesign (juce::Rectangle<float> area, bool sceneChanged, bool frameChanged)
{
    // The compositor records what has changed and returns the editor area to repaint; an empty one
    // requests nothing.
    if (const auto target = compositor.noteRepaint (area, sceneChanged, frameChanged); ! target.isEmpty())
        repaint (target);
}

//==============================================================================
TessockEditor::Timed::~Timed()
{
    // The timer must stop in this destructor, while timerCallback can still be called on a whole
    // object.
    callback = nullptr;
    stopTimer();
}

void TessockEditor::Timed::timerCallback()
{
    if (callback)
        callback();
}

} // namespace tessock::editor
