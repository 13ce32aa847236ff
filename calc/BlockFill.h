#pragma once

// The run's loop over one block of iterations: the orbit's step, each plotted point stored one
// after the other and their range taken, and, while the run looks for a return to an earlier
// state, each state tested for it beside the chain (calc/RepeatSearch.h).
//
// Like the orbit step of Orbit.h it uses, everything here must be built with the settings of
// kernels/CMakeLists.txt.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Dispatch.h"
#include "Orbit.h"
#include "PlottedPoint.h"
#include "Processor.h"
#include "RepeatSearch.h"
#include "StateMarks.h"
#include "UncheckedStep.h"

namespace calc::detail {

// The run is written in the kernels' terms.
using kernels::Advance;
using kernels::AdvanceCarried;
using kernels::CleanVectorState;
using kernels::FloorBy;
using kernels::HasIterated;
using kernels::Orbit;
using kernels::Plot;
using kernels::PlottedPoint;
using kernels::PlottedRange;

// The steps of a block: the point as the loop carries it, where the next step's plotted values go
// and the range taken so far.
template <bool Fractional, FloorBy floorBy>
struct BlockSteps {
  kernels::Carried point;
  kernels::Carried parameter;
  PlottedPoint* points;
  std::int64_t k = 0;  // the steps done
  kernels::PointRange range;

  // Where the loop's plotted values follow its chain from memory, the pairs of steps they lag
  // behind: far enough that the states are long stored when they are read, near enough that
  // they are still in the nearest cache. A power of two.
  static constexpr std::ptrdiff_t kLag = 32;

  // Whether a stretch takes its range along the way: where the loop does (kRangeInLoop), and
  // where the plotted values follow the chain from memory, which leaves the registers free for
  // it. Elsewhere the stretch takes it in a pass over its points at its end.
  template <bool Checked>
  static constexpr bool kRangeAlong = kernels::kRangeInLoop ||
                                      (kernels::kHasUncheckedStep && !Checked);

  // The steps up to `until`, in pairs where the loop takes them so; where the orbit is far from
  // overflow, without the test for it (kernels/UncheckedStep.h), unless the stretch overflows.
  [[gnu::always_inline]] void StepTo(std::int64_t until) {
    if constexpr (kernels::kHasUncheckedStep) {
      if (kernels::FarFromOverflow(kernels::First(point), kernels::Second(point),
                                   kernels::First(parameter), kernels::Second(parameter))) {
        const BlockSteps before = *this;
        StepsTo<false>(until);
        if (kernels::FiniteOnes(kernels::First(point), kernels::Second(point)) == 3) return;
        *this = before;
      }
    }
    StepsTo<true>(until);
  }

  // One step, tested for overflow where `Checked`.
  template <bool Checked>
  [[gnu::always_inline]] static void Step(kernels::Carried& x, const kernels::Carried& c,
                                          PlottedPoint& plotted) {
    if constexpr (Checked) {
      AdvanceCarried<Fractional, floorBy>(x, c, plotted);
    } else {
      kernels::AdvanceUnchecked<Fractional, floorBy>(x, c, plotted);
    }
  }

  template <bool Checked>
  [[gnu::always_inline]] void StepsTo(std::int64_t until) {
    kernels::Carried x = point;
    const kernels::Carried c = parameter;
    kernels::PointRange r = range;
    PlottedPoint* p = points + k;
    PlottedPoint* const end = points + until;
    if constexpr (kernels::kHasUncheckedStep && !Checked) {
      // As in WatchSteps: the chain runs ahead, the plotted values follow from memory.
      alignas(16) double ring[kLag][4];
      PlottedPoint* const start = p;
      std::ptrdiff_t stepped = 0;
      for (; end - p >= 2; p += 2, ++stepped) {
        double* const two = ring[stepped & (kLag - 1)];
        if (stepped >= kLag) {
          kernels::PlotStoredTwo<Fractional, floorBy>(two, start + 2 * (stepped - kLag), r);
        }
        kernels::StepUnchecked(x, c);
        kernels::StoreState(x, two);
        kernels::StepUnchecked(x, c);
        kernels::StoreState(x, two + 2);
      }
      for (std::ptrdiff_t taken = std::max<std::ptrdiff_t>(stepped - kLag, 0); taken < stepped;
           ++taken) {
        kernels::PlotStoredTwo<Fractional, floorBy>(ring[taken & (kLag - 1)], start + 2 * taken, r);
      }
    } else if constexpr (kernels::kAdvancesInPairs) {
      for (; end - p >= 2; p += 2) kernels::AdvanceTwo<Fractional, floorBy>(x, c, p, r);
    }
    for (; p != end; ++p) {
      Step<Checked>(x, c, *p);
      if constexpr (kRangeAlong<Checked>) r.Add(*p);
    }
    if constexpr (!kRangeAlong<Checked>) r.AddAll(points + k, until - k);
    point = x;
    range = r;
    k = until;
  }

