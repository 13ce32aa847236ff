#include <QApplication>

#include "DisplayCheck.h"
#include "Platform.h"
#include "QtTranslations.h"
#include "TitleBarFont.h"
#include "frmMandelbrot.h"

int main(int argc, char* argv[]) {
  ui::DisplayCheck display;
  QApplication app(argc, argv);
  display.Release();
  ui::InstallQtTranslations(app);
  ui::IntroduceProgram();
  ui::frmMandelbrot window;
  ui::FitCaptionInTitleBars(window.windowTitle(), window.width());
  window.show();
  return ui::LeaveProgram(app.exec());
}
