// The kit's own subjects: knob, buttons, indicators, about panel and the bare editor base.
#include "SnapshotSubject.h"
#include "audio/SqueezeParameterInfo.h"
#include "common/TessockArtSource.h"
#include "kit/ArtStoreCache.h"
#include "kit/ButtonGroup.h"
#include "kit/EditorBase.h"
#include "kit/Knob.h"
#include "kit/Lamp.h"
#include "kit/Lane.h"
#include "kit/Palette.h"
#include "kit/Selector.h"
#include "tools/support/StubProcessor.h"

using tessock::SqueezeParameterInfo;
using tessock::tessockArtSource;
using tessock::toolsupport::StubProcessor;

namespace
{
using Info = SqueezeParameterInfo;

// Gives the scenes that attach to parameters a real parameter tree: one float built from Info's
// range, step and default, and one choice called "shape" whose default index 1 is "Hard".
class KitProcessor : public StubProcessor
{
public:
    KitProcessor()
        : parameters (*this, nullptr, "STATE",
                      { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { Info::id, Info::version }, Info::name,
                                                                     juce::NormalisableRange<float> (Info::minimum, Info::maximum, Info::step),
                                                                     Info::defaultValue),
                        std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "shape", 1 }, "Shape",
                                                                      juce::StringArray { "Soft", "Hard", "Wild" }, 1) })
    {
    }

    const juce::String getName() const override { return "Kit"; }

    juce::AudioProcessorValueTreeState parameters;
};

/** The product's art, or none. */
struct ArtHolder
{
    // Anything but "--art none" loads the product's art, including leaving the option out. With
    // "none" both pointers stay null and get() returns null, which is how a scene asks for the
    // look without art.
    explicit ArtHolder (const snapshot::Request& request)
    {
        if (request.option ("art", "product") != "none")
        {
            // The holder keeps its share of the cache for as long as the set exists: cache is
            // declared before set, so the set is destroyed first.
            cache = zell::ArtStoreCache::getShared();
            set = std::make_unique<zell::ArtSet> (cache->getStore (tessockArtSource()));
        }
    }

    const zell::ArtSet* get() const { return set.get(); }

    std::shared_ptr<zell::ArtStoreCache> cache;
    std::unique_ptr<zell::ArtSet> set;
};

/** A dark board with the kit look, holding the subject's components. */
class Board : public juce::Component
{
public:
    Board() { setLookAndFeel (&look); }
    // The look is a member, so it is destroyed before the Component base. Clearing the pointer
    // here keeps the component from referring to a look that is already gone.
    ~Board() override { setLookAndFeel (nullptr); }
    void paint (juce::Graphics& g) override { g.fillAll (zell::Palette::background); }

    zell::LookAndFeel look;
};

class KnobScene : public snapshot::Scene
{
public:
    // Members are built in the order they are declared, not in the order of this list. The
    // processor has to stay ahead of the knob, whose constructor takes its parameters.
    explicit KnobScene (const snapshot::Request& request) : art (request), knob (processor.parameters, Info::id, Info::name)
    {
        board.look.art = art.get();
        board.addAndMakeVisible (knob);
        knob.setArt (art.get(), request.option ("knobArt", "knob"));
        // The host call takes a normalised value from 0 to 1, so "--value 25" is passed on as
        // 0.25. Without the option, Info::defaultValue goes through the same division.
        processor.parameters.getParameter (Info::id)->setValueNotifyingHost ((float) request.number ("value", Info::defaultValue) / 100.0f);
        // Any number other than zero disables the knob. Text that isn't a number reads as 0, so
        // "--disabled yes" leaves it enabled.
        knob.setEnabled (request.number ("disabled", 0.0) == 0.0);
        hover = request.number ("hover", 0.0) != 0.0;
    }

    // Detaches the knob while both it and the board are still whole; after this body the knob is
    // destroyed first, then the board.
    ~KnobScene() override { board.removeAllChildren(); }

    juce::Component& component() override { return board; }
    juce::Point<int> defaultSize() const override { return { 160, 180 }; }

