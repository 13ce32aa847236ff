// Prints what the tests that drive the built program under an X server or a compositor check it
// against, as the program states it, for them to read with eval:
//
//   window_width=WIDTH
//   window_height=HEIGHT
//   place_NAME='LEFT TOP WIDTH HEIGHT'   (each control by its objectName, within the window)
//   plot_inner='LEFT TOP WIDTH HEIGHT'   (the plot area's inner area, where the run draws)
//   caption='CAPTION'                    (the window's title)
//   app_id=ID                            (the desktop entry the windows belong to)
//   axis_colour='#RRGGBB'                (each stroke's colour, as ImageMagick writes it)
//   first_trace_colour='#RRGGBB'
//   second_trace_colour='#RRGGBB'
//
// usage: WindowLayout

#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QGuiApplication>
#include <cstdio>

#include "Palette.h"
#include "Platform.h"
#include "frmMandelbrot.h"

namespace {

void PrintColour(const char* name, QRgb rgb) {
  std::printf("%s='%s'\n", name, QColor(rgb).name().toUpper().toUtf8().constData());
}

}  // namespace

int main(int argc, char* argv[]) {
  // The window is made for its caption alone, on no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::IntroduceProgram();

  const QSize size = ui::frmMandelbrot::ClientSize();
  std::printf("window_width=%d\nwindow_height=%d\n", size.width(), size.height());
  for (const ui::frmMandelbrot::Placed& control : ui::frmMandelbrot::Layout()) {
    const QRect& r = control.place;
    std::printf("place_%s='%d %d %d %d'\n", control.objectName, r.x(), r.y(), r.width(),
                r.height());
  }
  const QRect inner = ui::frmMandelbrot::PlotInnerArea();
  std::printf("plot_inner='%d %d %d %d'\n", inner.x(), inner.y(), inner.width(), inner.height());

  // A caption with a quote in it would need quoting of its own; the window's has none.
  const ui::frmMandelbrot window;
  std::printf("caption='%s'\n", window.windowTitle().toUtf8().constData());
  std::printf("app_id=%s\n", QGuiApplication::desktopFileName().toUtf8().constData());
  PrintColour("axis_colour", plot::kAxisRgb);
  PrintColour("first_trace_colour", plot::kFirstTraceRgb);
  PrintColour("second_trace_colour", plot::kSecondTraceRgb);
  return 0;
}
