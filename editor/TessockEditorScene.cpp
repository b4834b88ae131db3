// TessockEditor's scene tick and the state the meters and the Squeeze setting drive: activity,
// shown gain reduction, box level and dissolve, puff, blinks, lamp, needle and the light's text.
#include "editor/TessockEditor.h"

#include <cmath>

namespace
{
// The shown reduction sinks 10 dB per 0.1 ln 10 seconds (a fixed rate, not a decay).
const float reductionFallRate = (float) (10.0 / (0.1 * std::log (10.0)));

// Gives decibels with a floor of -100. A peak of 1.0 gives 0 dB and 0.5 about -6; zero, negative
// and NaN peaks fail the test and take the floor, so the logarithm never sees them.
float peakToDb (float peak)
{
    return peak > 0.0f ? juce::jmax (20.0f * std::log10 (peak), -100.0f) : -100.0f;
}
} // namespace

// Maps a value on a 0 to 100 scale to a level from 0 to 5, with a dead band of 1.5 either side of
// a threshold so a value resting there does not flip back and forth. From level 1, 31 stays at 1
// and 31.5 moves to 2; from level 2, 29 stays at 2 and 28.5 drops to 1.
int TessockEditor::quantiseLevel (float v, int previous)
{
    int raw = 0;
    for (float threshold : { 10.0f, 30.0f, 50.0f, 70.0f, 90.0f })
    {
        // Written as a negation so that NaN also ends the loop, leaving level 0.
        if (! (v >= threshold))
            break;
        ++raw;
    }

    // Just the last threshold crossed has the dead band, so a long jump is not held at the old
    // level: from 0, a value of 71 gives raw 4 and lands on 3.
    if (raw > previous)
        return v < 20.0f * (float) (raw - 1) + 10.0f + 1.5f ? juce::jmax (previous, raw - 1) : raw;
    if (raw < previous)
        return v > 20.0f * (float) raw + 10.0f - 1.5f ? juce::jmin (previous, raw + 1) : raw;
    return raw;
}

// Covers the share 1 - exp(-dt / tau) of the remaining distance, so the speed does not depend on
// the tick length. Within 0.001 it lands on the target exactly, which lets callers compare with 0.
// tau must be above zero.
float TessockEditor::approach (float current, float target, float dt, float tau)
{
    const float next = current + (1.0f - std::exp (-dt / tau)) * (target - current);
    return std::abs (next - target) <= 0.001f ? target : next;
}

float TessockEditor::smoothstep (float t)
{
    t = juce::jlimit (0.0f, 1.0f, t);
    return t * t * (3.0f - 2.0f * t);
}

