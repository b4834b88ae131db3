// The CLAP's editor embedded in a window of the host's own (X11 on Linux, where the host's timer
// support drives the plug-in's message loop; Win32 on Windows, under Wine): it opens inside the
// window, takes a new size, and closes, three times over while audio runs on another thread.
#include "ClapHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#ifdef _WIN32
 #include <windows.h>
#else
 #include "support/WindowManagerAtoms.h"
 #include <X11/Xlib.h>
#endif

using namespace claphost;

namespace
{
#ifndef _WIN32
// Before the plug-in opens its own connection to the display.
const bool windowManagerAtomsReady = testsupport::prepareWindowManagerAtoms();
#endif

// A plain top-level window of the host's, and its event loop.
class HostWindow
{
public:
#ifdef _WIN32
    HostWindow()
    {
        WNDCLASSW c {};
        c.lpfnWndProc = DefWindowProcW;
        c.hInstance = GetModuleHandleW (nullptr);
        c.lpszClassName = L"TessockClapTestHost";
        // The result is ignored: if the class is already registered, the window below simply uses
        // it.
        RegisterClassW (&c);
        window = CreateWindowExW (0, c.lpszClassName, L"CLAP host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  0, 0, 800, 600, nullptr, nullptr, c.hInstance, nullptr);
    }
    ~HostWindow() { DestroyWindow (window); }
    bool valid() const { return window != nullptr; }
    // clap_window holds a union, and api tells the plug-in which member to read, so the two must
    // be set together.
    clap_window clapWindow() const
    {
        clap_window w {};
        w.api = CLAP_WINDOW_API_WIN32;
        w.win32 = window;
        return w;
    }
    bool hasChild() const { return GetWindow (window, GW_CHILD) != nullptr; }
    void pump()
    {
        MSG m;
        // PeekMessage returns at once when the queue is empty, where GetMessage would block and
        // hold up the rest of the loop. The null window takes messages for all windows of this
        // thread, not just the host's own.
        while (PeekMessageW (&m, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&m);
            DispatchMessageW (&m);
        }
    }
    static constexpr const char* api = CLAP_WINDOW_API_WIN32;

private:
    HWND window = nullptr;
#else
    // Without a display the pointer stays null, valid() is false and the test is skipped.
    HostWindow() : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 600, 0, 0, 0);
        XMapWindow (display, window);
        // Xlib buffers requests. Unless they are sent, the plug-in, on its own connection, could
        // be handed a window the server has not heard of.
        XFlush (display);
    }
    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }
    bool valid() const { return display != nullptr; }
    clap_window clapWindow() const
    {
        clap_window w {};
        w.api = CLAP_WINDOW_API_X11;
        w.x11 = window;
        return w;
    }
    bool hasChild() const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XSync (display, False);
        // XQueryTree returns zero on failure. The child list it allocates belongs to the caller,
        // and only its length matters here.
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        return count > 0;
    }
    void pump()
    {
        // XNextEvent blocks on an empty queue, so it is called only while events are pending. The
        // events themselves are dropped.
        while (XPending (display) > 0)
        {
            XEvent e;
            XNextEvent (display, &e);
        }
    }
    static constexpr const char* api = CLAP_WINDOW_API_X11;

private:
    Display* display = nullptr;
    Window window = 0;
#endif
};

// Runs the host's loop (its window's events, the plug-in's timers and callbacks) for a while.
void runLoop (HostWindow& window, Host& host, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        window.pump();
        host.runMainLoopOnce();
        // Each pass sleeps at least 10 ms, so 300 ms gives at most about 30 passes, each firing
        // the plug-in's timers once.
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}
} // namespace

TEST (ClapHostEditor, OpensEmbeddedResizesAndClosesWhileAudioRuns)
{
    // Declared first so that it is destroyed last, after the instance whose editor was embedded in
    // it.
    HostWindow window;
    if (! window.valid())
        GTEST_SKIP() << "no display";

    Host host;
    Instance p (host);
    ASSERT_TRUE (p.valid());
    const auto* gui = p.extension<clap_plugin_gui> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);
    EXPECT_TRUE (gui->is_api_supported (p.plugin, HostWindow::api, false));
    EXPECT_FALSE (gui->is_api_supported (p.plugin, HostWindow::api, true)); // embedded only
#ifndef _WIN32
    // The plug-in's message loop runs from the host's timers.
    EXPECT_FALSE (host.timers.empty());
