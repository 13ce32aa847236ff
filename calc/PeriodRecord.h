#pragma once

// A record of one period of an orbit, in blocks: for each block, the state before it and which
// rows of a column its segments cover, and which trace covers each one newest.
//
// Within one column of pixels a segment paints rows that depend on its two values alone, so a
// stretch of the period's segments leaves in a column what the covers of its blocks leave, newest
// first, the stretch's partial blocks at its ends taken from their segments. A stretch of a
// period or more leaves what the last period's segments leave, the older ones being repeats. The
// segments of a partial block at the stretch's end are iterated again from the state saved at
// the block's start, those at its beginning from the state the stretch starts in; so drawing a
// stretch costs at most one block of steps, whatever its length, and the memory is that of one
// block and a cover per block, whatever the period.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "BlockFill.h"
#include "Dispatch.h"
#include "Orbit.h"
#include "PlottedPoint.h"
#include "RepeatSearch.h"
#include "RowCover.h"

namespace calc {

// The sizes of a period's record: at most `mostBlocks` blocks, and at least `leastBlock` segments
// to a block, fewer only in the last; while it is made, a question to the monitor every
// `askEvery` steps. The tests take smaller ones, to reach every kind of stretch with short
// periods.
struct RecordSizes {
  std::int64_t leastBlock = 4096;
  std::int64_t mostBlocks = 8192;
  std::int64_t askEvery = std::int64_t{1} << 16;
};

namespace detail {

// Up to `count` steps from `orbit`, their plotted points stored one after the other and their
// range added to `range`, stopping after a step that brings the point back to (x1, x2); returns
// the steps done. The comparison is off the orbit's chain of operations, a branch the processor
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

// The steps up to a return, compiled for each processor (kernels/Dispatch.h).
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

// One period of an orbit, recorded in blocks. Phase p is the segment from the p-th point after
// the recorded state's to the next; block j holds phases j * block_ on, block_ of them or the
// period's rest.
template <bool Fractional, CoverSurface S>
class PeriodRecord {
 public:
  // Iterates `orbit`, which returns to its state after `multiple` steps, up to its first return,
  // recording the blocks on the way, and asks keepOn() between blocks now and then; Period() is
  // then the steps to that return, 0 when keepOn() said no (Cancelled()) or it did not come.
  template <class KeepOn>
  PeriodRecord(const Orbit& orbit, std::int64_t multiple, S& surface, RecordSizes sizes,
               KeepOn&& keepOn)
      : surface_(surface), until_(ChooseUntil<Fractional>()), homeX1_(orbit.X1), homeX2_(orbit.X2) {
    block_ = std::max(sizes.leastBlock, (multiple + sizes.mostBlocks - 1) / sizes.mostBlocks);
    points_.resize(static_cast<std::size_t>(block_ + 1));
    all_.Reset(surface_.CoverRows());
    Orbit o = orbit;
    PlottedPoint before = Plot<Fractional>(o.X1, o.X2);
    std::int64_t sinceAsked = 0;
    for (std::int64_t steps = 0; steps < multiple;) {
      if (sinceAsked >= sizes.askEvery) {
        sinceAsked = 0;
        if (!keepOn()) {
          cancelled_ = true;
          return;
        }
      }
      starts_.push_back({o, before});
      RowCover& cover = covers_.emplace_back();
      cover.Reset(surface_.CoverRows());
      const std::int64_t done = Record(o, before, std::min(block_, multiple - steps), cover);
      all_.AddOlder(cover);
      before = points_[static_cast<std::size_t>(done)];
      steps += done;
      sinceAsked += done;
      if (SameBits(o.X1, homeX1_) && SameBits(o.X2, homeX2_)) {
        period_ = steps;
        break;
      }
    }
  }

  std::int64_t Period() const { return period_; }
  bool Cancelled() const { return cancelled_; }