  // The same, each state tested for a return, the iteration of points[j] being before + j + 1;
  // true, with the steps up to the state that returned, once the search finds one. The state is
  // saved at the iterations the search names, wherever the block starts, so the search finds a
  // cycle at the same iteration however the run is cut in blocks.
  [[gnu::always_inline]] bool WatchTo(std::int64_t until, RepeatSearch& search,
                                      std::int64_t before) {
    for (;;) {
      const std::int64_t save = search.NextSave() - before;
      const std::int64_t stop = std::min(until, save);
      if (WatchPart(stop, search, before)) return true;
      if (stop != save) return false;
      search.Save(before + k, kernels::First(point), kernels::Second(point));
      if (k == until) return false;
    }
  }

  // WatchTo up to `until`, no state saved on the way; where the orbit is far from overflow,
  // without the test for it, as StepTo.
  [[gnu::always_inline]] bool WatchPart(std::int64_t until, RepeatSearch& search,
                                        std::int64_t before) {
    if constexpr (kernels::kHasUncheckedStep) {
      if (kernels::FarFromOverflow(kernels::First(point), kernels::Second(point),
                                   kernels::First(parameter), kernels::Second(parameter))) {
        const BlockSteps start = *this;
        const Watched watched = WatchSteps<false>(until, search, before);
        if (watched != Watched::Overflowed) return watched == Watched::Found;
        *this = start;
      }
    }
    return WatchSteps<true>(until, search, before) == Watched::Found;
  }

  enum class Watched { Done, Found, Overflowed };

  // The search's look at the two states stored at `two`, after iterations `at` and at + 1, of an
  // unchecked stretch: 0 where it goes on, else 1 or 2 for the state it stops at, `watched` then
  // saying why.
  [[gnu::noinline]] static int LookAtStored(const double* two, std::int64_t at,
                                            RepeatSearch& search, Watched& watched) {
    for (int i = 0; i < 2; ++i) {
      const double x1 = two[2 * i];
      const double x2 = two[2 * i + 1];
      if (kernels::FiniteOnes(x1, x2) != 3) {
        watched = Watched::Overflowed;
        return i + 1;
      }
      if (search.Look(at + i, x1, x2)) {
        watched = Watched::Found;
        return i + 1;
      }
    }
    return 0;
  }

