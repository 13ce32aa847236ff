#pragma once

// Cycles too long to keep their points: the rest of a run drawn from a record of one period.
// Included at the end of Run.h, whose loop hands such a cycle over to DrawLongCycle.
//
// Within one column of pixels a segment paints rows that depend on its two values alone, so a
// column that holds a whole period or more shows, in each row, the stroke of the newest segment
// covering it among the last period's; the older ones are repeats. One pass over the period
// records, block by block, which rows the block's segments cover and which trace covers each one
// newest. A column that ends at some phase then takes the rows of the stretch from the start of
// that phase's block to the phase, iterated again from the state saved at the block's start, and
// the rows left from the blocks before, newest first. A column costs at most one block of steps,
// and the memory is that of one block and a cover per block, whatever the period. A column that
// holds less than a period is iterated step by step from the state the column before it ended in.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "RowCover.h"
#include "Run.h"

namespace calc {

// The longest period drawn from a record of it; a longer cycle is iterated step by step.
inline constexpr std::int64_t kLongestRecordedPeriod = std::int64_t{1} << 26;

namespace detail {

// Up to `count` steps from `orbit`, their plotted points stored one after the other and their
// range added to `range`, stopping after a step that brings the point back to (x1, x2); returns
// the steps done. From the second iteration on the state is the current point alone (see
// CycleWatch). The comparison is off the orbit's chain of operations, a branch the processor
// predicts.
template <bool Fractional, FloorBy floorBy>
[[gnu::always_inline]] inline std::int64_t StepsUntilReturn(Orbit& orbit, PlottedPoint* points,
                                                            std::int64_t count, double x1,
                                                            double x2, PlottedRange& range) {
  CleanVectorState();
  Orbit o = orbit;
  std::int64_t k = 0;
  while (k < count) {
    Advance<Fractional, floorBy>(o, points[k]);
    ++k;
    if (o.X1 == x1 && SameBits(o.X1, x1) && SameBits(o.X2, x2)) break;
  }
  kernels::PointRange taken;
  taken.AddAll(points, k);
  range.Add(taken.Range());
  orbit = o;
  return k;
}

// The steps until the return, compiled for each processor (kernels/Dispatch.h).
template <bool Fractional>
struct UntilLoop {
  static constexpr bool kTakesFractionalParts = Fractional;
  template <FloorBy floorBy>
  [[gnu::always_inline]] static std::int64_t Body(Orbit& orbit, PlottedPoint* points,
                                                  std::int64_t count, double x1, double x2,
                                                  PlottedRange& range) {
    return StepsUntilReturn<Fractional, floorBy>(orbit, points, count, x1, x2, range);
  }
};

using Until = std::int64_t (*)(Orbit&, PlottedPoint*, std::int64_t, double, double, PlottedRange&);

template <bool Fractional>
Until ChooseUntil() {
  return kernels::Choose<UntilLoop<Fractional>>();
}

// One period of an orbit, recorded in blocks: for each, the state before it and the cover of its
// segments. Phase p is the segment from the p-th point after the recorded state's to the next.
template <bool Fractional, CoverSurface S>
class PeriodRecord {
 public:
  // At most this many blocks, and at least this many segments to a block, fewer only in the
  // last.
  static constexpr std::int64_t kMostBlocks = 4096;
  static constexpr std::int64_t kLeastBlock = 4096;

  // Iterates `orbit`, which returns to its state after `multiple` steps, up to its first return,
  // recording the blocks on the way; Period() is then the steps to that return, or 0 when it
  // does not come within kLongestRecordedPeriod steps.
  PeriodRecord(const Orbit& orbit, std::int64_t multiple, S& surface)
      : surface_(surface), until_(ChooseUntil<Fractional>()), homeX1_(orbit.X1), homeX2_(orbit.X2) {
    const std::int64_t limit = std::min(multiple, kLongestRecordedPeriod);
    block_ = std::max(kLeastBlock, (limit + kMostBlocks - 1) / kMostBlocks);
    points_.resize(static_cast<std::size_t>(block_ + 1));
    all_.Reset(surface_.CoverRows());
    Orbit o = orbit;
    PlottedPoint before = Plot<Fractional>(o.X1, o.X2);
    for (std::int64_t steps = 0; steps < limit;) {
      starts_.push_back({o, before});
      RowCover& cover = covers_.emplace_back();
      cover.Reset(surface_.CoverRows());
      const std::int64_t done = Record(o, before, std::min(block_, limit - steps), cover);
      all_.AddOlder(cover);
      before = points_[static_cast<std::size_t>(done)];
      steps += done;
      if (SameBits(o.X1, homeX1_) && SameBits(o.X2, homeX2_)) {
        period_ = steps;
        break;
      }
    }
  }

  std::int64_t Period() const { return period_; }

