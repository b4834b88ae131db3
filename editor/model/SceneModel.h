// The scene as a plain model: a tick takes the processor's meters and the Squeeze setting, moves
// the squeeze-driven state and the free-running animations on, and says which design rectangles
// changed. Nothing here is a component; drawing reads the state it leaves.
#pragma once

#include "editor/model/SceneLayout.h"
#include "editor/model/SceneState.h"
#include "editor/model/ValueTag.h"

#include <atomic>
#include <vector>

namespace tessock::editor
{
class SceneModel : private SceneState
{
public:
    /** The processor's published meters: the peaks are taken by exchanging them with 0. */
    struct Meters
    {
        const std::atomic<int>& blockCounter;
        std::atomic<float>& peakReductionDb;
        std::atomic<float>& peakInput;
        std::atomic<float>& peakOutput;
    };

    /** The Squeeze parameter as a tick reads it, with the make-up the processor gives at it to a
        typical part (the haze follows it) and the same at full squeeze. */
    struct Setting
    {
        float raw = 0.0f;        // 0..100
        float normalised = 0.0f; // 0..1
        float makeUpDb = 0.0f, fullMakeUpDb = 1.0f;
    };

    /** A design rectangle a tick changed: repainted in the window unless `window` is false, and
        stale in the cached scene (`scene`) and in the composed frame (`frame`) where set. The
        plumes and the haze lie over the cached scene; the plumes' frame pixels are found where
        they are drawn. */
    struct Change
    {
        juce::Rectangle<float> area;
        bool window = true, scene = true, frame = true;
    };

    explicit SceneModel (const zell::ArtLayout&);

    /** The scene set-up at opening: the levels, screws and knob from the setting, without a
        dissolve, and the four scene images. */
    void setUp (Setting);

    /** The block counter as the processor holds it at opening. */
    void startCountingFrom (int blockCount) noexcept { lastBlockCount = blockCount; }

    /** Lets go of the four scene images (the editor does so before its attachment goes). */
    void releaseImages();

    /** One scene tick of dt seconds (0.001..0.1), with what is being done with the dial; the
        changes hold until the next tick. */
    const std::vector<Change>& tick (float dt, const Meters&, Setting, ValueTag::Use dialUse = {});

    /** The value tag by the knob, and a request to show it for a moment (a key step, a typed value). */
    const ValueTag& valueTag() const noexcept { return tag; }
    void showValueBriefly() noexcept { tag.showBriefly(); }

    /** The plain face's intake: the gain reduction to hold, 0 once more than 5 ticks have passed
        without a new block (the counter kept with the scene's). */
    float plainIntake (const Meters&);

    const SceneState& state() const noexcept { return *this; }
    const SceneLayout& layout() const noexcept { return entries; }

    /** The light's level for the shown gain reduction. */
    float lightLevel() const noexcept;

    static int quantiseLevel (float value, int previousLevel);
    static float approach (float current, float target, float dt, float tau);
    static float smoothstep (float t);

    void buildSceneImages();
    void updateDissolveMask (float progress);
    void updatePuffMask (float amount);
    /** Builds the cheek field for a level's cheeks; false when it already holds them. */
    bool buildCheekField (int level);
    /** A level's own cheek entry ("L" or "R"), or the common one where the level has none. */
    juce::Rectangle<float> cheekEntry (const char* side, int level) const;
    /** The level whose face the cheeks (and the puff) follow: the old one until a dissolve is
        half way, when the cigarettes swap too. */
    int faceLevel() const noexcept { return boxFade < 0.5f ? previousLevel : shownLevel; }

    // Geometry of the animations, in design pixels.
    juce::Point<float> tipOffset (int level) const;
    juce::AffineTransform plumeTransform (int index, double time) const;
    juce::Rectangle<float> plumeBounds (double time) const;
    static juce::Point<float> hazeOffset (double time);
    static float hazeAlpha (double time);
    juce::Rectangle<float> ashClip() const;
    juce::AffineTransform screwTransform (int index, float progress) const;
    juce::Rectangle<float> screwBounds (float progress) const;
    /** Where the screws are drawn as last shown: empty while they are part of the box picture. */
    juce::Rectangle<float> drawnScrewBounds() const;
    int screwCount() const;

private:
    void changed (juce::Rectangle<float> area, bool scene = true, bool frame = true);
    void staleInScene (juce::Rectangle<float> area);
    bool takeMeters (const Meters&, float dt, float& target);
    void tickKnob (Setting);
    void tickBox (float dt, float squeeze);
    void tickPuff (float dt, bool active);
    void tickEyes (bool active);
    void tickLamp();
    void tickNeedle (float dt, bool active);
    void tickPlume (float dt, bool active, float squeeze);
    void tickHaze (float dt, bool active, Setting);
    void tickAsh (float dt, bool dropWanted);
    void tickScrews (float dt);
    void tickMoth (float dt, bool active);

    juce::Rectangle<float> entry (const juce::String& name) const { return entries.entry (name); }
    juce::Point<float> point (const juce::String& name) const { return entries.point (name); }

    SceneLayout entries;
    std::vector<Change> changes;
    ValueTag tag;
};

} // namespace tessock::editor
