// The scene as a plain model: a tick takes the processor's meters and the Squeeze setting, moves
// the squeeze-driven state and the free-running animations on, and says which design rectangles
// changed. Nothing here is a component; drawing reads the state it leaves.
#pragma once

#include "editor/model/SceneLayout.h"
#include "editor/model/SceneState.h"

#include <atomic>
#include <vector>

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

    /** The Squeeze parameter as a tick reads it. */
    struct Setting
    {
        float raw = 0.0f;        // 0..100
        float normalised = 0.0f; // 0..1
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

    /** One scene tick of dt seconds (0.001..0.1); the changes hold until the next tick. */
    const std::vector<Change>& tick (float dt, const Meters&, Setting);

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

    // Geometry of the animations, in design pixels.
    juce::Point<float> tipOffset (int level) const;
    juce::AffineTransform plumeTransform (int index, double time) const;
    juce::Rectangle<float> plumeBounds (double time) const;
    static juce::Point<float> hazeOffset (double time);
    static float hazeAlpha (double time);
    juce::Rectangle<float> ashClip() const;
    juce::AffineTransform screwTransform (int index, float progress) const;
    juce::Rectangle<float> screwBounds (float progress) const;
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
    void tickHaze (float dt, bool active, float squeeze);
    void tickAsh (float dt, bool dropWanted);
    void tickScrews (float dt);
    void tickMoth (float dt, bool active);

    juce::Rectangle<float> entry (const juce::String& name) const { return entries.entry (name); }
    juce::Point<float> point (const juce::String& name) const { return entries.point (name); }

    SceneLayout entries;
    std::vector<Change> changes;
};
