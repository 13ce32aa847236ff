#pragma once

#include <string>

namespace ui {

// Whether the window can be shown at all, asked before Qt starts: where no windowing system can
// be reached, Qt's start aborts the program with advice to reinstall it. Returns an empty string
// when Qt may start, or one line saying why not and what is needed.
//
// Only Qt's X11 (xcb) and Wayland platforms are checked, and only those that Qt will try: the one
// named by -platform or QT_QPA_PLATFORM, or both when none is named. Any other platform
// (offscreen, eglfs, vnc and the like) is left to Qt. A display counts as reachable when a
// connection to it opens, as Qt would open it (-display or DISPLAY; WAYLAND_DISPLAY, or the
// default wayland-0, or a socket handed over in WAYLAND_SOCKET).
std::string DisplayProblem(int argc, char* argv[]);

}  // namespace ui
