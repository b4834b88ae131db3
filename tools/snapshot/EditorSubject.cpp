// The "editor" subject: TessockEditor after a simulated run (squeeze, audio, time), so the scene's
// dissolves, puff, lamp, plume, ash, screws and moth can be caught mid-move.
#include "SnapshotSubject.h"
#include "tools/support/AlteredArt.h"
#include "tools/support/EditorDriving.h"

#include <iostream>

using tessock::SqueezeParameterInfo;
using tessock::TessockProcessor;
using tessock::editor::TessockEditor;
using tessock::toolsupport::artWithout;
using tessock::toolsupport::child;
using tessock::toolsupport::feed;
using tessock::toolsupport::setSqueeze;
using tessock::toolsupport::state;

namespace
{

// A pointer event at the middle of a component, as the mouse would send it.
juce::MouseEvent pointerOn (juce::Component& c)
{
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // No modifiers, no clicks and no drag make this a plain hover. The position is in the
    // component's own coordinates, which fits because the component is both the receiver and the
    // originator of the event.
    return { juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, centre, now, 0, false };
}

class EditorScene : public snapshot::Scene
{
public:
    explicit EditorScene (const snapshot::Request& r)
    {
        // Set before the editor is built, so the editor starts with the requested squeeze and
        // doesn't see it change.
        setSqueeze (processor, (float) r.number ("squeeze", SqueezeParameterInfo::defaultValue));
        if (r.option ("art", "product") == "plain")
            editor = std::make_unique<TessockEditor> (processor, artWithout ({ "haze" }));
        else
            editor = std::make_unique<TessockEditor> (processor);
    }

    // The editor refers to the processor and must go first. The order of the members below gives
    // the same result, so keep the processor declared before the editor.
    ~EditorScene() override { editor.reset(); }

    juce::Component& component() override { return *editor; }
    juce::Point<int> defaultSize() const override { return { 560, 420 }; }

    // Time is simulated: each turn of the loop feeds the processor and advances the editor by dt,
    // without waiting for a clock.
    void prepare (const snapshot::Request& r) override
    {
        const double seconds = r.number ("seconds", 3.0);
        const juce::String audio = r.option ("audio", "loud");
        const float reduction = (float) r.number ("reduction", 12.0);
        // Negative means not given. The squeeze moves only when both "at" and "to" are zero or
        // more.
        const double changeAt = r.number ("at", -1.0);
        const float changeTo = (float) r.number ("to", -1.0);
        const bool steady = r.option ("steady", "0") == "1";
        const bool untilBlink = r.option ("blink", "0") == "1";
        const float dt = editor->hasSceneArt() ? 1.0f / 60.0f : 1.0f / 30.0f;
        // Done before the first tick, so the whole run happens with the pointer on the dial.
        if (r.option ("hover", "0") == "1")
            if (auto* dial = child<TessockEditor::RoundDial> (*editor))
                dial->mouseEnter (pointerOn (*dial));
        // Rounded because 1/60 as a float is slightly too large: 3 seconds come to just under 180
        // ticks, and truncating would drop the last one.
        const int ticks = (int) std::lround (seconds / dt);

        // With blink the run goes on past its length until the eyes are closed, for at most 600
        // more ticks: 10 seconds at 60 a second, 20 at 30. If they are closed when the normal run
        // ends, nothing is added.
        for (int tick = 0; tick < ticks || (untilBlink && ! state (*editor).eyesClosed && tick < ticks + 600); ++tick)
        {
            // Half a tick either way picks the tick nearest to the requested time; at 60 ticks a
            // second, 1.0 is tick 60.
            if (changeAt >= 0.0 && changeTo >= 0.0 && std::abs (tick * dt - changeAt) < dt * 0.5)
                setSqueeze (processor, changeTo);

            // A hit every quarter second: the reduction jumps up and decays over three ticks.
            const int step = tick % 15;
            // With a reduction of 12 the steps 0, 1 and 2 give 12, 9 and 6 dB, and the other
            // twelve give 0.
            const float hit = steady ? reduction : (step < 3 ? reduction * (1.0f - 0.25f * (float) step) : 0.0f);
            // The levels stay high for six ticks, longer than the reduction, then drop for nine.
            // Any word other than "loud" or "silent", such as "stopped", feeds nothing while the
            // editor keeps ticking.
            if (audio == "loud")
                feed (processor, hit, step < 6 || steady ? 0.9f : 0.1f, step < 6 || steady ? 0.95f : 0.3f);
            else if (audio == "silent")
                feed (processor, 0.0f, 0.0f, 0.0f);

            if (editor->hasSceneArt())
                editor->tickScene (dt);
            else
                editor->tickPlain (dt);
        }

        // Shows the state after the last tick, to tell whether the run ended at the wanted moment.
        std::cerr << "editor: " << (editor->hasSceneArt() ? "scene" : "plain face") << ", level "
                  << state (*editor).shownLevel << ", reduction " << state (*editor).shownReductionDb << " dB, puff "
                  << state (*editor).shownPuff << ", plume " << state (*editor).shownPlume << ", haze "
                  << state (*editor).shownHaze << ", screws " << state (*editor).shownScrewFall << ", moth "
                  << state (*editor).mothMove << ", eyes " << (state (*editor).eyesClosed ? "closed" : "open") << "\n";
    }

private:
    TessockProcessor processor;
    std::unique_ptr<TessockEditor> editor;
};

// The option names in this text are the keys that EditorScene reads in its constructor and in
// prepare(), so change both together.
const snapshot::SnapshotSubject editorSubject {
    "editor",
    "the plug-in's editor after a simulated run; --squeeze V, --audio loud|silent|stopped, --reduction DB, "
    "--steady 1, --seconds T, --to V --at T (move the squeeze mid-run), --blink 1 (run on until a blink), "
    "--art product|plain, --hover 1 (the pointer on the dial, showing the value tag)",
    [] (const snapshot::Request& r) { return std::make_unique<EditorScene> (r); }
};
} // namespace