  // The cover of the last period's segments that ends with phase `phase`, in `cover`, and the
  // state after that phase in `orbit`, whose plotted point is `end`. Returns the work it took,
  // in steps.
  std::int64_t CoverUpTo(std::int64_t phase, RowCover& cover, Orbit& orbit, PlottedPoint& end) {
    const auto blocks = static_cast<std::int64_t>(covers_.size());
    const std::int64_t j = phase / block_;
    const Start& start = starts_[static_cast<std::size_t>(j)];
    orbit = start.orbit;
    const std::int64_t count = phase - j * block_ + 1;
    cover.Reset(surface_.CoverRows());
    Record(orbit, start.before, count, cover);
    end = points_[static_cast<std::size_t>(count)];
    // Then the blocks before, newest first, the rest of the phase's own block last.
    for (std::int64_t k = 1; k <= blocks && !cover.Holds(all_); ++k) {
      cover.AddOlder(covers_[static_cast<std::size_t>((j - k + blocks) % blocks)]);
    }
    return count + blocks;
  }

 private:
  struct Start {
    Orbit orbit;
    PlottedPoint before;  // the plotted point of that state
  };

  // Iterates up to `count` steps from `orbit`, whose plotted point is `before`, to the end of the
  // period at most, and takes their segments into `cover`; returns the steps done.
  std::int64_t Record(Orbit& orbit, PlottedPoint before, std::int64_t count, RowCover& cover) {
    PlottedRange range;
    points_[0] = before;
    const std::int64_t done = until_(orbit, points_.data() + 1, count, homeX1_, homeX2_, range);
    range.Add(before);
    surface_.RecordCover(points_.data(), done, range, cover);
    return done;
  }

  S& surface_;
  Until until_;
  double homeX1_;  // the point the period starts from, and ends at
  double homeX2_;
  std::int64_t period_ = 0;
  std::int64_t block_ = 0;
  std::vector<PlottedPoint> points_;
  std::vector<Start> starts_;
  std::vector<RowCover> covers_;
  RowCover all_;  // every row the period covers
};

// The rest of a run from iteration I on, for an orbit that returns to its state, the one after
// iteration I - 1, after `multiple` steps: drawn from a record of its period, as iterating every
// step would draw it. The monitor is asked at multiples of kCheckInterval only, at each one in
// stretches iterated step by step, and otherwise once the work since it was asked last comes to
// as many steps. Gives nothing, and changes nothing, when the period is longer than
// kLongestRecordedPeriod.
template <bool Fractional, CoverSurface S, RunMonitor M>
std::optional<RunOutcome> DrawLongCycle(Orbit& orbit, double I, double N, S& surface, M& monitor,
                                        std::int64_t multiple) {
  using Status = RunOutcome::Status;
  PeriodRecord<Fractional, S> record(orbit, multiple, surface);
  const std::int64_t period = record.Period();
  if (period == 0) return std::nullopt;
  const double lastIteration = std::floor(N);
  // The segment of iteration `first` is phase 0; the counts are whole numbers below 2^53.
  const auto first = static_cast<std::int64_t>(I);
  const auto phaseOf = [&](double i) { return (static_cast<std::int64_t>(i) - first) % period; };
  const Fill fill = ChooseFill<Fractional, false>();
  const auto checkAt = [](double i) { return std::ceil(i / kCheckInterval) * kCheckInterval; };
  RowCover cover;
  CycleWatch unused;
  std::int64_t work = 0;
  while (I <= lastIteration) {
    const TraceBlock block = surface.NextTraces(static_cast<float>(I));
    const double end = std::max(I, std::min(lastIteration, LastWholeUpTo(block.lastX)));
    double last = 0;
    bool check = false;
    PlottedRange range;
    if (surface.CoverColumn() && end - I >= static_cast<double>(period)) {
      // The segments after iteration I's hold a whole period.
      last = end;
      const double checked = std::floor(end / kCheckInterval) * kCheckInterval;
      if (work >= kCheckInterval && checked - I >= static_cast<double>(period)) {
        last = checked;
        check = true;
      }
      fill(orbit, block.points, 1, I, unused, range);
      surface.TakeTraces(1, static_cast<float>(I), range);
      PlottedPoint endPoint;
      work += record.CoverUpTo(phaseOf(last), cover, orbit, endPoint);
      surface.TakeCover(cover, endPoint, static_cast<float>(last));
    } else {
      last = std::min(end, I + static_cast<double>(std::max<std::int64_t>(block.room, 1) - 1));
      const double next = checkAt(I);
      if (next <= last) {
        last = next;
        check = true;
      }
      const auto count = static_cast<std::int64_t>(last - I) + 1;
      fill(orbit, block.points, count, I, unused, range);
      surface.TakeTraces(count, static_cast<float>(last), range);
      work += count;
    }
    I = last + 1;
    if (check) {
      work = 0;
      if (!monitor.Continue(last, N)) return RunOutcome{Status::Cancelled, Entry::N, last};
    }
  }
  return RunOutcome{Status::Completed, Entry::N, std::max(0.0, lastIteration)};
}

}  // namespace detail

}  // namespace calc
