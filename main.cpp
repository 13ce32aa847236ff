#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "ui/DisplayCheck.h"
#include "ui/QtTranslations.h"
#include "ui/frmMandelbrot.h"

int main(int argc, char* argv[]) {
  ui::DisplayCheck display;
  QApplication app(argc, argv);
  display.Release();
  ui::InstallQtTranslations(app);
  // Wayland compositors find the window's icon and name through its desktop entry.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.mandelbrot_model.MandelbrotModel"));
  frmMandelbrot window;
  window.show();
  const int status = app.exec();
  // Qt 6.4's Wayland platform may deadlock as it shuts down: its event thread waits in
  // wl_display_read_events for a read the main thread never finishes, while the main thread waits
  // for it in ~QWaylandDisplay. The window is closed and the program keeps nothing, so it ends
  // here without taking the platform down.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
