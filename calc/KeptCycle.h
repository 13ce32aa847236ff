#pragma once

// Cycles short enough to keep their points: the rest of a run drawn from one period's points, in
// turn, without iterating.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "BlockFill.h"
#include "IterationX.h"
#include "Orbit.h"
#include "PlotSurface.h"
#include "Request.h"
#include "RunMonitor.h"

namespace calc {

// The longest period whose points the run keeps to draw the rest of the run from: 256 KB.
inline constexpr std::int64_t kLongestKeptPeriod = 1 << 15;

namespace detail {

// The points of iterations from `from` on, `count` of them, of an orbit whose points from
// iteration `first` on are those of `period`, in turn.
inline void CopyPeriodic(const std::vector<PlottedPoint>& period, double first, double from,
                         std::int64_t count, PlottedPoint* points, PlottedRange& range) {
  const auto length = static_cast<std::int64_t>(period.size());
  std::int64_t phase = static_cast<std::int64_t>(from - first) % length;
  for (std::int64_t k = 0; k < count; ++k) {
    points[k] = period[static_cast<std::size_t>(phase)];
    range.Add(points[k]);
    if (++phase == length) phase = 0;
  }
}

// The rest of the run from iteration I on, for an orbit whose points from there on are those of
// one period of `length` iterations, in turn. Where a surface's block folds repeats, a block that
// spans whole periods and more is cut after its last whole period, and only its first point and
// that period are handed over, whatever the iterations it spans; the part-period after it goes in
// the next block. So a fold needs room for one period and a point, which an emptied store has.
// The monitor is asked at multiples of kCheckInterval as before, but only once the work since it
// was last asked comes to as many points, and then at the block's last multiple: a check at its
// first would cut the block short and leave the fold after it the room that is left.
template <bool Fractional, TraceSurface S, RunMonitor M>
RunOutcome DrawKeptCycle(const Orbit& orbit, double I, double N, S& surface, M& monitor,
                         std::int64_t length) {
  using Status = RunOutcome::Status;
  const double lastIteration = std::floor(N);
  std::vector<PlottedPoint> period(static_cast<std::size_t>(length));
  {
    Orbit o = orbit;
    PlottedRange unused;
    RepeatSearch search;
    ChooseFill<Fractional, false>()(o, period.data(), length, I, search, unused);
  }
  const double first = I;
  std::int64_t work = 0;
  while (I <= lastIteration) {
    const TraceBlock block = surface.NextTraces(static_cast<float>(I));
    const Stretch stretch = NextStretch(I, lastIteration, block.lastX, work);
    double last = stretch.last;
    const auto span = static_cast<std::int64_t>(last - I) + 1;
    PlottedRange range;
    std::int64_t written = 0;
    if (block.foldsRepeats && span > 2 * length && 1 + length <= block.room) {
      // The segments left out, between the first point and the last period, come again there.
      last = I + static_cast<double>((span - 1) / length * length);
      CopyPeriodic(period, first, I, 1, block.points, range);
      CopyPeriodic(period, first, last - static_cast<double>(length - 1), length, block.points + 1,
                   range);
      written = 1 + length;
    } else {
      written = std::max<std::int64_t>(std::min(span, block.room), 1);
      CopyPeriodic(period, first, I, written, block.points, range);
      last = I + static_cast<double>(written - 1);
    }
    I = last + 1;
    surface.TakeTraces(written, static_cast<float>(last), range);
    work += written + 1;
    if (stretch.asks && last == stretch.last) {
      work = 0;
      if (!monitor.Continue(last, N)) return {Status::Cancelled, Entry::N, last};
    }
  }
  return {Status::Completed, Entry::N, std::max(0.0, lastIteration)};
}

}  // namespace detail

}  // namespace calc
