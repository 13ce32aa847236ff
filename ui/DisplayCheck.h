#pragma once

#include <string>

namespace ui {

// Whether the window can be shown at all, asked before Qt starts: where no windowing system can
// be reached, Qt's start aborts the program with advice to reinstall it.
//
// Only Qt's X11 (xcb) and Wayland platforms are checked, and only those that Qt will try: the one
// named by -platform or QT_QPA_PLATFORM, or both when none is named. Any other platform
// (offscreen, eglfs, vnc and the like) is left to Qt. A display counts as reachable when a
// connection to it opens, as Qt would open it (-display or DISPLAY; WAYLAND_DISPLAY, or the
// default wayland-0, or a socket handed over in WAYLAND_SOCKET).
//
// An X connection that opens is kept until Release, called once Qt has its own: an X server
// resets when its last client leaves (or ends, started with -terminate), which would drop Qt's
// connection while it is being set up where the program is the display's only client.
class DisplayCheck {
 public:
  DisplayCheck(int argc, char* argv[]);
  ~DisplayCheck() { Release(); }

  DisplayCheck(const DisplayCheck&) = delete;
  DisplayCheck& operator=(const DisplayCheck&) = delete;

  // Empty when Qt may start, or one line saying why not and what is needed.
  const std::string& Problem() const { return problem_; }
  void Release();

 private:
  bool X11Reachable(const char* display);

  std::string problem_;
  // The kept X connection, its client library and the library's xcb_disconnect; null if none.
  void* library_ = nullptr;
  void* connection_ = nullptr;
  void (*disconnect_)(void*) = nullptr;
};

}  // namespace ui
