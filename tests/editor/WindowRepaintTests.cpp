// What a repaint asked of the editor in a real window becomes: a paint, soon. JUCE's Windows peer
// paints only on the display's vertical blanks; where none are reported (Wine) the editor base
// hands its window the repaints itself.
#include "EditorTestSupport.h"
#if JUCE_LINUX
 #include "support/WindowManagerAtoms.h"
#endif

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
#if JUCE_LINUX
const bool displayReady = testsupport::prepareWindowManagerAtoms();
#else
const bool displayReady = true;
#endif

struct PaintCounter : juce::Component
{
    PaintCounter() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::transparentBlack);
    }
    int paints = 0;
};

struct VBlankCounter
{
    explicit VBlankCounter (juce::Component& c) : attachment (&c, [this] { ++vblanks; }) {}
    int vblanks = 0;
    juce::VBlankAttachment attachment;
};

// How many of a few repaints asked of a child reached its paint, each given 150 ms.
int repaintsShown (PaintCounter& counter)
{
    int shown = 0;
    for (int i = 0; i < 3; ++i)
    {
        const int before = counter.paints;
        counter.repaint();
        runMessages (150);
        shown += counter.paints > before ? 1 : 0;
    }
    return shown;
}

bool haveDisplay()
{
    return displayReady && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace

TEST (EditorWindow, RepaintsAskedOfTheEditorReachItsWindow)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    Rig rig;
    auto& e = rig.e();
    PaintCounter counter;
    counter.setBounds (20, 20, 40, 40);
    e.addAndMakeVisible (counter);
    e.setVisible (true);
    e.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    runMessages (300);

    EXPECT_EQ (repaintsShown (counter), 3);

    e.removeChildComponent (&counter);
    e.removeFromDesktop();
}

// The same with a plain JUCE window and none of ours: its repaints show exactly when its peer
// reports vertical blanks. (Under Wine it reports none, and nothing asked to repaint shows.)
TEST (EditorWindow, APlainJuceWindowShowsRepaintsOnlyWithVerticalBlanks)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    struct Plain : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
    } window;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    PaintCounter counter;
    window.setSize (200, 200);
    window.setOpaque (true);
    slider.setBounds (40, 40, 100, 100);
    counter.setBounds (10, 10, 20, 20);
    window.addAndMakeVisible (slider);
    window.addAndMakeVisible (counter);
    window.setVisible (true);
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    VBlankCounter vblanks (window);
    runMessages (300);

    const int shown = repaintsShown (counter);
    std::cout << "plain JUCE window: " << vblanks.vblanks << " vertical blanks in 750 ms, " << shown << " of 3 repaints shown\n";
    if (vblanks.vblanks > 0)
        EXPECT_EQ (shown, 3);
    else
        EXPECT_EQ (shown, 0) << "with no vertical blank the peer keeps its repaints";
    window.removeFromDesktop();
}
