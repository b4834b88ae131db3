// The scene's state as the meters, the Squeeze setting and the animations leave it after a tick:
// the editor's members of the squeeze-driven state and the animations, in their declared order
// and with their initial values. Paint reads the shown values, the masks and the moth pose.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessock::editor
{
struct SceneState
{
    double clock = 0.0;
    double activeClock = 0.0;
    double lastLoudTime = -100.0;
    int lastBlockCount = 0;
    int staleTicks = 1000;
    float meterReductionDb = 0.0f, meterInputDb = -100.0f, meterOutputDb = -100.0f;
    float shownReductionDb = 0.0f;
    float knobAngle = 0.0f;
    int levelTarget = 2, shownLevel = 2, previousLevel = 2;
    float boxFade = 1.0f;
    juce::Image dissolveNoise, dissolveMask;
    float puff = 0.0f, shownPuff = 0.0f;
    juce::Image cheekField, puffMask;
    float puffDrive = 0.0f;
    float plume = 0.0f, shownPlume = 0.0f;
    double plumeClock = 0.0, shownPlumeClock = 0.0;
    bool plumeTick = false;
    float haze = 0.0f, shownHaze = 0.0f;
    double hazeClock = 0.0, shownHazeClock = 0.0;
    float lampLit = 0.0f, shownLampLit = 0.0f;
    float lampScale = 1.0f, shownLampScale = 1.0f;
    float needle = 0.0f, shownNeedle = 0.0f;
    double lastAshDrop = -100.0;
    float ashFall = 1.0f, shownAshFall = 1.0f;
    float shownAshHeap = 0.0f;
    double ashLanded = -100.0;
    int ashLevel = 2;
    float screwFall = 0.0f, shownScrewFall = 0.0f;
    // The loose screws are drawn (at shownScrewFall) whenever the level 5 box, which has holes
    // where they sit, shows at all; otherwise they are part of the box picture.
    bool screwsDrawn = false;
    int mothMove = 0;
    float mothMoveTime = 0.0f, mothMoveLength = 1.0f;
    double nextMothTime = 10.0;
    float mothWingAngle = 0.0f, mothLegAngle = 0.0f, mothShift = 0.0f;
    double nextBlinkTime = 3.0;
    double blinkUntil = -1.0;
    bool eyesClosed = false;
    // Seeded so the blinks and moth moves follow the same sequence every time an editor opens.
    juce::Random random { 0x54657373 };
    bool hazeTick = false;

    // Beside those: where the puff mask shows, worked out with it, and a count of each mask's
    // changes, so the cached device masks know when to follow.
    juce::Rectangle<float> puffAreas[2];        // design pixels round each cheek's puff as last computed
    juce::Rectangle<int> puffCells;             // the puff mask's cells outside which it is clear
    juce::Rectangle<float> cheekFieldCheeks[2]; // the cheeks the cheek field was built for
    int dissolveMaskVersion = 0, puffMaskVersion = 0;
};

} // namespace tessock::editor
