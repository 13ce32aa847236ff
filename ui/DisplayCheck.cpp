#include "ui/DisplayCheck.h"

#if defined(__unix__) && !defined(__APPLE__)

#include <dlfcn.h>

#include <cstdlib>
#include <string_view>

namespace ui {

namespace {

// Which kinds of display the platforms Qt will try can use.
struct Kinds {
  bool x11 = false;
  bool wayland = false;
  bool other = false;
};

// The value of a Qt option given as "-name value" or "--name value", or null.
const char* Option(int argc, char* argv[], std::string_view name) {
  for (int i = 1; i + 1 < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with("--")) arg.remove_prefix(1);
    if (arg.size() == name.size() + 1 && arg.front() == '-' && arg.substr(1) == name)
      return argv[i + 1];
  }
  return nullptr;
}

const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// Qt tries the platforms of a list such as "wayland;xcb" in turn; each may carry options after
// a colon. Named none, it tries X11, and Wayland too only where the desktop says it is one
// (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland): a compositor on the default socket alone
// is not tried.
Kinds PlatformKinds(int argc, char* argv[]) {
  const char* named = Option(argc, argv, "platform");
  if (!named) named = Variable("QT_QPA_PLATFORM");
  if (!named) {
    const char* sessionType = Variable("XDG_SESSION_TYPE");
    const bool wayland = Variable("WAYLAND_DISPLAY") ||
                         (sessionType && std::string_view(sessionType) == "wayland");
    return {true, wayland, false};
  }
  Kinds kinds;
  std::string_view list = named;
  while (!list.empty()) {
    const std::size_t end = list.find(';');
    std::string_view platform = list.substr(0, end);
    platform = platform.substr(0, platform.find(':'));
    if (platform.starts_with("xcb")) {
      kinds.x11 = true;
    } else if (platform.starts_with("wayland")) {
      kinds.wayland = true;
    } else if (!platform.empty()) {
      kinds.other = true;
    }
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
  }
  return kinds;
}

// The client libraries that Qt's platforms use, opened here only if installed: without them the
// platform cannot start either.
void* Library(const char* name) {
  return dlopen(name, RTLD_LAZY | RTLD_LOCAL);
}

bool WaylandReachable() {
  // A socket handed over is taken by the first connection made with it: leave it to Qt.
  if (Variable("WAYLAND_SOCKET")) return true;
  void* wayland = Library("libwayland-client.so.0");
  if (!wayland) return false;
  using Connect = void* (*)(const char*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(dlsym(wayland, "wl_display_connect"));
  auto disconnect = reinterpret_cast<Disconnect>(dlsym(wayland, "wl_display_disconnect"));
  bool reachable = false;
  if (connect && disconnect) {
    if (void* display = connect(nullptr)) {
      reachable = true;
      disconnect(display);
    }
  }
  dlclose(wayland);
  return reachable;
}

std::string Shown(const char* name, const char* value) {
  return std::string(name) + (value ? std::string("=") + value : std::string(" не задан"));
}

}  // namespace

// Opens a connection to `display` as Qt's X11 platform would, and keeps it if it opens.
bool DisplayCheck::X11Reachable(const char* display) {
  void* xcb = Library("libxcb.so.1");
  if (!xcb) return false;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  if (connect && hasError && disconnect) {
    // xcb_connect returns an object in an error state rather than null when it fails.
    void* connection = connect(display, nullptr);
    if (hasError(connection) == 0) {
      library_ = xcb;
      connection_ = connection;
      disconnect_ = disconnect;
      return true;
    }
    disconnect(connection);
  }
  dlclose(xcb);
  return false;
}

void DisplayCheck::Release() {
  if (!connection_) return;
  disconnect_(connection_);
  dlclose(library_);
  connection_ = nullptr;
  library_ = nullptr;
}

DisplayCheck::DisplayCheck(int argc, char* argv[]) {
  const Kinds kinds = PlatformKinds(argc, argv);
  if (kinds.other) return;
  const char* display = Option(argc, argv, "display");
  if (!display) display = Variable("DISPLAY");
  if (kinds.x11 && display && X11Reachable(display)) return;
  if (kinds.wayland && WaylandReachable()) return;

  const char* waylandDisplay = Variable("WAYLAND_DISPLAY");
  std::string line = "mandelbrot-model: ";
  if (!display && !waylandDisplay) {
    line += "нет графического сеанса: DISPLAY и WAYLAND_DISPLAY не заданы";
  } else {
    line += "графический сеанс недоступен (" + Shown("DISPLAY", display) + ", " +
            Shown("WAYLAND_DISPLAY", waylandDisplay) + ")";
  }
  line += "; окну нужен работающий сеанс ";
  if (kinds.x11 && kinds.wayland) {
    line += "X11 (DISPLAY) или Wayland (WAYLAND_DISPLAY)";
  } else if (kinds.x11) {
    line += "X11 (DISPLAY)";
  } else {
    line += "Wayland (WAYLAND_DISPLAY)";
  }
  problem_ = line + ".";
}

}  // namespace ui

#else

namespace ui {

// Elsewhere the window system is always there.
DisplayCheck::DisplayCheck(int, char*[]) {}

void DisplayCheck::Release() {}

}  // namespace ui

#endif
