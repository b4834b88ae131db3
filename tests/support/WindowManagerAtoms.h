// For suites that open real windows on a bare X server.
#pragma once

namespace testsupport
{
/** JUCE looks up the window manager's atoms without creating them; on a bare X server with no
    window manager they do not exist and JUCE's first window dies of BadAtom. Creating them
    before any JUCE window (the connection stays open, so the server keeps them) stands in for
    the window manager a desktop would have. False when there is no display. */
bool prepareWindowManagerAtoms();
} // namespace testsupport
