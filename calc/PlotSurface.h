#pragma once

// What a calculation run draws on.

#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>

#include "PlottedPoint.h"

namespace calc {

// What a line of the run's picture is: the axis or a segment of one of the traces. The run says
// which, and the surface chooses how each looks.
enum class Stroke : std::uint8_t { Axis, FirstTrace, SecondTrace };

// The plot surface's operations. SetWidth replaces the width of the user coordinates and returns
// false, changing nothing, when it refuses the width (0 is refused). Line draws a line of the
// given stroke.
template <class S>
concept PlotSurface = requires(S& s, float f, Stroke stroke) {
  { s.SetWidth(f) } -> std::same_as<bool>;
  s.Clear();
  s.Refresh();
  s.Line(f, f, f, f, stroke);
};

// Where a trace surface takes the next points of both traces of a run: room for `room` points,
// one per iteration, each of which must lie at an x no greater than `lastX`.
//
// `foldsRepeats` says that the surface draws the block the same when, after its first point, a
// stretch of points is left out whose segments all come again, in the same order, among the
// block's later ones: as an image does that composites a block within one column of pixels,
// where a later segment covers an earlier one of the same values. The run then leaves out whole
// periods of an orbit that repeats.
struct TraceBlock {
  kernels::PlottedPoint* points;
  std::int64_t room;
  float lastX;
  bool foldsRepeats = false;
};

// A plot surface that takes the two traces of a run in blocks of points.
//   StartTraces(x, p)           the traces begin at (x, p.first) and (x, p.second)
//   NextTraces(x)               a block whose first point lies at x; it has room for at least
//                               that point, and x is no greater than its lastX
//   TakeTraces(n, x, range)     the first n points of the block are written, the last at x, and
//                               `range` is their range of values
// The points of a block are those of consecutive iterations I, each at x = I in single
// precision, so their x grow, within a block and from one block to the next, and a surface needs
// only the first and the last. Taking a block draws, for each of its points in order, the segment
// of the first trace from the point before, then that of the second, each unless an end is NaN:
// a line of Stroke::FirstTrace, then one of Stroke::SecondTrace.
// Between NextTraces and TakeTraces nothing but the block's points is written.
template <class S>
concept TraceSurface = PlotSurface<S> &&
    requires(S& s, float x, kernels::PlottedPoint p, std::int64_t n, kernels::PlottedRange r) {
  s.StartTraces(x, p);
  { s.NextTraces(x) } -> std::same_as<TraceBlock>;
  s.TakeTraces(n, x, r);
};

// Serves a surface that draws segment by segment with the blocks of a trace surface, so that every
// run goes through the one loop: each point of a block becomes the Line calls of its two segments,
// in the run's order. The x of a block's points are those of consecutive iterations from the x it
// was asked for; that x is the iteration's number exactly up to 2^24, and beyond, where single
// precision no longer holds every whole number, a block holds the iterations at that x alone.
template <PlotSurface S>
class SegmentTraces {
 public:
  explicit SegmentTraces(S& surface)
      : surface_(surface), points_(new kernels::PlottedPoint[kRoom]) {}

  bool SetWidth(float width) { return surface_.SetWidth(width); }
  void Clear() { surface_.Clear(); }
  void Refresh() { surface_.Refresh(); }
  void Line(float x1, float y1, float x2, float y2, Stroke stroke) {
    surface_.Line(x1, y1, x2, y2, stroke);
  }

  void StartTraces(float x, kernels::PlottedPoint start) {
    end_ = start;
    endX_ = x;
  }
  TraceBlock NextTraces(float x) {
    blockX_ = x;
    return {points_.get(), kRoom, x < kExactX ? std::numeric_limits<float>::max() : x};
  }
  void TakeTraces(std::int64_t count, float lastX, const kernels::PlottedRange&) {
    for (std::int64_t k = 0; k < count; ++k) {
      const kernels::PlottedPoint next = points_.get()[k];
      const float x = blockX_ < kExactX ? static_cast<float>(double{blockX_} + double(k)) : blockX_;
      if (kernels::Drawable(end_.first, next.first)) {
        surface_.Line(endX_, end_.first, x, next.first, Stroke::FirstTrace);
      }
      if (kernels::Drawable(end_.second, next.second)) {
        surface_.Line(endX_, end_.second, x, next.second, Stroke::SecondTrace);
      }
      end_ = next;
      endX_ = x;
    }
    endX_ = lastX;
  }

 private:
  static constexpr std::int64_t kRoom = 4096;
  static constexpr float kExactX = 0x1p24f;

  S& surface_;
  std::unique_ptr<kernels::PlottedPoint[]> points_;
  kernels::PlottedPoint end_{};
  float endX_ = 0;
  float blockX_ = 0;
};

}  // namespace calc