    void prepare (const snapshot::Request&) override
    {
        // Has the board and its children run their look-and-feel update, now that look.art is set
        // and the knob has been added.
        board.sendLookAndFeelChange();
        knob.setBounds (board.getLocalBounds().reduced (8));
        // Calls the knob's own handler with a hand-made event, so the hover state can be drawn
        // without a real pointer over it. The event names the inner slider as its source, with an
        // empty position, no modifier keys and no drag.
        if (hover)
            knob.mouseEnter (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                               0.0f, 0.0f, &knob.slider, &knob.slider, juce::Time(), {}, juce::Time(), 1, false));
    }

private:
    KitProcessor processor;
    ArtHolder art;
    Board board;
    zell::Knob knob;
    bool hover = false;
};

class ButtonsScene : public snapshot::Scene
{
public:
    explicit ButtonsScene (const snapshot::Request&) : group (processor.parameters, "shape", "Shape")
    {
        plain.setButtonText ("Plain");
        on.setButtonText ("On");
        // The toggle states are set without notification: only the drawn state matters here, and
        // no click is to be acted out.
        on.setToggleState (true, juce::dontSendNotification);
        toggle.setButtonText ("Toggle");
        toggleOn.setButtonText ("Toggle on");
        toggleOn.setToggleState (true, juce::dontSendNotification);
        for (auto* c : std::initializer_list<juce::Component*> { &plain, &on, &toggle, &toggleOn, &group })
            board.addAndMakeVisible (c);
    }

    ~ButtonsScene() override { board.removeAllChildren(); }

    juce::Component& component() override { return board; }
    juce::Point<int> defaultSize() const override { return { 360, 150 }; }

    void prepare (const snapshot::Request&) override
    {
        // At the default 360 x 150 the margin leaves 336 x 126. Three rows of 32 and two gaps of
        // 10 use 116 of that height, so a further row needs a larger default size.
        auto r = board.getLocalBounds().reduced (12);
        auto row = r.removeFromTop (32);
        // removeFromLeft shrinks row as it cuts, so what remains afterwards is the second button's
        // half. With 336 to share, each half is 168 and each button 160 wide after its side
        // margins.
        plain.setBounds (row.removeFromLeft (row.getWidth() / 2).reduced (4, 0));
        on.setBounds (row.reduced (4, 0));
        r.removeFromTop (10);
        row = r.removeFromTop (32);
        toggle.setBounds (row.removeFromLeft (row.getWidth() / 2).reduced (4, 0));
        toggleOn.setBounds (row.reduced (4, 0));
        r.removeFromTop (10);
        group.setBounds (r.removeFromTop (32).reduced (4, 0));
    }

private:
    // Declared before the group, which is built on its parameters, so that it is also destroyed
    // after it.
    KitProcessor processor;
    Board board;
    juce::TextButton plain, on;
    juce::ToggleButton toggle, toggleOn;
    zell::ButtonGroup group;
};

class IndicatorsScene : public snapshot::Scene
{
public:
    explicit IndicatorsScene (const snapshot::Request&)
        : lamps { zell::Lamp ("Off"), zell::Lamp ("Amber"), zell::Lamp ("Green"), zell::Lamp ("Hot") },
          level ("Level"), balance ("Balance"), value ("Value"), selector ("Shape", zell::Selector::stepMode)
    {
        for (int i = 0; i < 4; ++i)
        {
            // The index serves as the state number, so the order of the labels in the constructor
            // has to follow the states 0 to 3.
            lamps[i].setState (i, {});
            board.addAndMakeVisible (lamps[i]);
        }

        // Values and markers are set apart on purpose, so both can be seen in one picture: 0.7
        // against 0.85 here, 0.3 against 0.5 on the balance lane.
        level.setValue (0.7f, {});
        level.setMarker (0, 0.85f, zell::Palette::amber, "peak");
        balance.bipolar = true;
        balance.colour = zell::Palette::green;
        balance.setValue (0.3f, {});
        balance.setMarker (0, 0.5f, zell::Palette::text, "centre");
        value.setText ("-6.5 DB", {});
        // Items are numbered from 1 but selected by position from 0, so index 1 below picks
        // "Hard".
        selector.addItemList ({ "Soft", "Hard", "Wild" }, 1);
        selector.setSelectedItemIndex (1, juce::dontSendNotification);

        for (auto* c : std::initializer_list<juce::Component*> { &level, &balance, &value, &selector })
            board.addAndMakeVisible (c);
    }

    ~IndicatorsScene() override { board.removeAllChildren(); }

