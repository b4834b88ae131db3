// The scene's free-running animations: plumes, haze, ash, screws and the moth, their tick steps
// and their geometry.
#include "editor/model/SceneModel.h"

#include <cmath>

namespace tessock::editor
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr float degrees = juce::MathConstants<float>::pi / 180.0f;

// An empty rectangle counts as nothing, so a default one can start a running union; the result is
// empty when both are.
juce::Rectangle<float> unite (juce::Rectangle<float> a, juce::Rectangle<float> b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a.getUnion (b);
}

// Seconds each move lasts, indexed by mothMove - 1, since a mothMove of 0 means the moth is at
// rest.
constexpr float mothMoveLengths[] = { 1.2f, 0.6f, 0.9f, 1.0f };
} // namespace

// How far the level's cigarette tip lies from the drawn one; level 3 reads the entry "tip60".
juce::Point<float> SceneModel::tipOffset (int level) const
{
    return point ("tip" + juce::String (20 * level)) - point ("tipDrawn");
}

//==============================================================================
juce::AffineTransform SceneModel::plumeTransform (int index, double time) const
{
    // The two plumes run half a cycle apart over 6 seconds: at time 7.5 index 0 is at phase 0.25
    // and index 1 at 0.75, so they do not restart together.
    const double cycle = index * 0.5 + time / 6.0;
    const float phase = (float) (cycle - std::floor (cycle));
    const float s = 0.55f * (1.0f + 0.3f * phase);
    const float angle = (4.0f * (float) std::sin (twoPi * time / 9.0) - 40.0f) * degrees;
    // The plume drifts up to 26 pixels along its own angle, which sways between -44 and -36
    // degrees; negative points upwards here, as y grows downwards.
    const float d = 26.0f * phase;
    const auto root = point ("plumeRoot");
    const auto tip = point ("tipDrawn");
    const auto o = tipOffset (shownLevel);
    // The root goes to the origin first, so that scaling and turning pivot on it; the last step
    // sets it on the tip of the shown level.
    return juce::AffineTransform::translation (-root.x, -root.y)
        .scaled (s)
        .rotated (angle)
        .translated (tip.x + o.x + std::cos (angle) * d, tip.y + o.y + std::sin (angle) * d);
}

juce::Rectangle<float> SceneModel::plumeBounds (double time) const
{
    const auto picture = entry ("plume");
    return picture.transformedBy (plumeTransform (0, time))
        .getUnion (picture.transformedBy (plumeTransform (1, time)))
        .expanded (2.0f);
}

void SceneModel::tickPlume (float dt, bool active, float squeeze)
{
    // Runs from 0.35 to 0.8 with the setting; 50 gives 0.575.
    const float target = active ? 0.35f + 0.45f * squeeze / 100.0f : 0.0f;
    plume = approach (plume, target, dt, active ? 2.0f : 0.5f);
    if (plume < 0.004f && target <= plume) // a slow rise from 0 must not be cut off
        plume = 0.0f;
    if (plume > 0.0f)
        plumeClock += dt;

    plumeTick = ! plumeTick;

    // A visible plume is redrawn every other tick, but its disappearance does not wait for its
    // turn.
    if ((plume > 0.0f && plumeTick) || (plume == 0.0f && shownPlume > 0.0f))
    {
        const auto before = shownPlume > 0.0f ? plumeBounds (shownPlumeClock) : juce::Rectangle<float>();
        shownPlume = plume;
        shownPlumeClock = plumeClock;
        const auto after = shownPlume > 0.0f ? plumeBounds (shownPlumeClock) : juce::Rectangle<float>();
        changed (unite (before, after), false, false);
    }
}

//==============================================================================
juce::Point<float> SceneModel::hazeOffset (double time)
{
    // The sway reaches 7 pixels across and 2.45 down, within the 8 pixel margin tickHaze marks; a
    // wider sway needs a wider margin. The unequal periods keep the path from repeating soon.
    return { (float) (7.0 * std::sin (twoPi * time / 13.0)), (float) (2.45 * std::sin (twoPi * time / 10.01 + 1.3)) };
}

float SceneModel::hazeAlpha (double time)
{
    return (float) (1.0 - (1.0 - std::cos (twoPi * time / 7.0)) * 0.125);
}

