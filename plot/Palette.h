#pragma once

// The colours of a run's picture: the run names each line's stroke (calc::Stroke), and the plot
// side paints it in the colour given here.

#include <QRgb>

#include "PlotSurface.h"

namespace plot {

inline constexpr QRgb kAxisRgb = qRgb(170, 170, 170);     // grey
inline constexpr QRgb kFirstTraceRgb = qRgb(0, 0, 0);     // black
inline constexpr QRgb kSecondTraceRgb = qRgb(0, 0, 127);  // dark blue

// The colour a line of `stroke` is painted in.
constexpr QRgb RgbOf(calc::Stroke stroke) {
  switch (stroke) {
    case calc::Stroke::Axis:
      return kAxisRgb;
    case calc::Stroke::FirstTrace:
      return kFirstTraceRgb;
    case calc::Stroke::SecondTrace:
      return kSecondTraceRgb;
  }
  return kAxisRgb;
}

}  // namespace plot
