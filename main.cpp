#include <QApplication>

#include "ui/desktop/DisplayCheck.h"
#include "ui/desktop/Platform.h"
#include "ui/frmMandelbrot.h"

int main(int argc, char* argv[]) {
  ui::DisplayCheck display;
  QApplication app(argc, argv);
  display.Release();
  ui::IntroduceProgram();
  frmMandelbrot window;
  window.show();
  return app.exec();
}
