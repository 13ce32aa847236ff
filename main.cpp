#include <QApplication>

#include "ui/frmMandelbrot.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  frmMandelbrot window;
  window.show();
  return app.exec();
}