#endif
    ASSERT_TRUE (p.activate (48000, 512));

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // Instance::process runs a fixed input and waits for the end, so the test has its own thread
    // that keeps processing until told to stop while the main thread works the editor.
    std::thread audio ([&] {
        Host::markAudioThread (true);
        p.plugin->start_processing (p.plugin);
        std::vector<float> left (512, 0.1f), right (512, -0.1f);
        float* channels[] { left.data(), right.data() };
        // The same buffer serves as input and output, so each block's output is the next block's
        // input; the test does not look at the samples.
        clap_audio_buffer buffer { channels, nullptr, 2, 0, 0 };
        // CLAP wants an event list even when there are no events, so an empty one is passed rather
        // than null.
        const clap_input_events none { nullptr, [] (const clap_input_events*) { return 0u; },
                                       [] (const clap_input_events*, uint32_t) -> const clap_event_header_t* { return nullptr; } };
        const clap_output_events discard { nullptr, [] (const clap_output_events*, const clap_event_header_t*) { return true; } };
        while (! stop)
        {
            clap_process process {};
            // -1 tells the plug-in that no steady time is available, and the zeroed struct leaves
            // transport null, meaning a free-running host.
            process.steady_time = -1;
            process.frames_count = 512;
            process.audio_inputs = &buffer;
            process.audio_outputs = &buffer;
            process.audio_inputs_count = 1;
            process.audio_outputs_count = 1;
            process.in_events = &none;
            process.out_events = &discard;
            p.plugin->process (p.plugin, &process);
            ++blocks;
            // A block of 512 frames lasts about 10.7 ms at 48 kHz, so a 2 ms pause runs faster
            // than real time yet leaves the processor to the editor.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        p.plugin->stop_processing (p.plugin);
        Host::markAudioThread (false);
    });

    // Every round creates and destroys the editor on the same plug-in instance, so anything left
    // over from one round shows up in the next.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (gui->create (p.plugin, HostWindow::api, false));
        gui->set_scale (p.plugin, 1.0);
        // The design size, or a 4:3 multiple of it (to the pixel) that suits the screen.
        uint32_t width = 0, height = 0;
        ASSERT_TRUE (gui->get_size (p.plugin, &width, &height));
        EXPECT_GE (width, 560u);
        // Width times 3 should equal height times 4, and one pixel of height is worth 4: 747 x 560
        // gives 2241 against 2240 and passes.
        EXPECT_NEAR (width * 3.0, height * 4.0, 4.0) << width << " x " << height;
        const auto parent = window.clapWindow();
        ASSERT_TRUE (gui->set_parent (p.plugin, &parent));
        EXPECT_TRUE (gui->show (p.plugin));
        // The editor needs the loop to handle its messages, so the child window is looked for only
        // after it has run.
        runLoop (window, host, 300);
        EXPECT_TRUE (window.hasChild());

        // The editor keeps its proportions and its smallest size; a size it adjusts to is taken.
        EXPECT_TRUE (gui->can_resize (p.plugin));
        // 1000 x 700 is not 4:3 (3000 against 2800). The size adjust_size returns must then be
        // taken by set_size exactly, as the checks after the loop show.
        uint32_t w = 1000, h = 700;
        ASSERT_TRUE (gui->adjust_size (p.plugin, &w, &h));
        EXPECT_GE (w, 560u);
        EXPECT_GE (h, 420u);
        ASSERT_TRUE (gui->set_size (p.plugin, w, h));
        runLoop (window, host, 200);
        ASSERT_TRUE (gui->get_size (p.plugin, &width, &height));
        EXPECT_EQ (width, w);
        EXPECT_EQ (height, h);
        // Both sides are below the minimum, so the answer must be exactly the smallest size, 560 x
        // 420.
        uint32_t tiny = 100, tinyHeight = 80;
        ASSERT_TRUE (gui->adjust_size (p.plugin, &tiny, &tinyHeight));
        EXPECT_EQ (tiny, 560u);
        EXPECT_EQ (tinyHeight, 420u);

        gui->destroy (p.plugin);
        // Gives the editor time to finish closing before the check that no child window is left.
        runLoop (window, host, 100);
        EXPECT_FALSE (window.hasChild());
    }

    // Set only after the last round, so audio ran through every opening and closing; the join then
    // ends all use of the plug-in before it is destroyed.
    stop = true;
    audio.join();
    // The rounds run the loop for at least 1.8 seconds in total, so more than 10 blocks is a low
    // bar that shows audio kept going.
    EXPECT_GT (blocks.load(), 10);
    // Any timer registered off the main thread would have raised this count.
    EXPECT_EQ (host.wrongThreadCalls.load(), 0);
}
