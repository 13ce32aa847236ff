#include <QApplication>

#include "ui/frmMandelbrot.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // Wayland compositors find the window's icon and name through its desktop entry.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.mandelbrot_model.MandelbrotModel"));
  frmMandelbrot window;
  window.show();
  return app.exec();
}