  // The steps of WatchPart, each tested for overflow where `Checked`; unchecked, the stretch
  // ends as Overflowed at a state that is not finite, where the search looks or at its end, and
  // the search looks at finite states alone, which it may look at again. A return found at the
  // first of a pair leaves the second's point stored and in the range: more room than the points
  // need, which changes nothing drawn.
  template <bool Checked>
  [[gnu::always_inline]] Watched WatchSteps(std::int64_t until, RepeatSearch& search,
                                            std::int64_t before) {
    // The loop's values in locals of its own, so that they stay in registers beside the search's
    // call, which is rare.
    kernels::Carried x = point;
    const kernels::Carried c = parameter;
    kernels::PointRange r = range;
    kernels::MarkTest test = kernels::MakeMarkTest(search.SavedX1(), search.Mask());
    PlottedPoint* p = points + k;
    PlottedPoint* const end = points + until;
    Watched watched = Watched::Done;
    // Whether the search, looking at `state` after iteration `at`, finds a return.
    const auto look = [&](const kernels::Carried& state, std::int64_t at) {
      if (!Checked && kernels::FiniteOnes(kernels::First(state), kernels::Second(state)) != 3) {
        watched = Watched::Overflowed;
        return true;
      }
      if (!search.Look(at, kernels::First(state), kernels::Second(state))) return false;
      watched = Watched::Found;
      return true;
    };
    if constexpr (kernels::kHasUncheckedStep && !Checked) {
      // The chain alone runs ahead: each pair of states is stored as it comes, and its plotted
      // values, range and test are taken kLag pairs later from memory, beside the chain but not
      // waiting on it. A return found there takes the loop back to the state that returned, the
      // states after it stepped for nothing.
      alignas(16) double ring[kLag][4];
      PlottedPoint* const start = p;
      std::ptrdiff_t taken = 0;  // pairs whose plotted values are taken
      // Takes pair `taken`; true when the loop stops at one of its states, x and p then set to it.
      // The rare case is out of line, so that the loop's values stay in registers.
      const auto take = [&](kernels::Carried& state, PlottedPoint*& next) [[gnu::always_inline]] {
        const double* const two = ring[taken & (kLag - 1)];
        PlottedPoint* const q = start + 2 * taken;
        ++taken;
        kernels::PlotStoredTwo<Fractional, floorBy>(two, q, r);
        if (kernels::HitStoredTwo(two, test) == 0) [[likely]]
          return false;
        const int stop = LookAtStored(two, before + (q - points) + 1, search, watched);
        test = kernels::MakeMarkTest(search.SavedX1(), search.Mask());
        if (stop == 0) return false;
        state = kernels::LoadState(two + 2 * (stop - 1));
        next = q + stop;
        return true;
      };
      bool stopped = false;
      for (std::ptrdiff_t stepped = 0; end - p >= 2; p += 2, ++stepped) {
        double* const two = ring[stepped & (kLag - 1)];
        if (stepped >= kLag && take(x, p)) {
          stopped = true;
          break;
        }
        kernels::StepUnchecked(x, c);
        kernels::StoreState(x, two);
        kernels::StepUnchecked(x, c);
        kernels::StoreState(x, two + 2);
      }
      if (!stopped) {
        const std::ptrdiff_t stepped = (p - start) / 2;
        while (taken < stepped) {
          if (take(x, p)) break;
        }
      }
    } else if constexpr (kernels::kAdvancesInPairs) {
      for (; end - p >= 2; p += 2) {
        kernels::Carried first;
        kernels::AdvanceTwoKeeping<Fractional, floorBy, Checked>(x, c, p, r, first);
        if (kernels::HitEither(first, x, test) != 0) [[unlikely]] {
          const std::int64_t at = before + (p - points) + 1;
          if (look(first, at)) {
            x = first;
            p += 1;
            break;
          }
          if (look(x, at + 1)) {
            p += 2;
            break;
          }
          test = kernels::MakeMarkTest(search.SavedX1(), search.Mask());
        }
      }
    }
    for (; watched == Watched::Done && p != end;) {
      Step<Checked>(x, c, *p);
      if constexpr (kRangeAlong<Checked>) r.Add(*p);
      ++p;
      if (kernels::Hit(x, test) != 0) [[unlikely]] {
        look(x, before + (p - points));
        test = kernels::MakeMarkTest(search.SavedX1(), search.Mask());
      }
    }
    if (!Checked && watched == Watched::Done &&
        kernels::FiniteOnes(kernels::First(x), kernels::Second(x)) != 3) {
      watched = Watched::Overflowed;
    }
    if constexpr (!kRangeAlong<Checked>) r.AddAll(points + k, (p - points) - k);
    point = x;
    range = r;
    k = p - points;
    return watched;
  }
};

// Up to `count` iterations from iteration `firstIteration` on, their plotted points stored one
// after the other and their range taken into `range`; returns the iterations done, fewer than
// `count` when `Watch` and the orbit is found to repeat (search.Period() then says how). Where
// the orbit is far from overflow, the loop carries the chain alone and takes the plotted values,
// the range and the search's test from the states it stored a few dozen steps before, so that
// none of it waits on the chain; elsewhere they are taken step by step.
template <bool Fractional, FloorBy floorBy, bool Watch>
[[gnu::always_inline]] inline std::int64_t FillSteps(Orbit& orbit, PlottedPoint* points,
                                                     std::int64_t count, double firstIteration,
                                                     RepeatSearch& search, PlottedRange& taken) {
  CleanVectorState();
  const auto before = static_cast<std::int64_t>(firstIteration) - 1;
  BlockSteps<Fractional, floorBy> steps{kernels::Carry(0, 0), kernels::Carry(0, 0), points, 0, {}};
  if (!HasIterated(orbit)) {
    // The first iteration, whose kept components are those of no point.
    Advance<Fractional, floorBy>(orbit, points[0]);
    steps.range.Add(points[0]);
    steps.k = 1;
  }
  steps.point = kernels::Carry(orbit.X1, orbit.X2);
  steps.parameter = kernels::Carry(orbit.Q1, orbit.Q2);
  if constexpr (Watch) {
    steps.WatchTo(count, search, before);
  } else {
    steps.StepTo(count);
  }
  const std::int64_t k = steps.k;
  orbit.X1 = orbit.NextX1 = kernels::First(steps.point);
  orbit.X2 = orbit.NextX2 = kernels::Second(steps.point);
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
                                                  RepeatSearch& search, PlottedRange& taken) {
    return FillSteps<Fractional, floorBy, Watch>(orbit, points, count, firstIteration, search,
                                                 taken);
  }
};

using Fill = std::int64_t (*)(Orbit&, PlottedPoint*, std::int64_t, double, RepeatSearch&,
                              PlottedRange&);

template <bool Fractional, bool Watch>
Fill ChooseFill() {
  return kernels::Choose<FillLoop<Fractional, Watch>>();
}

}  // namespace calc::detail
