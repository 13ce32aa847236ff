#pragma once

// What a calculation run draws on.

#include <concepts>
#include <cstdint>

#include "calc/Colour.h"
#include "calc/PlottedPoint.h"

namespace calc {

// The plot surface's operations. SetWidth replaces the width of the user coordinates and returns
// false, changing nothing, when it refuses the width (0 is refused).
template <class S>
concept PlotSurface = requires(S& s, float f, Colour c) {
  { s.SetWidth(f) } -> std::same_as<bool>;
  s.Clear();
  s.Refresh();
  s.Line(f, f, f, f, c);
};

// Where a trace surface takes the next points of both traces of a run: room for `room` points,
// one per iteration, each of which must lie at an x no greater than `lastX`.
struct TraceBlock {
  PlottedPoint* points;
  std::int64_t room;
  float lastX;
};

// A plot surface that takes the two traces of a run in blocks of points.
//   StartTraces(x, p, colours)  the traces begin at (x, p.first) and (x, p.second), in the first
//                               and second colour
//   NextTraces(x)               a block whose first point lies at x; it has room for at least
//                               that point, and x is no greater than its lastX
//   TakeTraces(n, x, range)     the first n points of the block are written, the last at x, and
//                               `range` is their range of values
// The points of a block are those of consecutive iterations I, each at x = I in single
// precision, so their x grow, within a block and from one block to the next, and a surface needs
// only the first and the last. Taking a block draws, for each of its points in order, the segment
// of the first trace from the point before, then that of the second, each unless an end is NaN.
// Between NextTraces and TakeTraces nothing but the block's points is written.
template <class S>
concept TraceSurface = PlotSurface<S> &&
    requires(S& s, float x, PlottedPoint p, Colour c, std::int64_t n, PlottedRange r) {
  s.StartTraces(x, p, c, c);
  { s.NextTraces(x) } -> std::same_as<TraceBlock>;
  s.TakeTraces(n, x, r);
};

}  // namespace calc
