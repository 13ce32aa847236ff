#include <QApplication>
#include <cstdio>
#include <string>

#include "ui/DisplayCheck.h"
#include "ui/frmMandelbrot.h"

int main(int argc, char* argv[]) {
  if (const std::string problem = ui::DisplayProblem(argc, argv); !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  QApplication app(argc, argv);
  // Wayland compositors find the window's icon and name through its desktop entry.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.mandelbrot_model.MandelbrotModel"));
  frmMandelbrot window;
  window.show();
  return app.exec();
}
