// The scene tick and the state the meters and the Squeeze setting drive: activity, shown gain
// reduction, knob, box level and dissolve, puff, blinks, lamp and needle.
#include "editor/model/SceneModel.h"

#include "audio/SqueezeParameterInfo.h"

#include <cmath>

namespace tessock::editor
{
namespace
{
// The shown reduction sinks 10 dB per 0.1 ln 10 seconds (a fixed rate, not a decay).
const float reductionFallRate = (float) (10.0 / (0.1 * std::log (10.0)));

float peakToDb (float peak)
{
    return peak > 0.0f ? juce::jmax (20.0f * std::log10 (peak), -100.0f) : -100.0f;
}
} // namespace

SceneModel::SceneModel (const zell::ArtLayout& documents) : entries (documents)
{
    changes.reserve (16);
    tag.place (entry ("knobBody"));
}

void SceneModel::setUp (Setting setting)
{
    // The nearest level stands in for the previous one, so the margin in quantiseLevel does not
    // hold the opening level back: 31 opens at level 2, where a start from 0 would stop at 1.
    const int start = juce::jlimit (0, 5, (int) std::nearbyint (setting.raw / 20.0f));
    levelTarget = shownLevel = previousLevel = quantiseLevel (setting.raw, start);
    screwFall = shownScrewFall = shownLevel == 5 ? 1.0f : 0.0f;
    screwsDrawn = shownLevel == 5;
    knobAngle = (2.0f * setting.normalised - 1.0f) * SqueezeParameterInfo::halfSweepDegrees;
    buildSceneImages();
}

// Keeps a margin of 1.5 on both sides of each threshold, so a value hovering there does not flip
// the box to and fro. tickBox passes its last answer back in as the previous level.
int SceneModel::quantiseLevel (float v, int previous)
{
    int raw = 0;
    for (float threshold : { 10.0f, 30.0f, 50.0f, 70.0f, 90.0f })
    {
        // Written as a negation so that NaN stops the count at 0.
        if (! (v >= threshold))
            break;
        ++raw;
    }

    // Rising from 1 to 2 takes 31.5: at 31 the count says 2, but 31 is below 20 * 1 + 10 + 1.5, so
    // level 1 stays. A longer jump ends at most one level short.
    if (raw > previous)
        return v < 20.0f * (float) (raw - 1) + 10.0f + 1.5f ? juce::jmax (previous, raw - 1) : raw;
    // Falling from 2 to 1 takes 28.5 or less; 29 still holds 2.
    if (raw < previous)
        return v > 20.0f * (float) raw + 10.0f - 1.5f ? juce::jmin (previous, raw + 1) : raw;
    return raw;
}

// Closes the same share of the gap per second at any tick rate, about 63 percent when dt equals
// tau. The snap within 0.001 lets the value land exactly on its target; tau must be above zero.
float SceneModel::approach (float current, float target, float dt, float tau)
{
    const float next = current + (1.0f - std::exp (-dt / tau)) * (target - current);
    return std::abs (next - target) <= 0.001f ? target : next;
}

float SceneModel::smoothstep (float t)
{
    t = juce::jlimit (0.0f, 1.0f, t);
    return t * t * (3.0f - 2.0f * t);
}

float SceneModel::lightLevel() const noexcept
{
    // 6 dB gives about 0.63 and 12 dB about 0.86. tickLamp repeats this curve, so the two have to
    // change together.
    return juce::jlimit (0.0f, 1.0f, 1.0f - std::exp (-juce::jmax (shownReductionDb, 0.0f) / 6.0f));
}

void SceneModel::changed (juce::Rectangle<float> area, bool scene, bool frame)
{
    changes.push_back ({ area, true, scene, frame });
}

void SceneModel::staleInScene (juce::Rectangle<float> area)
{
    changes.push_back ({ area, false, true, false });
}

// The order counts: takeMeters settles the activity and the target, and tickBox moves shownLevel
// and boxFade on before the ash, eyes and screws read them.
const std::vector<SceneModel::Change>& SceneModel::tick (float dt, const Meters& meters, Setting setting,
                                                         ValueTag::Use dialUse)
{
    changes.clear();
    clock += dt;

    float target = 0.0f;
    const bool active = takeMeters (meters, dt, target);

    const float reductionBefore = shownReductionDb;
    // Rises at once but sinks by about 43.4 dB a second: with dt 0.02 and a target of 0, 12 dB
    // becomes about 11.13.
    shownReductionDb = juce::jmax (shownReductionDb - reductionFallRate * dt, target);
    if (shownReductionDb < 0.05f)
        shownReductionDb = 0.0f;

    // Ash needs a sudden squeeze: 8 to 12 dB within one tick qualifies, 12 to 14 does not.
    const bool dropWanted = active && shownReductionDb >= 10.0f && shownReductionDb > reductionBefore + 3.0f
                            && clock - lastAshDrop > 2.5;

    tickKnob (setting);
    tickBox (dt, setting.raw);
    tickPlume (dt, active, setting.raw);
    tickPuff (dt, active);
    tickHaze (dt, active, setting);
    tickAsh (dt, dropWanted);
    tickEyes (active);
    tickLamp();
    tickScrews (dt);
    tickMoth (dt, active);
    tickNeedle (dt, active);
    // The tag is drawn over the composed scene: only the window changes where it is.
    if (tag.tick (dt, setting.raw, dialUse))
        changed (tag.area(), false, false);
    return changes;
}

bool SceneModel::takeMeters (const Meters& meters, float dt, float& target)
{
    // Stale, running quiet or active.
    const int count = meters.blockCounter.load();
    bool stale = false;
    if (count != lastBlockCount)
    {
        // The peaks are taken when the block counter has moved; between blocks the last readings
        // hold for up to 10 ticks.
        staleTicks = 0;
        meterReductionDb = meters.peakReductionDb.exchange (0.0f);
        meterInputDb = peakToDb (meters.peakInput.exchange (0.0f));
        meterOutputDb = peakToDb (meters.peakOutput.exchange (0.0f));
    }
    else
    {
        // Capped so that a long stop cannot overflow the count.
        staleTicks = juce::jmin (staleTicks + 1, 1000);
        if (staleTicks > 10)
        {
            meterReductionDb = 0.0f;
            meterInputDb = meterOutputDb = -100.0f;
            stale = true;
        }
    }
    lastBlockCount = count;
    if (stale)
        return false;

    if (meterInputDb > -60.0f)
        lastLoudTime = clock;

    // Input at or below -60 dB still counts as active for half a second, which bridges short gaps
    // in the playing.
    const bool active = staleTicks <= 10 && clock - lastLoudTime <= 0.5;
    if (active)
    {
        target = meterReductionDb;
        // Stands still in silence, and with it the waits for the next blink and the next moth
        // move.
        activeClock += dt;
    }
    return active;
}

float SceneModel::plainIntake (const Meters& meters)
{
    const int count = meters.blockCounter.load();
    // Counter and stale count are shared with takeMeters, and both empty the same reduction peak:
    // what one has read is gone for the other.
    staleTicks = count != lastBlockCount ? 0 : juce::jmin (staleTicks + 1, 1000);
    lastBlockCount = count;
    return staleTicks > 5 ? 0.0f : meters.peakReductionDb.exchange (0.0f);
}

void SceneModel::tickKnob (Setting setting)
{
    const float angle = (2.0f * setting.normalised - 1.0f) * SqueezeParameterInfo::halfSweepDegrees;
    if (angle != knobAngle)
    {
        knobAngle = angle;
        changed (entry ("knob").expanded (2.0f));
    }
}

void SceneModel::tickBox (float dt, float squeeze)
{
    levelTarget = quantiseLevel (squeeze, levelTarget);
    bool fadeStep = false;
    // Leaving level 5 waits for the screws to be back in their holes, so no hole shows empty.
    const bool screwsOut = shownLevel == 5 && screwFall > 0.0f;
    if (boxFade >= 1.0f && levelTarget != shownLevel && ! screwsOut)
    {
        previousLevel = shownLevel;
        shownLevel = levelTarget;
        // The dissolve takes 0.3 s, its first step in this same tick. Meanwhile a moving setting
        // changes levelTarget alone, so the next dissolve goes straight to the latest level.
        boxFade = 0.0f;
        fadeStep = true;
    }
    else if (boxFade < 1.0f)
    {
        fadeStep = true;
    }
    if (fadeStep)
    {
        boxFade = juce::jmin (boxFade + dt / 0.3f, 1.0f);
        updateDissolveMask (boxFade);
        // Half way through, with the cigarettes, the puff moves to the new face's cheeks (the
        // box's change covers it).
        if (buildCheekField (faceLevel()) && shownPuff > 0.0f)
            updatePuffMask (shownPuff);
        changed (entry ("box"));
    }
}

void SceneModel::tickPuff (float dt, bool active)
{
    float puffTarget = 0.0f, puffTau = 0.6f;
    if (active)
    {
        puffDrive = approach (puffDrive, shownReductionDb, dt, 0.5f);
        // A drive of 3 dB aims at 0.2; from 6 dB up the puff stays at its ceiling of 0.4.
        puffTarget = 0.4f * juce::jlimit (0.0f, 1.0f, puffDrive / 6.0f);
        puffTau = puffTarget > puff ? 1.5f : 2.5f;
    }
    else
    {
        puffDrive = 0.0f;
    }
    puff = approach (puff, puffTarget, dt, puffTau);
    if (puff < 0.004f && puffTarget <= puff) // a slow rise from 0 must not be cut off
        puff = 0.0f;
    if (std::abs (puff - shownPuff) >= 0.004f || (puff == 0.0f && shownPuff != 0.0f))
    {
        // The window repaints the box; the cached scene changes only where the puff was or is.
        const juce::Rectangle<float> before[] = { puffAreas[0], puffAreas[1] };
        // Old areas and visibility are noted before updatePuffMask runs, so the place the puff
        // leaves is marked stale too.
        const bool wasShown = shownPuff > 0.0f;
        shownPuff = puff;
        if (shownPuff > 0.0f)
            updatePuffMask (puff);
        changed (entry ("box"), false);
        for (int i = 0; i < 2; ++i)
        {
            if (wasShown)
                staleInScene (before[i]);
            if (shownPuff > 0.0f)
                staleInScene (puffAreas[i]);
        }
    }
}

void SceneModel::tickEyes (bool active)
{
    bool closed = false;
    if (active && shownLevel != 0 && boxFade >= 1.0f)
    {
        if (activeClock >= nextBlinkTime)
        {
            // The blink ends on the running clock, while the next one is due after 2.5 to 6.5
            // seconds of active time.
            blinkUntil = clock + (double) 0.13f;
            nextBlinkTime = activeClock + 2.5 + 4.0 * (double) random.nextFloat();
        }
        closed = blinkUntil > clock;
    }
    if (closed != eyesClosed)
    {
        eyesClosed = closed;
        const juce::String n (20 * shownLevel);
        changed (entry ("eyeL" + n).getUnion (entry ("eyeR" + n)).getUnion (entry ("lidL" + n)).getUnion (entry ("lidR" + n)));
    }
}

void SceneModel::tickLamp()
{
    float lit = 1.0f - std::exp (-juce::jmax (shownReductionDb, 0.0f) / 6.0f);
    float scale = 1.0f;
    if (lit < 0.004f)
        lit = 0.0f;
    else
        scale = 0.9f + 0.1f * lit + 0.05f * lit * std::sin (5.0f * juce::MathConstants<float>::pi * (float) clock);
    lampLit = lit;
    lampScale = scale;
    // Small steps are skipped, but the last one to dark is let through, or a faint glow would stay
    // on screen.
    if (std::abs (lit - shownLampLit) > 0.003f || std::abs (scale - shownLampScale) > 0.002f
        || (lit == 0.0f && shownLampLit != 0.0f))
    {
        // The largest of the old, new and natural sizes, so shrinking rays are cleared out to
        // their former tips.
        const float k = juce::jmax (1.0f, shownLampScale, scale);
        const auto centre = point ("lampCentre");
        const auto rays = entry ("lampRays").transformedBy (juce::AffineTransform::scale (k, k, centre.x, centre.y));
        shownLampLit = lit;
        shownLampScale = scale;
        changed (rays.getUnion (entry ("lampLit")).expanded (1.0f));
    }
}

void SceneModel::tickNeedle (float dt, bool active)
{
    // Output from -40 to 0 dB spans 0 to 95: -20 dB aims at 47.5. The needle rises much faster
    // than it falls back.
    const float needleTarget = active ? 95.0f * juce::jlimit (0.0f, 1.0f, (meterOutputDb + 40.0f) / 40.0f) : 0.0f;
    needle = approach (needle, needleTarget, dt, needleTarget > needle ? 0.06f : 0.35f);
    if (needle < 0.05f && needleTarget == 0.0f)
        needle = 0.0f;
    if (std::abs (needle - shownNeedle) > 0.2f || (needle == 0.0f && shownNeedle != 0.0f))
    {
        shownNeedle = needle;
        changed (entry ("meterFace"));
    }
}

} // namespace tessock::editor
