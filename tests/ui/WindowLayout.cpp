// Prints the window's size and its controls' places, as the program lays them out, in logical
// pixels, for the tests that drive the built program under an X server or a compositor to read
// with eval:
//
//   window_width=WIDTH
//   window_height=HEIGHT
//   place_NAME='LEFT TOP WIDTH HEIGHT'   (each control by its objectName, within the window)
//   plot_inner='LEFT TOP WIDTH HEIGHT'   (the plot area's inner area, where the run draws)
//
// usage: window-layout

#include <cstdio>

#include "frmMandelbrot.h"

int main() {
  const QSize size = ui::frmMandelbrot::ClientSize();
  std::printf("window_width=%d\nwindow_height=%d\n", size.width(), size.height());
  for (const ui::frmMandelbrot::Placed& control : ui::frmMandelbrot::Layout()) {
    const QRect& r = control.place;
    std::printf("place_%s='%d %d %d %d'\n", control.objectName, r.x(), r.y(), r.width(),
                r.height());
  }
  const QRect inner = ui::frmMandelbrot::PlotInnerArea();
  std::printf("plot_inner='%d %d %d %d'\n", inner.x(), inner.y(), inner.width(), inner.height());
  return 0;
}
