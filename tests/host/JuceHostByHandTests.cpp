// The VST3's editor inside JUCE's host handled as users handle it, with the X server's own pointer
// and keys: the same table of cases as the editor in a window of its own, on Linux and, built for
// Windows, under Wine.
#include "JuceHostSupport.h"
#include "support/EditorByHand.h"
#if JUCE_LINUX
 #include "support/WindowManagerAtoms.h"
#endif

#include <juce_gui_basics/juce_gui_basics.h>

using namespace juceHost;

namespace
{
#if JUCE_LINUX
const bool displayReady = testsupport::prepareWindowManagerAtoms();
#else
const bool displayReady = true;
#endif
} // namespace

TEST (JuceHostByHand, TheVst3EditorTakesThePointerAndTheKeysAsUsersGiveThem)
{
    if (! displayReady || testsupport::XDriver::whyNot().isNotEmpty())
        GTEST_SKIP() << "cannot drive the X server: " << testsupport::XDriver::whyNot();

    auto p = load ("VST3", 48000, 512);
    ASSERT_NE (p, nullptr);
    auto* squeeze = squeezeOf (*p);
    ASSERT_NE (squeeze, nullptr);
    p->prepareToPlay (48000, 512);

    juce::AudioBuffer<float> silence (2, 512);
    juce::MidiBuffer midi;
    auto settle = [&] (int ms) {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
        silence.clear();
        p->processBlock (silence, midi);
    };
    auto x = testsupport::XDriver::open (settle);
    ASSERT_NE (x, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setVisible (true);
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setTopLeftPosition (40, 40);
    settle (600);

    testsupport::runEditorByHand (*x, { [&] { return editor->getScreenBounds(); }, [&] { return squeeze->getValue(); },
                                        [&] (float v) { squeeze->setValueNotifyingHost (v); } });

    editor.reset();
    settle (50);
    p->releaseResources();
}
