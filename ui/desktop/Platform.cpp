#include "Platform.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {

#ifdef Q_OS_WIN
// Windows comes without the window's font: the program carries it and adds it to the fonts the
// application knows as soon as it starts, before any window asks for it.
void AddCarriedFont() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/DejaVuSans.ttf"));
}
Q_COREAPP_STARTUP_FUNCTION(AddCarriedFont)
#endif

}  // namespace

bool OnWayland() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool OnX11() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

void IntroduceProgram() {
  // Wayland compositors find the window's icon and name through its desktop entry (the
  // xdg_toplevel's app id).
  QGuiApplication::setDesktopFileName(QStringLiteral(MANDELBROT_APP_ID));
}

bool BusyCursorAllowed() {
  // QTBUG-117067, fixed in Qt 6.6.1: Qt's Wayland platform animates a cursor from its
  // surface's frame callbacks, and the handler of a frame callback may free the callback while it
  // runs; events processed from inside a run then end in a crash. The progress dialog says that
  // the program is busy.
  return !OnWayland();
}

bool BufferMayBeShrunk() {
  // Qt 6.5 and later take fractional scales through wp_fractional_scale_v1 and draw at them.
  return QT_VERSION < QT_VERSION_CHECK(6, 5, 0) && OnWayland();
}

int LeaveProgram(int status) {
  // Qt 6.4's Wayland platform may deadlock as it shuts down: its event thread waits in
  // wl_display_read_events for a read the main thread never finishes, while the main thread waits
  // for that thread in ~QWaylandDisplay. No upstream report was found. The window is closed and
  // the program keeps nothing, so it ends here without taking the platform down.
  if (OnWayland()) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}

}  // namespace ui
