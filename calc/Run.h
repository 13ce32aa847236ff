#pragma once

// The run of a request on a trace surface: the map z -> z^2 + c iterated from the request's
// starting point, each iteration drawing one segment of each component's trace.
//
// The run hands the traces over in blocks of points (TraceSurface): it writes the plotted points
// of many iterations straight into the surface's memory, and the surface draws the segments
// between them as if each had been drawn by a Line call in the run's order. That keeps the loop
// down to the orbit's own arithmetic and one store per iteration. The surface is a template
// parameter, so that the drawing inlines into the loop. A RunMonitor is asked every
// kCheckInterval iterations whether to go on, which lets the window show progress and cancel.
//
// Like the orbit step of Orbit.h it uses, everything here must be built with the settings of
// kernels/CMakeLists.txt.

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "Dispatch.h"
#include "Orbit.h"
#include "PlotSurface.h"
#include "Request.h"
#include "RowCover.h"

namespace calc {

template <class M>
concept RunMonitor = requires(M& m, double i, double n) {
  { m.Continue(i, n) } -> std::same_as<bool>;
};

// A monitor that never interrupts.
struct NoMonitor {
  constexpr bool Continue(double, double) { return true; }
};

// Iterations between two questions to the monitor.
inline constexpr std::int64_t kCheckInterval = 1 << 14;

// The last whole number whose single-precision value is at most `x`, for x >= 1. Below 2^24 that
// is the whole part of x; from there on, single precision holds only some whole numbers, and those
// up to half-way to the next one round to x.
inline double LastWholeUpTo(float x) {
  const float next = std::nextafter(x, std::numeric_limits<float>::infinity());
  if (!std::isfinite(next)) return std::numeric_limits<double>::infinity();
  const double halfWay = (double{x} + double{next}) / 2;  // exact in double precision
  const double whole = std::floor(halfWay);
  // A whole number exactly half-way rounds to the one of the two with an even last digit.
  return whole == halfWay && static_cast<float>(whole) != x ? whole - 1 : whole;
}

// Whether the run looks for the orbit's return to a state it was in (see Calculate). Off, it
// iterates every step; the tests and the benchmark compare the two. Recorded draws every cycle
// as one too long to keep is drawn (calc/LongCycle.h), so that the tests and the fuzzer reach that
// path with short periods too.
enum class CycleSearch { On, Off, Recorded };

// The longest period whose points the run keeps to draw the rest of the run from: 256 KB.
inline constexpr std::int64_t kLongestKeptPeriod = 1 << 15;

namespace detail {

// The run is written in the kernels' terms.
using kernels::Advance;
using kernels::AdvanceFromLast;
using kernels::CleanVectorState;
using kernels::Components;
using kernels::FloorBy;
using kernels::HasIterated;
using kernels::Orbit;
using kernels::Plot;
using kernels::PlottedPoint;
using kernels::PlottedRange;

// Brent's search for a cycle, in constant memory: the state is compared with the one saved last,
// and the saved one is replaced once the stretch since it has grown to 1, 2, 4, 8, ... iterations.
// A match comes once the saved state lies on the cycle and the stretch has grown to the period,
// and any match is exact: the state after the match goes on as from the saved one. After its
// first iteration the orbit's state is its current point alone, the point computed last being
// the same, so the point's bits are all there is to compare.
//
// The loop looks at the state after every kWatchEvery-th iteration only, and saves it there, so a
// match with the saved state comes at a multiple of the period that is a multiple of eight as
// well: eight periods for an odd one, and a stretch that has to grow as far. The state four
// iterations after the saved one, found on the side when it is saved, is compared too: it matches
// at differences of four more than a multiple of eight, which halves the multiple for every
// period that is not a multiple of eight, at one more comparison every eight iterations.
struct CycleWatch {
  double savedX1 = std::numeric_limits<double>::quiet_NaN();  // NaN matches no point
  double savedX2 = std::numeric_limits<double>::quiet_NaN();
  double aheadX1 = std::numeric_limits<double>::quiet_NaN();  // kWatchAhead iterations later
  double aheadX2 = std::numeric_limits<double>::quiet_NaN();
  std::int64_t sinceSave = 0;
  std::int64_t stretch = 1;
  std::int64_t period = 0;  // 0 until found
};

inline constexpr std::int64_t kWatchEvery = 8;
inline constexpr std::int64_t kWatchAhead = kWatchEvery / 2;

[[gnu::always_inline]] inline bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The steps of a block: the point as the loop carries it, where the next step's plotted values go
// and the range taken so far.
template <bool Fractional, FloorBy floorBy>
struct BlockSteps {
  kernels::Carried point;
  kernels::Carried parameter;
  PlottedPoint* points;
  std::int64_t k = 0;  // the steps done
  kernels::PointRange range;

