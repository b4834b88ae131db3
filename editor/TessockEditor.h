// The plug-in's window: an illustrated, animated scene drawn from the embedded art, or a plain
// face with an ordinary knob when any scene picture is missing.
#pragma once

#include "audio/TessockProcessor.h"
#include "kit/DevReadout.h"
#include "kit/EditorBase.h"
#include "kit/Knob.h"
#include "kit/LookAndFeel.h"
#include "editor/compositor/SceneCompositor.h"
#include "editor/model/SceneModel.h"
#include "editor/pixels/PixelKernels.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TessockEditor : public zell::EditorBase
{
public:
    explicit TessockEditor (TessockProcessor&);
    // The same editor over other art; the shipped window always uses the product's own.
    TessockEditor (TessockProcessor&, const zell::ArtSource&);
    ~TessockEditor() override;

    void paint (juce::Graphics&) override;
    void layoutContent (juce::Rectangle<int> contentArea) override;

    /** True when every picture the scene needs exists (computed once: the art never changes). */
    bool hasSceneArt() const noexcept { return sceneArt; }

    /** Maps design pixels to editor pixels. */
    juce::AffineTransform designTransform() const;

    // The scene's level quantiser and smoothing steps, which the model holds.
    static int quantiseLevel (float value, int previousLevel) { return SceneModel::quantiseLevel (value, previousLevel); }
    static float approach (float current, float target, float dt, float tau)
    {
        return SceneModel::approach (current, target, dt, tau);
    }
    static float smoothstep (float t) { return SceneModel::smoothstep (t); }

    /** The scene's state and its tick (scene mode; at rest on the plain face). */
    const SceneModel& sceneModel() const noexcept { return scene; }
    SceneModel& sceneModel() noexcept { return scene; }
    /** The cached scene, its paint path and its layer operations. */
    SceneCompositor& sceneCompositor() noexcept { return compositor; }

    /** The ticker's callback, and one tick of the scene or of the plain face with a given step. */
    void onTick();
    void tickScene (float dt);
    void tickPlain (float dt);

    /** The ticker's period: 16 ms in the scene, 33 ms on the plain face. */
    int tickIntervalMs() const noexcept { return ticker.getTimerInterval(); }

    /** The squeeze light (Part of the scene; drawn in vectors on the plain face). */
    class Glow : public juce::Component
    {
    public:
        Glow();
        void setLevel (float newLevel);
        float getLevel() const noexcept { return level; }
        void paint (juce::Graphics&) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        bool sceneDrawn = false;

    private:
        float level = 0.0f;
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Glow)
    };

    /** The scene's invisible knob: only the inscribed ellipse takes the mouse. */
    class RoundDial : public juce::Slider
    {
    public:
        RoundDial() = default;
        bool hitTest (int x, int y) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundDial)
    };

    /** The plain face's knob look: the kit's art knob when there is one, else a sepia vector knob. */
    class SepiaLook : public zell::LookAndFeel
    {
    public:
        SepiaLook() = default;
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float startAngle, float endAngle, juce::Slider&) override;
    };

    /** A look that draws nothing, so the dial over the knob picture stays invisible. */
    class Blank : public juce::LookAndFeel_V4
    {
    public:
        Blank() = default;
        void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override {}
    };

    /** The animation timer: calls its callback when one is set. */
    class Timed : public juce::Timer
    {
    public:
        Timed() = default;
        ~Timed() override;
        void timerCallback() override;

        std::function<void()> callback;
    };

    /** One dot of the plain face's strip. */
    struct Mote
    {
        float x, y, size, alpha;
    };

    /** The plain face's dot strip (editor pixels) and its dots. */
    juce::Rectangle<int> plainDotStrip() const noexcept { return plainStrip; }
    const std::vector<Mote>& plainDots() const noexcept { return motes; }

    /** A picture at a design rectangle under a transform and an opacity, drawn by the renderer. */
    void drawLayer (juce::Graphics&, const juce::String& name, juce::Rectangle<float> rect,
                    juce::AffineTransform t, float opacity);
    /** A picture into the "box" entry through a single-channel mask stretched over it. */
    void drawMasked (juce::Graphics&, const juce::String& name, const juce::Image& mask);
    /** Repaints a design area (widened, within the content). sceneChanged is false for the plumes
        and the haze, drawn over the cached scene; frameChanged is false for the plumes too, whose
        frame pixels are found where they are drawn. */
    void repaintDesign (juce::Rectangle<float> area, bool sceneChanged = true, bool frameChanged = true);

private:
    juce::Rectangle<float> entry (const juce::String& name) const;
    juce::Point<float> point (const juce::String& name) const;

    // Scene set-up and state (squeeze and meters).
    void setUpScene();
    void announceLight (float db);
    float rawSqueeze() const;
    float normalisedSqueeze() const;
    SceneModel::Meters meters() const;
    SceneModel::Setting setting() const;

    // Plain face.
    void setUpPlain();
    void layoutPlain (juce::Rectangle<int> contentArea);
    void paintPlain (juce::Graphics&);

    TessockProcessor& processor;
    bool sceneArt = false;
    SepiaLook sepiaLook;
    zell::Knob knob;
    Glow glow;
    zell::DevReadout readout;
    juce::Rectangle<int> plainStrip;
    std::vector<Mote> motes;
    float plainHeldDb = 0.0f;
    float spokenDb = -1.0f;
    Blank blank;
    RoundDial dial;
    std::unique_ptr<juce::SliderParameterAttachment> dialAttachment;
    // The squeeze-driven state and the animations, from `clock` to `hazeTick`.
    SceneModel scene;
    double lastTickMs = 0.0;
    // The pixel kernels of the widest lanes this processor runs, chosen once.
    const tessockpixels::PixelKernels& pixels;
    // The cached scene and the frame; it reads the scene's state.
    SceneCompositor compositor;
    Timed ticker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessockEditor)
};
