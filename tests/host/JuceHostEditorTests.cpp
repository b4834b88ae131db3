// The hosted editor handled as a user would, through JUCE's hosting classes: the X server's own
// pointer and keys reach the plug-in's window inside the host's, and turn the knob.
#include "JuceHostSupport.h"
#include "support/WindowManagerAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

// After JUCE: Xlib's macros would clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace juceHost;

namespace
{
// Before any JUCE touches X (the main suite's file does the same).
const bool windowManagerAtomsReady = testsupport::prepareWindowManagerAtoms();
} // namespace

// The pointer and the keys as the X server delivers them, to the plug-in's own window inside the
// host's: the knob turns with a drag on its body and with the arrow keys once it is clicked.
TEST_P (JuceHost, TheEditorTakesTheMouseAndTheKeysThroughTheHost)
{
    Display* display = windowManagerAtomsReady ? XOpenDisplay (nullptr) : nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    if (display == nullptr || ! XTestQueryExtension (display, &event, &error, &major, &minor))
        GTEST_SKIP() << "no display with the XTest extension";

    auto p = load (GetParam(), 48000, 512);
    ASSERT_NE (p, nullptr);
    auto* squeeze = squeezeOf (*p);
    ASSERT_NE (squeeze, nullptr);
    squeeze->setValueNotifyingHost (0.4f);
    p->prepareToPlay (48000, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setVisible (true);
    editor->addToDesktop (0);
    editor->setTopLeftPosition (40, 40);
    // Messages run, and a block or two (an LV2 plug-in's controls reach the host through its run).
    juce::AudioBuffer<float> silence (2, 512);
    juce::MidiBuffer midi;
    auto settle = [&] (int ms) {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
        for (int i = 0; i < 2; ++i)
        {
            silence.clear();
            p->processBlock (silence, midi);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    };
    settle (400);

    // The knob body's centre in design pixels, through the scene's uniform scale and centring.
    const auto bounds = editor->getScreenBounds();
    const float scale = juce::jmin ((float) bounds.getWidth() / 560.0f, (float) bounds.getHeight() / 420.0f);
    const auto origin = bounds.getCentre().toFloat() - juce::Point<float> (280.0f, 210.0f) * scale;
    const auto knob = (origin + juce::Point<float> (108.0f, 200.0f) * scale).roundToInt();
    auto moveTo = [&] (juce::Point<int> at) {
        XTestFakeMotionEvent (display, -1, at.x, at.y, CurrentTime);
        XFlush (display);
        settle (60);
    };
    auto button = [&] (bool down) {
        XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
        XFlush (display);
        settle (60);
    };
    auto key = [&] (KeySym symbol) {
        const auto code = XKeysymToKeycode (display, symbol);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XFlush (display);
        settle (40);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        XFlush (display);
        settle (60);
    };

    // A drag up from the knob body's rim (outside its cap): 250 window pixels span the range.
    const auto rim = knob + juce::Point<int> (0, juce::roundToInt (25.0f * scale));
    moveTo (rim);
    button (true);
    for (int step = 1; step <= 5; ++step)
        moveTo (rim - juce::Point<int> (0, 10 * step));
    button (false);
    EXPECT_NEAR (squeeze->getValue(), 0.4f + 50.0f / 250.0f, 0.011f) << "dragged through the " << GetParam();

    // The click focused the dial: the keys step it. (Under JUCE's LV2 host no key reaches the
    // plug-in's window on this bare X server, though the drag does: the keys are checked in the VST3.)
    if (GetParam() == "VST3")
    {
        const float dragged = squeeze->getValue();
        key (XK_Up);
        key (XK_Up);
        EXPECT_NEAR (squeeze->getValue(), dragged + 0.02f, 0.0011f) << "arrow keys through the " << GetParam();
        key (XK_End);
        EXPECT_NEAR (squeeze->getValue(), 1.0f, 1.0e-6f);
    }

    moveTo ({ 0, 0 });
    editor.reset();
    settle (50);
    p->releaseResources();
    XCloseDisplay (display);
}
