#pragma once

// Cycles too long to keep their points: the rest of a run drawn from a record of one period
// (calc/PeriodRecord.h), column by column. A column's stretch that holds a whole block of the
// record takes its rows from the record's covers; a shorter one is iterated step by step from
// the state the stretch before it ended in.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "BlockFill.h"
#include "IterationX.h"
#include "Orbit.h"
#include "PeriodRecord.h"
#include "PlotSurface.h"
#include "Request.h"
#include "RowCover.h"
#include "RunMonitor.h"

namespace calc::detail {

// Whether drawing the `rest` iterations of a run from a record of its period is worth the
// record's cost, about that of iterating one period.
inline bool WorthRecording(double rest, std::int64_t period) {
  return rest > 1.5 * static_cast<double>(period);
}

// The iterations from I to `last` of a column whose stretch after iteration I the record
// spans: iteration I's segment, which leads into the column, then the stretch's cover. Returns
// the work, in steps.
template <bool Fractional, CoverSurface S>
std::int64_t DrawCovered(PeriodRecord<Fractional, S>& record, Orbit& orbit, double I, double last,
                         std::int64_t phase, const TraceBlock& block, S& surface, RowCover& cover) {
  RepeatSearch unused;
  PlottedRange range;
  ChooseFill<Fractional, false>()(orbit, block.points, 1, I, unused, range);
  const PlottedPoint start = block.points[0];
  surface.TakeTraces(1, static_cast<float>(I), range);
  PlottedPoint end;
  const std::int64_t work =
      record.CoverStretch(phase, static_cast<std::int64_t>(last - I), start, orbit, cover, end);
  surface.TakeCover(cover, end, static_cast<float>(last));
  return 1 + work;
}

// The rest of a run from iteration I on, for an orbit that returns to its state, the one after
// iteration I - 1, after `multiple` steps: drawn from a record of its period, as iterating every
// step would draw it. The monitor is asked once the work since it was asked last comes to
// kCheckInterval steps, at a multiple of kCheckInterval, and while the record is made, again at
// I - 1, where the run was asked last. Gives nothing, and changes nothing, when the orbit does
// not return within `multiple` steps.
template <bool Fractional, CoverSurface S, RunMonitor M>
std::optional<RunOutcome> DrawRecordedCycle(Orbit& orbit, double I, double N, S& surface,
                                            M& monitor, std::int64_t multiple, RecordSizes sizes) {
  using Status = RunOutcome::Status;
  PeriodRecord<Fractional, S> record(orbit, multiple, surface, sizes,
                                     [&] { return monitor.Continue(I - 1, N); });
  const std::int64_t period = record.Period();
  if (record.Cancelled()) return RunOutcome{Status::Cancelled, Entry::N, I - 1};
  if (period == 0) return std::nullopt;
  const double lastIteration = std::floor(N);
  // The segment of iteration `first` is phase 0; the counts are whole numbers below 2^53.
  const auto first = static_cast<std::int64_t>(I);
  const auto phaseOf = [&](double i) { return (static_cast<std::int64_t>(i) - first) % period; };
  const Fill fill = ChooseFill<Fractional, false>();
  RowCover cover;
  RepeatSearch unused;
  std::int64_t work = 0;
  while (I <= lastIteration) {
    const TraceBlock block = surface.NextTraces(static_cast<float>(I));
    const Stretch stretch = NextStretch(I, lastIteration, block.lastX, work);
    double last = stretch.last;
    if (surface.CoverColumn() &&
        record.Spans(phaseOf(I + 1), static_cast<std::int64_t>(last - I))) {
      work += DrawCovered(record, orbit, I, last, phaseOf(I + 1), block, surface, cover);
    } else {
      last = std::min(last, I + static_cast<double>(std::max<std::int64_t>(block.room, 1) - 1));
      const auto count = static_cast<std::int64_t>(last - I) + 1;
      PlottedRange range;
      fill(orbit, block.points, count, I, unused, range);
      surface.TakeTraces(count, static_cast<float>(last), range);
      work += count;
    }
    I = last + 1;
    if (stretch.asks && last == stretch.last) {
      work = 0;
      if (!monitor.Continue(last, N)) return RunOutcome{Status::Cancelled, Entry::N, last};
    }
  }
  return RunOutcome{Status::Completed, Entry::N, std::max(0.0, lastIteration)};
}

}  // namespace calc::detail
