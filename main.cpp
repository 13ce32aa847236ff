#include <QApplication>

#include "desktop/DisplayCheck.h"
#include "desktop/Platform.h"
#include "frmMandelbrot.h"

int main(int argc, char* argv[]) {
  ui::DisplayCheck display;
  QApplication app(argc, argv);
  display.Release();
  ui::IntroduceProgram();
  frmMandelbrot window;
  window.show();
  return ui::LeaveProgram(app.exec());
}
