// The editor in a window of its own, as the Standalone shows it (a document window with its own
// title bar around the editor), handled with the X server's own pointer and keys: the same table
// of cases as the plug-in's editor inside JUCE's host, on Linux and, built for Windows, under Wine.
#include "EditorTestSupport.h"
#include "support/EditorByHand.h"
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

class StandaloneLikeWindow : public juce::DocumentWindow
{
public:
    explicit StandaloneLikeWindow (juce::Component& editor)
        : juce::DocumentWindow ("Tessock", juce::Colours::black, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (false);
        setContentNonOwned (&editor, true);
    }
    void closeButtonPressed() override {}
};
} // namespace

TEST (EditorByHand, TheEditorInAWindowTakesThePointerAndTheKeysAsUsersGiveThem)
{
    if (! displayReady || testsupport::XDriver::whyNot().isNotEmpty())
        GTEST_SKIP() << "cannot drive the X server: " << testsupport::XDriver::whyNot();

    auto x = testsupport::XDriver::open ([] (int ms) { runMessages (ms); });
    ASSERT_NE (x, nullptr);
    Rig rig (40.0f);
    auto& e = rig.e();
    auto* squeeze = rig.processor.parameters.getParameter ("squeeze");
    {
        StandaloneLikeWindow window (e);
        window.setTopLeftPosition (40, 40);
        window.setVisible (true);
        x->pause (600);

        testsupport::runEditorByHand (*x, { [&] { return e.getScreenBounds(); }, [&] { return squeeze->getValue(); },
                                            [&] (float v) { squeeze->setValueNotifyingHost (v); } });
        window.clearContentComponent();
    }
    x->pause (50);
}