    juce::Component& component() override { return board; }
    juce::Point<int> defaultSize() const override { return { 320, 170 }; }

    void prepare (const snapshot::Request&) override
    {
        auto r = board.getLocalBounds().reduced (12);
        auto row = r.removeFromTop (36);
        // Divides what is left of the row by the lamps still to place: 296 / 4, 222 / 3, 148 / 2
        // and 74 / 1 all give 74 at the default size. The divisor comes from the lamp's address
        // within the array, so the loop variable must stay a reference.
        for (auto& lamp : lamps)
            lamp.setBounds (row.removeFromLeft (row.getWidth() / (int) (&lamps[3] - &lamp + 1)).withSizeKeepingCentre (36, 36));
        r.removeFromTop (8);
        level.setBounds (r.removeFromTop (20));
        r.removeFromTop (8);
        balance.setBounds (r.removeFromTop (20));
        r.removeFromTop (10);
        row = r.removeFromTop (30);
        value.setBounds (row.removeFromLeft (row.getWidth() / 2).reduced (4, 0));
        selector.setBounds (row.reduced (4, 0));
    }

private:
    Board board;
    zell::Lamp lamps[4];
    zell::Lane level, balance;
    zell::ValueWindow value;
    zell::Selector selector;
};

class AboutScene : public snapshot::Scene
{
public:
    // The request is ignored, but the parameter keeps the same constructor shape as the other
    // scenes.
    explicit AboutScene (const snapshot::Request&) {}
    juce::Component& component() override { return panel; }
    juce::Point<int> defaultSize() const override { return { 560, 420 }; }

private:
    zell::EditorBase::AboutPanel panel;
};

/** The bare editor base: with the product's art it shows panel and logo, without it the header. */
class BaseEditor : public zell::EditorBase
{
public:
    BaseEditor (juce::AudioProcessor& p, const zell::ArtSource& source) : zell::EditorBase (p, source, 560, 420) {}
};

class EditorBaseScene : public snapshot::Scene
{
public:
    // "--art none" hands the editor an empty source in place of the product's table. The processor
    // is declared before the editor, since the editor refers to it until it is destroyed.
    explicit EditorBaseScene (const snapshot::Request& request)
        : editor (processor, request.option ("art", "product") == "none" ? zell::ArtSource {} : tessockArtSource())
    {
        // The tool sets the size again once the scene is built, so a "--size" on the command line
        // wins over this one.
        editor.applyDefaultSize();
        about = request.number ("about", 0.0) != 0.0;
    }

    juce::Component& component() override { return editor; }
    juce::Point<int> defaultSize() const override { return { 560, 420 }; }

    void prepare (const snapshot::Request&) override
    {
        // Waits until prepare, when the editor has its final size, although the option was read in
        // the constructor.
        if (about)
            editor.showAbout();
    }

private:
    KitProcessor processor;
    BaseEditor editor;
    bool about = false;
};

// Nothing refers to this object or the ones below by name. Constructing them before main runs puts
// them in the registry, where the first string is the name that "--component" must match exactly.
// The lambda builds a new scene on each call.
const snapshot::SnapshotSubject knobSubject {
    "knob", "the kit knob on a 0..100 parameter; --art none|product, --value V, --disabled 1, --hover 1, --knobArt NAME",
    [] (const snapshot::Request& r) { return std::make_unique<KnobScene> (r); }
};

const snapshot::SnapshotSubject buttonsSubject {
    "buttons", "text buttons, toggles and a button group in the kit look",
    [] (const snapshot::Request& r) { return std::make_unique<ButtonsScene> (r); }
};

const snapshot::SnapshotSubject indicatorsSubject {
    "indicators", "lamps in their four states, lanes, a value window and a selector",
    [] (const snapshot::Request& r) { return std::make_unique<IndicatorsScene> (r); }
};

const snapshot::SnapshotSubject aboutSubject {
    "about", "the about panel",
    [] (const snapshot::Request& r) { return std::make_unique<AboutScene> (r); }
};

// Needs its own scene and not OwnedScene, because the request decides both the art source and
// whether the about panel opens.
const snapshot::SnapshotSubject editorBaseSubject {
    "editor-base", "the bare editor base; --art none|product, --about 1",
    [] (const snapshot::Request& r) { return std::make_unique<EditorBaseScene> (r); }
};
} // namespace