  // Whether a stretch of `length` segments from phase `from` on is drawn from the record: one
  // that holds a whole block, which costs less than its steps.
  bool Spans(std::int64_t from, std::int64_t length) const {
    if (length >= period_) return true;
    const std::int64_t j = from / block_;
    return length - (End(j) - from) >= Size(Next(j));
  }

  // The cover of the stretch of `length` segments from phase `from` on, one Spans takes, in
  // `cover`. `orbit` is the state before the stretch, whose plotted point is `start`; it becomes
  // the state after it, whose plotted point is `end`. Returns the work it took, in steps.
  std::int64_t CoverStretch(std::int64_t from, std::int64_t length, PlottedPoint start,
                            Orbit& orbit, RowCover& cover, PlottedPoint& end) {
    if (length >= period_) return CoverUpTo((from + length - 1) % period_, cover, orbit, end);
    const Orbit atStart = orbit;
    const std::int64_t js = from / block_;
    const std::int64_t first = End(js) - from;  // the segments of the oldest, partial block
    std::int64_t rest = length - first;
    std::int64_t j = Next(js);
    std::int64_t whole = 0;
    for (; rest >= Size(j); j = Next(j), ++whole) rest -= Size(j);
    // The newest: the first `rest` segments of block j.
    NewestOf(j, rest, cover, orbit, end);
    for (std::int64_t k = 0, b = j; k < whole && !cover.Holds(all_); ++k) {
      b = Previous(b);
      cover.AddOlder(covers_[static_cast<std::size_t>(b)]);
    }
    if (!cover.Holds(all_)) {
      Orbit o = atStart;
      older_.Reset(surface_.CoverRows());
      Record(o, start, first, older_);
      cover.AddOlder(older_);
    }
    return first + rest + whole;
  }

 private:
  struct Start {
    Orbit orbit;
    PlottedPoint before;  // the plotted point of that state
  };

  std::int64_t Blocks() const { return static_cast<std::int64_t>(covers_.size()); }
  std::int64_t Next(std::int64_t j) const { return j + 1 == Blocks() ? 0 : j + 1; }
  std::int64_t Previous(std::int64_t j) const { return j == 0 ? Blocks() - 1 : j - 1; }
  // One past the last phase of block j, and its phases.
  std::int64_t End(std::int64_t j) const { return std::min((j + 1) * block_, period_); }
  std::int64_t Size(std::int64_t j) const { return End(j) - j * block_; }

  // The cover of the first `count` segments of block j in `cover`, fresh, and the state after
  // them in `orbit`, whose plotted point is `end`.
  void NewestOf(std::int64_t j, std::int64_t count, RowCover& cover, Orbit& orbit,
                PlottedPoint& end) {
    const Start& start = starts_[static_cast<std::size_t>(j)];
    orbit = start.orbit;
    cover.Reset(surface_.CoverRows());
    end = start.before;
    if (count > 0) {
      Record(orbit, start.before, count, cover);
      end = points_[static_cast<std::size_t>(count)];
    }
  }

  // The cover of the last period's segments that ends with phase `phase`, as CoverStretch.
  std::int64_t CoverUpTo(std::int64_t phase, RowCover& cover, Orbit& orbit, PlottedPoint& end) {
    const std::int64_t j = phase / block_;
    const std::int64_t count = phase - j * block_ + 1;
    NewestOf(j, count, cover, orbit, end);
    // Then the blocks before, newest first, the rest of the phase's own block last.
    std::int64_t k = 1;
    for (std::int64_t b = j; k <= Blocks() && !cover.Holds(all_); ++k) {
      b = Previous(b);
      cover.AddOlder(covers_[static_cast<std::size_t>(b)]);
    }
    return count + k;
  }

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
  bool cancelled_ = false;
  std::int64_t block_ = 0;
  std::vector<PlottedPoint> points_;
  std::vector<Start> starts_;
  std::vector<RowCover> covers_;
  RowCover all_;    // every row the period covers
  RowCover older_;  // the oldest partial block of a stretch
};

}  // namespace detail

}  // namespace calc
