// The window manager's atoms, made once per process.
#include "support/WindowManagerAtoms.h"

#include <cstdlib>
#include <initializer_list>

#include <X11/Xlib.h>

namespace testsupport
{
bool prepareWindowManagerAtoms()
{
    // The static makes the first call do the work; later calls get the same answer, a false one
    // included.
    static const bool ready = [] {
        if (std::getenv ("DISPLAY") == nullptr)
            return false;
        static Display* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        // The False passed to XInternAtom is its only_if_exists argument: names the server lacks
        // are created, existing ones are left as they are.
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                  "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                                  "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                  "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_RESIZE",
                                  "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE",
                                  "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS" })
            XInternAtom (display, name, False);
        // Waits until the server has handled everything sent so far, so the atoms exist before
        // JUCE asks over its own connection.
        XSync (display, False);
        return true;
    }();
    return ready;
}
} // namespace testsupport