void SceneModel::tickHaze (float dt, bool active, Setting setting)
{
    const float m = setting.makeUpDb;
    const float full = setting.fullMakeUpDb;
    const float d = m - shownReductionDb;
    // Make-up beyond the reduction thickens the haze from 0.3 towards 1; reduction beyond the
    // make-up thins it to nothing over 6 dB. With make-up 6 of 12, no reduction gives 0.55 and 9
    // dB gives 0.15. The full make-up is a divisor and must be above zero.
    float target = d >= 0.0f ? 0.3f + 0.7f * juce::jmin (d / full, 1.0f) : 0.3f * juce::jmax (1.0f + d / 6.0f, 0.0f);

    float tau = 0.6f;
    // The haze clears faster than it gathers.
    if (active)
        tau = target > haze ? 0.45f : 0.1f;
    else
        target = 0.0f;

    haze = approach (haze, target, dt, tau);
    if (haze < 0.004f && target <= haze)
        haze = 0.0f;
    if (haze > 0.0f)
        hazeClock += dt;

    hazeTick = ! hazeTick;

    // Compared with the haze as last drawn, not with the last tick, so slow drift adds up until it
    // is worth a repaint.
    const auto now = hazeOffset (hazeClock);
    const auto shown = hazeOffset (shownHazeClock);
    const float movement = std::abs (now.x - shown.x) + std::abs (now.y - shown.y);
    const float change = std::abs (hazeAlpha (hazeClock) * haze - hazeAlpha (shownHazeClock) * shownHaze);

    if ((hazeTick && haze > 0.0f && (movement >= 0.5f || change >= 0.02f)) || (haze == 0.0f && shownHaze != 0.0f))
    {
        shownHaze = haze;
        shownHazeClock = hazeClock;
        changed (entry ("haze").expanded (8.0f), false);
    }
}

//==============================================================================
juce::Rectangle<float> SceneModel::ashClip() const
{
    // Uses the level kept at the drop, so a box change during the fall does not move the area.
    const auto o = tipOffset (ashLevel);
    const auto fall = entry ("ashFall");
    const auto u = fall.getUnion (fall.translated (o.x, o.y));
    const float top = point ("tip" + juce::String (20 * ashLevel)).y + 1.0f;
    const float bottom = u.getBottom() + 2.0f;
    // Starts one pixel below the tip; should the tip lie under the bottom edge, the height becomes
    // 0 rather than negative.
    return { u.getX() - 4.0f, juce::jmin (bottom, top), juce::jmax (u.getWidth() + 8.0f, 0.0f),
             juce::jmax (bottom - top, 0.0f) };
}

void SceneModel::tickAsh (float dt, bool dropWanted)
{
    // An ashFall of 1 means nothing is falling, so a drop cannot restart one under way.
    if (dropWanted && ashFall >= 1.0f)
    {
        lastAshDrop = clock;
        ashLevel = shownLevel;
        ashFall = 0.0f;
    }

    if (ashFall < 1.0f)
    {
        ashFall = juce::jmin (ashFall + dt / 0.7f, 1.0f);
        // The ash lands at 60 percent of the 0.7 s fall. Setting ashLanded makes it later than
        // lastAshDrop, so this happens once per drop.
        if (ashFall >= 0.6f && lastAshDrop > ashLanded)
            ashLanded = clock;
    }

    if (ashFall != shownAshFall)
    {
        shownAshFall = ashFall;
        changed (ashClip());
    }

    const float since = (float) (clock - ashLanded);
    // The heap grows for 0.12 s, stays for 1.2 s and fades over one more: 1.82 s after landing it
    // is at 0.5. Drops lie more than 2.5 s apart, so it has gone before the next lands.
    const float w = since < 0.12f ? since / 0.12f : (since < 1.32f ? 1.0f : juce::jmax (1.0f - (since - 0.12f - 1.2f), 0.0f));
    if (std::abs (w - shownAshHeap) > 0.01f || (w != shownAshHeap && (w == 0.0f || w == 1.0f)))
    {
        shownAshHeap = w;
        changed (entry ("ashHeap"));
    }
}

//==============================================================================
int SceneModel::screwCount() const
{
    // The count is stored as the entry's x; a missing entry gives no screws.
    return juce::jmax (0, (int) std::nearbyint (entry ("screwCount").getX()));
}

juce::AffineTransform SceneModel::screwTransform (int index, float progress) const
{
    const auto place = entry ("screw" + juce::String (index));
    const auto floor = entry ("screwFloor" + juce::String (index));
    const auto q = place.getCentre();
    const float f = juce::jlimit (0.0f, 1.0f, progress);
    // The first 80 percent is flight, the rest a bounce of up to 3 pixels. At progress 0.4 the
    // screw is half way across but a quarter of the way down, as y goes with the square.
    const float m = juce::jmin (f / 0.8f, 1.0f);
    const float bounce = f >= 0.8f ? 3.0f * std::sin ((f - 0.8f) * juce::MathConstants<float>::pi / 0.2f) : 0.0f;
    const float x = q.x + (floor.getX() - q.x) * m;
    const float y = q.y + (floor.getY() - q.y) * m * m - bounce;
    const float spin = 90.0f * std::sin (juce::MathConstants<float>::pi * m) * (index == 0 ? 1.0f : -1.0f);
    // The floor entry's width holds the angle in degrees at which the screw comes to rest; the
    // spin has died away by then.
    const float angle = (spin + m * floor.getWidth()) * degrees;
    const float s = 1.0f + 0.15f * m;
    return juce::AffineTransform::translation (-q.x, -q.y).scaled (s).rotated (angle).translated (x, y);
}

