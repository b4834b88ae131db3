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
#include <optional>
#include <vector>

namespace tessock::editor
{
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

    /** The scene's invisible knob over the knob body: only the ellipse inscribed in its bounds
        (less the outline's margin) takes the mouse. Shift-drag moves a tenth as far; the keys
        step it; a right-click or Return asks for a typed value. */
    class RoundDial : public juce::Slider
    {
    public:
        RoundDial();
        bool hitTest (int x, int y) override;
        void paint (juce::Graphics&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void focusGained (FocusChangeType) override;
        void focusLost (FocusChangeType) override;

        /** A value set at once (a key, a typed value), reported to the host as one gesture. */
        void setValueAsGesture (double newValue);

        /** Room round the knob body for the focus outline, in the dial's pixels. */
        void setOutlineMargin (float pixels);

        bool isPointerOver() const noexcept { return pointerOver; }
        bool isDragged() const noexcept { return dragged; }
        /** The focus outline shows when the focus came from the keys, never from a click. */
        bool showsFocusOutline() const noexcept { return outlineShown && hasKeyboardFocus (false); }
        /** Focus handed back after a click's typed entry stays without an outline. */
        void hideFocusOutline() { showOutline (false); }

        std::function<void()> onTypeRequest; // right-click, or Return
        std::function<void()> onKeyStep;     // a key moved the value
        std::function<void (bool begin)> onGesture;

        static constexpr double fineDragShare = 0.1;

    private:
        void showOutline (bool);

        bool pointerOver = false, dragged = false, outlineShown = false;
        float outlineMargin = 0.0f;
        juce::Point<float> lastDragPosition, fineDragPosition;
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundDial)
    };

    /** The small text entry a right-click on the dial opens over the value tag: takes 0 to 100,
        refuses anything else and leaves the value as it was. */
    class ValueEntry : public juce::TextEditor
    {
    public:
        ValueEntry();
        /** Marks the text as refused (it stays, selected, to be mended) or clears the mark. */
        void setRefused (bool);
        bool isRefused() const noexcept { return refused; }

    private:
        bool refused = false;
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueEntry)
    };

    /** A typed Squeeze value: a plain decimal number 0 to 100 (a comma may stand for the point). */
    static std::optional<float> parseTypedValue (const juce::String&);

    /** Opens the typed entry over the value tag (scene mode), or closes it; asked to take its
        value, it refuses anything but a good one and stays open. */
    void openValueEntry();
    void closeValueEntry (bool takeValue);
    ValueEntry* valueEntry() const noexcept { return entryField.get(); }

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

    /** Repaints a design area (widened, within the content). sceneChanged is false for the plumes
        and the haze, drawn over the cached scene; frameChanged is false for the plumes too, whose
        frame pixels are found where they are drawn. */
    void repaintDesign (juce::Rectangle<float> area, bool sceneChanged = true, bool frameChanged = true);

private:
    juce::Rectangle<float> entry (const juce::String& name) const;
    juce::Point<float> point (const juce::String& name) const;

    // Scene set-up and state (squeeze and meters).
    void setUpScene();
    void setUpDial();
    juce::Rectangle<float> knobBodyDisc() const;
    ValueTag::Use dialUse() const;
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
    juce::Rectangle<float> dialDisc; // design pixels: the knob body's own disc, the dial's hit area
    std::unique_ptr<ValueEntry> entryField;
    bool entryFromKeys = false; // opened with Return, so the dial's outline comes back with the focus
    juce::TooltipWindow tooltips { this, 900 };
    // The squeeze-driven state and the animations, from `clock` to `hazeTick`.
    SceneModel scene;
    double lastTickMs = 0.0;
    // The pixel kernels of the widest lanes this processor runs, chosen once.
    const pixels::PixelKernels& pixels;
    // The cached scene and the frame; it reads the scene's state.
    SceneCompositor compositor;
    Timed ticker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessockEditor)
};

} // namespace tessock::editor
