// Asks the window manager to add states to a window, as a pager or a key binding of the window
// manager would: a _NET_WM_STATE client message to the root window. Used by the window manager
// test.
//
// usage: SendWindowState WINDOW-ID STATE [STATE]   (for example _NET_WM_STATE_FULLSCREEN)

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s WINDOW-ID STATE [STATE]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  constexpr long kAdd = 1;
  constexpr long kFromPager = 2;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::strtoul(argv[1], nullptr, 0);
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = kAdd;
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, argv[2], False));
  event.xclient.data.l[2] = argc == 4 ? static_cast<long>(XInternAtom(display, argv[3], False)) : 0;
  event.xclient.data.l[3] = kFromPager;
  const Status sent = XSendEvent(display, DefaultRootWindow(display), False,
                                 SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XCloseDisplay(display);
  return sent ? 0 : 1;
}
