#include <QApplication>

#include "QtTranslations.h"
#include "DisplayCheck.h"
#include "Platform.h"
#include "frmMandelbrot.h"

int main(int argc, char* argv[]) {
  ui::DisplayCheck display;
  QApplication app(argc, argv);
  display.Release();
  ui::InstallQtTranslations(app);
  ui::IntroduceProgram();
  ui::frmMandelbrot window;
  window.show();
  return ui::LeaveProgram(app.exec());
}