void TessockEditor::tickScene (float dt)
{
    clock += dt;

    // Meter intake: stale, running quiet or active.
    bool active = false;
    float target = 0.0f;
    const int count = processor.blockCounter.load();
    bool stale = false;

    if (count != lastBlockCount)
    {
        staleTicks = 0;
        // Each exchange reads and clears in one step, so a peak stored in between is not lost and
        // the next reading starts from zero.
        meterReductionDb = processor.peakReductionDb.exchange (0.0f);
        meterInputDb = peakToDb (processor.peakInput.exchange (0.0f));
        meterOutputDb = peakToDb (processor.peakOutput.exchange (0.0f));
    }
    else
    {
        // For ten ticks without a new block the last readings are held; the eleventh drops them to
        // silence. The cap keeps the count from overflowing while nothing plays.
        staleTicks = juce::jmin (staleTicks + 1, 1000);
        if (staleTicks > 10)
        {
            meterReductionDb = 0.0f;
            meterInputDb = meterOutputDb = -100.0f;
            stale = true;
        }
    }
    lastBlockCount = count;

    if (! stale)
    {
        if (meterInputDb > -60.0f)
            lastLoudTime = clock;

        // Stays active for half a second after the input was last above -60 dB, so short gaps do
        // not stop the scene.
        active = staleTicks <= 10 && clock - lastLoudTime <= 0.5;
        if (active)
        {
            target = meterReductionDb;
            activeClock += dt;
        }
    }

    const float reductionBefore = shownReductionDb;
    // Rises to the target at once but falls at about 43 dB per second, roughly 0.7 dB in a tick of
    // 1/60 second.
    shownReductionDb = juce::jmax (shownReductionDb - reductionFallRate * dt, target);
    if (shownReductionDb < 0.05f)
        shownReductionDb = 0.0f;

    glow.setLevel (juce::jlimit (0.0f, 1.0f, 1.0f - std::exp (-juce::jmax (shownReductionDb, 0.0f) / 6.0f)));
    announceLight (shownReductionDb);

    const bool dropWanted = active && shownReductionDb >= 10.0f && shownReductionDb > reductionBefore + 3.0f
                            && clock - lastAshDrop > 2.5;

    // Knob.
    const float angle = (2.0f * normalisedSqueeze() - 1.0f) * 135.0f;
    // An exact comparison is enough, as an unchanged setting yields the same angle; the range is
    // -135 to 135.
    if (angle != knobAngle)
    {
        knobAngle = angle;
        repaintDesign (entry ("knob").expanded (2.0f));
    }

    // Box level and dissolve.
    const float v = rawSqueeze();
    levelTarget = quantiseLevel (v, levelTarget);
    bool fadeStep = false;
    // A new dissolve waits for the running one to end, while levelTarget keeps following the
    // setting; levels passed in the meantime are skipped.
    if (boxFade >= 1.0f && levelTarget != shownLevel)
    {
        previousLevel = shownLevel;
        shownLevel = levelTarget;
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
        // Half way through, with the cigarettes, the puff moves to the new face's cheeks (the box's
        // repaint covers it).
        if (buildCheekField (faceLevel()) && shownPuff > 0.0f)
            updatePuffMask (shownPuff);
        repaintDesign (entry ("box"));
    }

    tickPlume (dt, active, v);

    // Puff.
    float puffTarget = 0.0f, puffTau = 0.6f;
    if (active)
    {
        // The puff follows a smoothed reduction, reaching its limit of 0.4 at 6 dB: a drive of 3
        // dB aims for 0.2. It swells faster than it sinks.
        puffDrive = approach (puffDrive, shownReductionDb, dt, 0.5f);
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
    // Small steps are saved up until they show; the second test makes sure the final step to zero
    // is painted.
    if (std::abs (puff - shownPuff) >= 0.004f || (puff == 0.0f && shownPuff != 0.0f))
    {
        // The window repaints the box; the cached scene changes only where the puff was or is.
        const juce::Rectangle<float> before[] = { puffAreas[0], puffAreas[1] };
        // Read before shownPuff changes: the old areas need redrawing to erase the puff, the new
        // ones to draw it.
        const bool wasShown = shownPuff > 0.0f;
        shownPuff = puff;
        if (shownPuff > 0.0f)
            updatePuffMask (puff);
        repaintDesign (entry ("box"), false);
        for (int i = 0; i < 2; ++i)
        {
            if (wasShown)
                markSceneStale (before[i]);
            if (shownPuff > 0.0f)
                markSceneStale (puffAreas[i]);
        }
    }

    tickHaze (dt, active, v);
    tickAsh (dt, dropWanted);

    // Eyes.
    bool closed = false;
    if (active && shownLevel != 0 && boxFade >= 1.0f)
    {
        // Blinks are scheduled on activeClock, which stands still in silence, but last 0.13
        // seconds of the running clock. The next follows 2.5 to 6.5 active seconds later.
        if (activeClock >= nextBlinkTime)
        {
            blinkUntil = clock + (double) 0.13f;
            nextBlinkTime = activeClock + 2.5 + 4.0 * (double) random.nextFloat();
        }
        closed = blinkUntil > clock;
    }
    if (closed != eyesClosed)
    {
        eyesClosed = closed;
        // The layout names carry the level times 20, so level 3 uses "eyeL60".
        const juce::String n (20 * shownLevel);
        repaintDesign (entry ("eyeL" + n).getUnion (entry ("eyeR" + n))
                           .getUnion (entry ("lidL" + n))
                           .getUnion (entry ("lidR" + n)));
    }

    // Lamp and rays.
    float lit = 1.0f - std::exp (-juce::jmax (shownReductionDb, 0.0f) / 6.0f);
    float scale = 1.0f;
    if (lit < 0.004f)
        lit = 0.0f;
    else
        scale = 0.9f + 0.1f * lit + 0.05f * lit * std::sin (5.0f * juce::MathConstants<float>::pi * (float) clock);
    lampLit = lit;
    lampScale = scale;
    if (std::abs (lit - shownLampLit) > 0.003f || std::abs (scale - shownLampScale) > 0.002f
        || (lit == 0.0f && shownLampLit != 0.0f))
    {
        // The largest of the old and new scales covers both the rays on screen and those to come,
        // so shrinking rays leave no edge behind.
        const float k = juce::jmax (1.0f, shownLampScale, scale);
        const auto centre = point ("lampCentre");
        const auto rays = entry ("lampRays").transformedBy (juce::AffineTransform::scale (k, k, centre.x, centre.y));
        shownLampLit = lit;
        shownLampScale = scale;
        repaintDesign (rays.getUnion (entry ("lampLit")).expanded (1.0f));
    }

    tickScrews (dt);
    tickMoth (dt, active);

    // Needle.
    const float needleTarget = active ? 95.0f * juce::jlimit (0.0f, 1.0f, (meterOutputDb + 40.0f) / 40.0f) : 0.0f;
    // Output from -40 to 0 dB spans 0 to 95, so -20 dB aims for 47.5. The needle rises quickly and
    // falls slowly.
    needle = approach (needle, needleTarget, dt, needleTarget > needle ? 0.06f : 0.35f);
    if (needle < 0.05f && needleTarget == 0.0f)
        needle = 0.0f;
    if (std::abs (needle - shownNeedle) > 0.2f || (needle == 0.0f && shownNeedle != 0.0f))
    {
        shownNeedle = needle;
        repaintDesign (entry ("meterFace"));
    }
}

void TessockEditor::announceLight (float db)
{
    // Rounding keeps the help text still while the reduction wavers: 3.6 and 4.4 both read as 4.
    const float r = std::round (db);
    if (r == spokenDb)
        return;

    spokenDb = r;
    glow.setHelpText (r < 0.5f ? juce::String ("Not squeezing.")
                               : "Squeezing about " + juce::String ((int) r) + " decibels.");
}