juce::Rectangle<float> SceneModel::screwBounds (float progress) const
{
    juce::Rectangle<float> area;
    if (progress <= 0.0f)
        return area;

    for (int i = 0; i < screwCount(); ++i)
    {
        const auto floor = entry ("screwFloor" + juce::String (i));
        area = unite (area, entry ("screw" + juce::String (i)).transformedBy (screwTransform (i, progress)).expanded (3.0f));
        area = unite (area, { floor.getX() - 13.0f, floor.getY() - 2.0f, 26.0f, 10.0f });
    }
    return area;
}

void SceneModel::tickScrews (float dt)
{
    // The screws fly only once the level 5 box has fully replaced a box that has them in place,
    // and they are back before that box dissolves away (tickBox waits), so a screw never shows
    // twice; while any dissolve to or from level 5 runs they are drawn in their holes.
    const bool holesShow = shownLevel == 5 || (boxFade < 1.0f && previousLevel == 5);
    // Turning away from level 5 changes levelTarget first, which brings the screws back within
    // 0.18 s; tickBox sees screwFall at 0 a tick later and starts its dissolve.
    const float target = shownLevel == 5 && levelTarget == 5 && boxFade >= 1.0f ? 1.0f : 0.0f;
    const float step = dt / 0.18f;
    screwFall = screwFall < target ? juce::jmin (screwFall + step, target) : juce::jmax (screwFall - step, target);

    if (screwFall != shownScrewFall || holesShow != screwsDrawn)
    {
        // Taken before the shown state is overwritten, since drawnScrewBounds reads exactly that
        // state.
        const auto before = drawnScrewBounds();
        shownScrewFall = screwFall;
        screwsDrawn = holesShow;
        changed (unite (before, drawnScrewBounds()));
    }
}

juce::Rectangle<float> SceneModel::drawnScrewBounds() const
{
    if (! screwsDrawn)
        return {};
    if (shownScrewFall > 0.0f)
        return screwBounds (shownScrewFall);

    juce::Rectangle<float> area;
    for (int i = 0; i < screwCount(); ++i)
        area = unite (area, entry ("screw" + juce::String (i)).expanded (3.0f));
    return area;
}

//==============================================================================
void SceneModel::tickMoth (float dt, bool active)
{
    if (active)
    {
        if (mothMove == 0 && activeClock >= nextMothTime)
        {
            const int k = random.nextInt (4);
            mothMove = k + 1;
            mothMoveTime = 0.0f;
            mothMoveLength = mothMoveLengths[k];
        }
    }
    else
    {
        // Silence breaks a move off without setting a new time. The old one has already passed, so
        // another move starts as soon as activity returns.
        mothMove = 0;
    }

    float wing = 0.0f, leg = 0.0f, shift = 0.0f;
    if (mothMove != 0)
    {
        mothMoveTime += dt;
        const float t = mothMoveTime;
        const float h = t / mothMoveLength;
        constexpr float pi = juce::MathConstants<float>::pi;
        // A swell from 0 to 1 and back over the move, so each one starts and ends in the rest
        // pose.
        const float e = std::sin (pi * h);

        if (h >= 1.0f)
        {
            mothMove = 0;
            // The next move comes 7 to 13 seconds of active time after this one.
            nextMothTime = activeClock + 10.0 + 3.0 * (2.0 * (double) random.nextFloat() - 1.0);
        }
        else if (mothMove == 1)
        {
            leg = 12.0f * e * std::sin (14.0f * pi * t);
        }
        else if (mothMove == 2)
        {
            wing = 4.0f * e * std::sin (32.0f * pi * t);
        }
        else if (mothMove == 3)
        {
            // The absolute sine keeps the wing on one side of rest, about four beats in the 0.9 s,
            // and the power narrows each beat.
            wing = -20.0f * e * std::pow (std::abs (std::sin (4.4f * pi * t)), 1.5f);
        }
        else
        {
            shift = 2.5f * e;
            leg = 9.0f * e * std::sin (8.0f * pi * t);
        }
    }

    // The angles are exactly 0 at rest, so a resting moth costs no repaint, while the tick that
    // ends a move still draws the return.
    if (wing != mothWingAngle || leg != mothLegAngle || shift != mothShift)
    {
        mothWingAngle = wing;
        mothLegAngle = leg;
        mothShift = shift;
        changed (entry ("moth").expanded (6.0f));
    }
}

} // namespace tessock::editor
