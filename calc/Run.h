#pragma once

// The run of a request on a trace surface: the map z -> z^2 + c iterated from the request's
// starting point, each iteration drawing one segment of each component's trace.
//
// The run hands the traces over in blocks of points (TraceSurface): it writes the plotted points
// of many iterations straight into the surface's memory (calc/BlockFill.h), and the surface draws
// the segments between them as if each had been drawn by a Line call in the run's order. The
// surface is a template parameter, so that the drawing inlines into the loop. A RunMonitor is
// asked every kCheckInterval iterations whether to go on.
//
// While it iterates, the run looks for the orbit's return to a state it was in
// (calc/RepeatSearch.h). Once found, the rest is drawn without iterating every step: from the
// points of one period where it is short enough to keep them (calc/KeptCycle.h), otherwise from
// a record of one period (calc/RecordedCycle.h).
//
// Like the orbit step of Orbit.h it uses, everything here must be built with the settings of
// kernels/CMakeLists.txt.

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "BlockFill.h"
#include "IterationX.h"
#include "KeptCycle.h"
#include "Orbit.h"
#include "PeriodRecord.h"
#include "PlotSurface.h"
#include "RecordedCycle.h"
#include "RepeatSearch.h"
#include "Request.h"
#include "RowCover.h"
#include "RunMonitor.h"

namespace calc {

namespace detail {

// Whether a cycle of `period` iterations is drawn from its points kept: one short enough to keep,
// unless the surface draws a column from covers and the period spans two of a record's blocks,
// where a column of a period or more costs one block of steps rather than a period of points.
template <TraceSurface S>
bool Kept(std::int64_t period, CycleSearch search, RecordSizes sizes) {
  if (period > kLongestKeptPeriod || search == CycleSearch::Recorded) return false;
  return !CoverSurface<S> || period < 2 * sizes.leastBlock;
}

// The run's loop: blocks of iterations, each drawn on the surface as one. A cycle to be drawn
// from a record is drawn from the next question to the monitor on, so that the record is made
// where the run was asked last.
template <bool Fractional, TraceSurface S, RunMonitor M>
RunOutcome Iterate(Orbit& orbit, double N, S& surface, M& monitor, CycleSearch search,
                   RecordSizes sizes) {
  using Status = RunOutcome::Status;
  surface.StartTraces(0.0f, Plot<Fractional>(orbit.X1, orbit.X2));
  const double lastIteration = std::floor(N);
  bool watching = search != CycleSearch::Off;
  Fill fill = watching ? ChooseFill<Fractional, true>() : ChooseFill<Fractional, false>();
  RepeatSearch repeats;
  std::int64_t recordedPeriod = 0;  // a period found, to be drawn from a record
  std::int64_t untilCheck = kCheckInterval;
  double I = 1;
  while (I <= lastIteration) {
    const TraceBlock block = surface.NextTraces(static_cast<float>(I));
    const double fitting =
        std::min({static_cast<double>(block.room), static_cast<double>(untilCheck),
                  lastIteration - I + 1, LastWholeUpTo(block.lastX) - I + 1});
    // At least the point at x fits; should a surface say otherwise, the run still moves on.
    assert(fitting >= 1);
    const auto count = std::max<std::int64_t>(static_cast<std::int64_t>(fitting), 1);
    PlottedRange range;
    const std::int64_t done = fill(orbit, block.points, count, I, repeats, range);
    I += static_cast<double>(done);
    surface.TakeTraces(done, static_cast<float>(I - 1), range);
    untilCheck -= done;
    if (untilCheck == 0) {
      untilCheck = kCheckInterval;
      if (!monitor.Continue(I - 1, N)) return {Status::Cancelled, Entry::N, I - 1};
      if constexpr (CoverSurface<S>) {
        if (recordedPeriod > 0 && WorthRecording(lastIteration - I + 1, recordedPeriod)) {
          if (const auto drawn = DrawRecordedCycle<Fractional>(orbit, I, N, surface, monitor,
                                                               recordedPeriod, sizes)) {
            return *drawn;
          }
        }
      }
      recordedPeriod = 0;
    }
    if (watching && repeats.Period() > 0) {
      // The orbit repeats: from iteration I on, its points are those of one period, in turn.
      watching = false;
      fill = ChooseFill<Fractional, false>();
      if (Kept<S>(repeats.Period(), search, sizes)) {
        return DrawKeptCycle<Fractional>(orbit, I, N, surface, monitor, repeats.Period());
      }
      recordedPeriod = repeats.Period();
    }
  }
  return {Status::Completed, Entry::N, std::max(0.0, lastIteration)};
}

}  // namespace detail

// Runs `request` on `traces`, whose width is already the count, `fractional` telling whether the
// fractional view is on. The run looks for the orbit's return to an earlier state and, once
// found, draws the rest without iterating: the very points, in the same order, so the surface
// shows what iterating every step would draw. Completed with floor(N) iterations, or Cancelled
// with those drawn when the monitor says stop.
template <TraceSurface S, RunMonitor M>
RunOutcome RunRequest(const Request& request, bool fractional, S& traces, M& monitor,
                      CycleSearch search = CycleSearch::On, RecordSizes sizes = {}) {
  kernels::Orbit orbit{request.X1, request.X2, request.Q1, request.Q2};
  return fractional ? detail::Iterate<true>(orbit, request.N, traces, monitor, search, sizes)
                    : detail::Iterate<false>(orbit, request.N, traces, monitor, search, sizes);
}

}  // namespace calc