  // The steps up to `until`, in pairs where the loop takes them so.
  [[gnu::always_inline]] void StepTo(std::int64_t until) {
    PlottedPoint* p = points + k;
    PlottedPoint* const end = points + until;
    if constexpr (kernels::kAdvancesInPairs) {
      for (; end - p >= 2; p += 2) {
        kernels::AdvanceTwo<Fractional, floorBy>(point, parameter, p, range);
      }
    }
    for (; p != end; ++p) {
      AdvanceCarried<Fractional, floorBy>(point, parameter, *p);
      if constexpr (kernels::kRangeInLoop) range.Add(*p);
    }
    k = until;
  }
};

// The state kWatchAhead iterations after (x1, x2), which has iterated, taken by the plain step,
// which gives the loop's bits. Out of the loop, which asks for it once a stretch.
[[gnu::noinline, gnu::cold]] inline Components StateAhead(double x1, double x2, double q1,
                                                          double q2) {
  PlottedPoint unused;
  for (std::int64_t i = 0; i < kWatchAhead; ++i) AdvanceFromLast<false>(x1, x2, q1, q2, unused);
  return {x1, x2};
}

// After an iteration whose number is a multiple of the interval it looks at, the step count of
// the block being `k`: true once the state matches the one saved or the one ahead of it. (Q1, Q2)
// is the parameter.
[[gnu::always_inline]] inline bool Matches(CycleWatch& w, std::int64_t k, std::int64_t& savedAt,
                                           double X1, double X2, double Q1, double Q2) {
  // One double comparison first; the rest where it holds. The state ahead first, which gives
  // the smaller multiple where both match.
  if (X1 == w.aheadX1 && SameBits(X1, w.aheadX1) && SameBits(X2, w.aheadX2)) {
    w.period = k - savedAt - kWatchAhead;
    return true;
  }
  if (X1 == w.savedX1 && SameBits(X1, w.savedX1) && SameBits(X2, w.savedX2)) {
    w.period = k - savedAt;
    return true;
  }
  if (k - savedAt >= w.stretch) {
    w.savedX1 = X1;
    w.savedX2 = X2;
    const Components ahead = StateAhead(X1, X2, Q1, Q2);
    w.aheadX1 = ahead.first;
    w.aheadX2 = ahead.second;
    w.stretch *= 2;
    savedAt = k;
  }
  return false;
}

// Up to `count` iterations, their plotted points stored one after the other and their range
// taken into `range`; returns the iterations done, fewer than `count` when `Watch` and the
// orbit is found to repeat. Out of line, so that the loop has the registers to itself. The range
// is taken in along the way, where it costs two instructions per two points beside the orbit's
// chain, rather than in a second pass over the points; so is the comparison of the cycle search.
template <bool Fractional, FloorBy floorBy, bool Watch>
[[gnu::always_inline]] inline std::int64_t FillSteps(Orbit& orbit, PlottedPoint* points,
                                                     std::int64_t count, double firstIteration,
                                                     CycleWatch& watch, PlottedRange& taken) {
  CleanVectorState();
  CycleWatch w = watch;
  // The steps are counted by k alone: the last save was after step savedAt of this block (zero or
  // less for one in a block before). The state is looked at only after iterations whose number
  // is a multiple of kWatchEvery, which keeps the comparison off most steps; the period found is
  // then a multiple of the orbit's, which repeats as well.
  const auto before = static_cast<std::int64_t>(firstIteration) - 1;
  std::int64_t savedAt = -w.sinceSave;
  BlockSteps<Fractional, floorBy> steps{kernels::Carry(0, 0), kernels::Carry(0, 0), points, 0, {}};
  if (!HasIterated(orbit)) {
    // The first iteration, whose kept components are those of no point.
    Advance<Fractional, floorBy>(orbit, points[0]);
    if constexpr (kernels::kRangeInLoop) steps.range.Add(points[0]);
    steps.k = 1;
  }
  steps.point = kernels::Carry(orbit.X1, orbit.X2);
  steps.parameter = kernels::Carry(orbit.Q1, orbit.Q2);
  if constexpr (Watch) {
    const auto matches = [&] {
      return Matches(w, steps.k, savedAt, kernels::First(steps.point), kernels::Second(steps.point),
                     orbit.Q1, orbit.Q2);
    };
    // To the first multiple, then kWatchEvery steps at a time, then the rest of the block, which
    // ends before the next multiple.
    const std::int64_t phase = (before + steps.k) % kWatchEvery;
    bool found = false;
    if (phase != 0 && steps.k < count) {
      steps.StepTo(std::min(count, steps.k + kWatchEvery - phase));
      found = (before + steps.k) % kWatchEvery == 0 && matches();
    }
    while (!found && count - steps.k >= kWatchEvery) {
      steps.StepTo(steps.k + kWatchEvery);
      found = matches();
    }
    if (!found) steps.StepTo(count);
  } else {
    steps.StepTo(count);
  }
  const std::int64_t k = steps.k;
  if constexpr (!kernels::kRangeInLoop) {
    steps.range.AddAll(points, k);
  }
  w.sinceSave = k - savedAt;
  orbit.X1 = orbit.NextX1 = kernels::First(steps.point);
  orbit.X2 = orbit.NextX2 = kernels::Second(steps.point);
  watch = w;
  taken = steps.range.Range();
  return k;
}

// A block's steps, compiled for each processor (kernels/Dispatch.h).
template <bool Fractional, bool Watch>
struct FillLoop {
  static constexpr bool kTakesFractionalParts = Fractional;
  template <FloorBy floorBy>
  [[gnu::always_inline]] static std::int64_t Body(Orbit& orbit, PlottedPoint* points,
                                                  std::int64_t count, double firstIteration,
                                                  CycleWatch& watch, PlottedRange& taken) {
    return FillSteps<Fractional, floorBy, Watch>(orbit, points, count, firstIteration, watch,
                                                 taken);
  }
};

using Fill = std::int64_t (*)(Orbit&, PlottedPoint*, std::int64_t, double, CycleWatch&,
                              PlottedRange&);

template <bool Fractional, bool Watch>
Fill ChooseFill() {
  return kernels::Choose<FillLoop<Fractional, Watch>>();
}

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

template <bool Fractional, CoverSurface S, RunMonitor M>
std::optional<RunOutcome> DrawLongCycle(Orbit& orbit, double I, double N, S& surface, M& monitor,
                                        std::int64_t multiple);

// The run's loop: blocks of iterations, each drawn on the surface as one.
template <bool Fractional, TraceSurface S, RunMonitor M>
RunOutcome Iterate(Orbit& orbit, double N, S& surface, M& monitor, CycleSearch search) {
  using Status = RunOutcome::Status;
  surface.StartTraces(0.0f, Plot<Fractional>(orbit.X1, orbit.X2));
  const double lastIteration = std::floor(N);
  const RunOutcome completed{Status::Completed, Entry::N, std::max(0.0, lastIteration)};
  Fill fill =
      search != CycleSearch::Off ? ChooseFill<Fractional, true>() : ChooseFill<Fractional, false>();
  CycleWatch watch;
  std::int64_t untilCheck = kCheckInterval;
  double I = 1;
  // Step by step, asking the monitor every kCheckInterval iterations, until the orbit repeats.
  while (I <= lastIteration) {
    const TraceBlock block = surface.NextTraces(static_cast<float>(I));
    const double fitting =
        std::min({static_cast<double>(block.room), static_cast<double>(untilCheck),
                  lastIteration - I + 1, LastWholeUpTo(block.lastX) - I + 1});
    // At least the point at x fits; should a surface say otherwise, the run still moves on.
    assert(fitting >= 1);
    const auto count = std::max<std::int64_t>(static_cast<std::int64_t>(fitting), 1);
    PlottedRange range;
    const std::int64_t done = fill(orbit, block.points, count, I, watch, range);
    I += static_cast<double>(done);
    surface.TakeTraces(done, static_cast<float>(I - 1), range);
    untilCheck -= done;
    if (untilCheck == 0) {
      untilCheck = kCheckInterval;
      if (!monitor.Continue(I - 1, N)) return {Status::Cancelled, Entry::N, I - 1};
    }
    if (watch.period > kLongestKeptPeriod ||
        (watch.period > 0 && search == CycleSearch::Recorded)) {
      // The cycle is too long to keep: drawn from a record of it where the surface takes one,
      // otherwise on step by step.
      if constexpr (CoverSurface<S>) {
        if (const auto drawn =
                DrawLongCycle<Fractional>(orbit, I, N, surface, monitor, watch.period)) {
          return *drawn;
        }
      }
      fill = ChooseFill<Fractional, false>();
      watch.period = 0;
    } else if (watch.period > 0) {
      break;
    }
  }
  if (I > lastIteration) return completed;

  // The orbit repeats: from iteration I on, its points are those of one period, in turn, so the
  // rest of the run is drawn from them. Where a surface's block folds repeats, a block that spans
  // whole periods and more is cut after its last whole period, and only its first point and that
  // period are handed over, whatever the iterations it spans; the part-period after it goes in the
  // next block. So a fold needs room for one period and a point, which an emptied store has.
  // The monitor is asked at multiples of kCheckInterval as before, but only once the work since
  // it was last asked comes to as many points, and then at the block's last multiple: a check
  // at its first would cut the block short and leave the fold after it the room that is left.
  std::vector<PlottedPoint> period(static_cast<std::size_t>(watch.period));
  {
    Orbit o = orbit;
    PlottedRange unused;
    ChooseFill<Fractional, false>()(o, period.data(), watch.period, I, watch, unused);
  }
  const double first = I;
  const std::int64_t length = watch.period;
  std::int64_t work = 0;
  while (I <= lastIteration) {
    const TraceBlock block = surface.NextTraces(static_cast<float>(I));
    double last = std::max(I, std::min(lastIteration, LastWholeUpTo(block.lastX)));
    double check = 0;
    if (work >= kCheckInterval) {
      const double latest = std::floor(last / kCheckInterval) * kCheckInterval;
      if (latest >= I) last = check = latest;
    }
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
    if (check == last && check != 0) {
      work = 0;
      if (!monitor.Continue(last, N)) return {Status::Cancelled, Entry::N, last};
    }
  }
  return completed;
}

}  // namespace detail

// Runs `request` on `traces`, whose width is already the count, `fractional` telling whether the
// fractional view is on. The run looks for the orbit's return to an earlier state and, once
// found, draws the rest without iterating: the very points, in the same order, so the surface
// shows what iterating every step would draw. Completed with floor(N) iterations, or Cancelled
// with those drawn when the monitor says stop.
template <TraceSurface S, RunMonitor M>
RunOutcome RunRequest(const Request& request, bool fractional, S& traces, M& monitor,
                      CycleSearch search = CycleSearch::On) {
  kernels::Orbit orbit{request.X1, request.X2, request.Q1, request.Q2};
  return fractional ? detail::Iterate<true>(orbit, request.N, traces, monitor, search)
                    : detail::Iterate<false>(orbit, request.N, traces, monitor, search);
}

}  // namespace calc

#include "LongCycle.h"
