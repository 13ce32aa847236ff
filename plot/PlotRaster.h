#pragma once

// The plot's own line rasteriser, on device pixels.
//
// Pixel (c, r) covers [c, c + 1) x [r, r + 1) of the device plane; the inner area is the closed
// rectangle [0, w] x [0, h], whose right and bottom edges belong to the last column and row. A
// segment is clipped to the area in double precision first, so that no pixel arithmetic ever sees
// a far-away or non-finite coordinate. Then, in each column its x-range touches, it paints the
// contiguous run of rows from the row of the y where it enters the column to the row of the y
// where it leaves it, end pixels included. Every drawing path decomposes segments into these
// column runs through the functions below, so the in-order drawing and the buffered one of
// PlotImage agree pixel for pixel.

#include "ExactArithmetic.h"
#include "Processor.h"

namespace plot::raster {

// a > b ? a : b and a < b ? a : b, as the processor's scalar max and min instructions where it
// has them.
using kernels::Larger;
using kernels::Smaller;

// The one mapping from user to device coordinates along an axis: a user coordinate u lies at the
// fraction (u - origin) / extent of the area's `pixels` device pixels.
[[gnu::always_inline]] inline double ToDevice(double u, double origin, double extent,
                                              double pixels) {
  return (u - origin) / extent * pixels;
}

// Rows first..last, inclusive; empty when first > last.
struct RowRun {
  int first;
  int last;
};

// A double just below h, whose whole part is the last row, h - 1, for every h >= 1.
inline double LastRowEdge(int h) {
  const double edge = h;
  return edge - edge * 0x1p-52;
}

// The row of a device y, clamped to the area: rows 0 .. h - 1 for y in [0, h], and the nearest
// edge row beyond. lastRowEdge is LastRowEdge(h). Conditional selects, no library call.
[[gnu::always_inline]] inline int RowOf(double y, double lastRowEdge) {
  // Truncation is the floor here: the value is not negative.
  return static_cast<int>(Smaller(Larger(y, 0.0), lastRowEdge));
}

// The rows painted in one column by a piece of segment entering it at y = ya and leaving at yb.
[[gnu::always_inline]] inline RowRun ColumnRows(double ya, double yb, double lastRowEdge) {
  return {RowOf(Smaller(ya, yb), lastRowEdge), RowOf(Larger(ya, yb), lastRowEdge)};
}

namespace detail {

// Coordinates of smaller magnitude than this have differences whose product stays finite.
constexpr double kExactInterpolationLimit = 0x1p500;

// The other coordinate b at the point of a segment (a1, b1)-(a2, b2) where the first coordinate
// equals a, with a between a1 and a2 and a1 != a2. It is taken from the nearer end, product
// before quotient: b1 + (b2 - b1) * (a - a1) / (a2 - a1), or the same from (a2, b2). So where the
// differences, their product and the result are representable, as for segments between pixel
// centres, it is exact, and a segment through a pixel corner passes through it; and it does not
// depend on which end comes first. For far-away coordinates, whose product could overflow, the
// fraction is taken first from halved operands, which keeps every intermediate finite. Either
// way the result is held to the segment's own range of b, so rounding cannot carry it beyond.
inline double Interpolate(double a1, double b1, double a2, double b2, double a) {
  double b;
  if (Larger(Larger(a1, -a1), Larger(a2, -a2)) < kExactInterpolationLimit &&
      Larger(Larger(b1, -b1), Larger(b2, -b2)) < kExactInterpolationLimit) {
    const double from1 = a - a1;
    const double from2 = a - a2;
    const bool nearFirst =
        from1 == -from2 ? a1 < a2 : Larger(from1, -from1) < Larger(from2, -from2);
    b = (nearFirst ? b1 : b2) + (b2 - b1) * (nearFirst ? from1 : from2) / (a2 - a1);
  } else {
    double t = (a * 0.5 - a1 * 0.5) / (a2 * 0.5 - a1 * 0.5);
    t = t > 0.0 ? t : 0.0;
    t = t < 1.0 ? t : 1.0;
    b = b1 * (1.0 - t) + b2 * t;
  }
  const double low = b1 < b2 ? b1 : b2;
  const double high = b1 < b2 ? b2 : b1;
  return b < low ? low : (b > high ? high : b);
}

// Clips the segment to lo <= a <= hi along its first coordinate. Returns false when nothing of it
// is left. A clipped end is set exactly on the boundary.
inline bool ClipAxis(double& a1, double& b1, double& a2, double& b2, double lo, double hi) {
  if ((a1 < lo && a2 < lo) || (a1 > hi && a2 > hi)) return false;
  const double oa1 = a1, ob1 = b1, oa2 = a2, ob2 = b2;
  if (oa1 < lo || oa1 > hi) {
    a1 = oa1 < lo ? lo : hi;
    b1 = Interpolate(oa1, ob1, oa2, ob2, a1);
  }
  if (oa2 < lo || oa2 > hi) {
    a2 = oa2 < lo ? lo : hi;
    b2 = Interpolate(oa1, ob1, oa2, ob2, a2);
  }
  return true;
}

inline bool Finite(double v) {
  return v - v == 0.0;
}

}  // namespace detail

// Clips a device-coordinate segment to the area [0, w] x [0, h]. Returns false, leaving the
// coordinates unspecified, when none of it is visible or an end is not finite.
inline bool ClipSegment(double& x1, double& y1, double& x2, double& y2, int w, int h) {
  using detail::ClipAxis;
  using detail::Finite;
  if (!(Finite(x1) && Finite(y1) && Finite(x2) && Finite(y2))) return false;
  return ClipAxis(x1, y1, x2, y2, 0.0, w) && ClipAxis(y1, x1, y2, x2, 0.0, h);
}

// Decomposes a device-coordinate segment into its column runs, handed to run(column, rows) in
// the order the segment travels, from its first end to its second.
template <class RunSink>
void RasteriseSegment(double x1, double y1, double x2, double y2, int w, int h, RunSink&& run) {
  if (w <= 0 || h <= 0 || !ClipSegment(x1, y1, x2, y2, w, h)) return;
  const double lastRowEdge = LastRowEdge(h);
  const int lastColumn = w - 1;
  const auto columnOf = [lastColumn](double x) {
    const int c = static_cast<int>(x);
    return c < lastColumn ? c : lastColumn;
  };
  const int c1 = columnOf(x1);
  const int c2 = columnOf(x2);
  if (c1 == c2) {
    run(c1, ColumnRows(y1, y2, lastRowEdge));
    return;
  }
  // The y on the segment at a column edge x, exact at the ends.
  const auto yAt = [&](double x) {
    if (x == x1) return y1;
    if (x == x2) return y2;
    return detail::Interpolate(x1, y1, x2, y2, x);
  };
  const int step = c1 < c2 ? 1 : -1;
  double yEnter = y1;
  for (int c = c1; c != c2; c += step) {
    const double edge = step > 0 ? c + 1.0 : static_cast<double>(c);
    const double yLeave = yAt(edge);
    run(c, ColumnRows(yEnter, yLeave, lastRowEdge));
    yEnter = yLeave;
  }
  run(c2, ColumnRows(yEnter, y2, lastRowEdge));
}

}  // namespace plot::raster
