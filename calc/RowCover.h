#pragma once

// What a stretch of segments leaves in one column of pixels, as rows: the run draws a column that
// holds a whole long cycle from such a record rather than from its segments (calc/LongCycle.h).

#include <cstdint>
#include <vector>

#include "PlotSurface.h"
#include "PlottedPoint.h"

namespace calc {

// The rows of a plot that some segments cover and, for each, whether the newest segment covering
// it is of the second trace. Rows are numbered from 0, 64 to a word.
struct RowCover {
  std::vector<std::uint64_t> taken;
  std::vector<std::uint64_t> second;

  // `rows` rows, none taken.
  void Reset(int rows) {
    const auto words = static_cast<std::size_t>((rows + 63) / 64);
    taken.assign(words, 0);
    second.assign(words, 0);
  }
  // The rows not taken here take what `older`, a cover of older segments, holds for them.
  void AddOlder(const RowCover& older) {
    for (std::size_t w = 0; w < taken.size(); ++w) {
      const std::uint64_t fresh = older.taken[w] & ~taken[w];
      taken[w] |= fresh;
      second[w] |= older.second[w] & fresh;
    }
  }
  // Whether every row taken in `other` is taken here.
  bool Holds(const RowCover& other) const {
    for (std::size_t w = 0; w < taken.size(); ++w) {
      if ((other.taken[w] & ~taken[w]) != 0) return false;
    }
    return true;
  }
};

// A trace surface that draws a column from covers.
//   CoverRows()                  the number of rows of its covers
//   RecordCover(p, n, r, cover)  the rows not yet taken in `cover` take, newest first, the
//                                segments from p[k - 1] to p[k], k = n down to 1, of the second
//                                trace, then of the first, as they would paint one column; r is
//                                the range of p[0] .. p[n]
//   CoverColumn()                whether the block just asked for lies in one column, where
//                                TakeCover may follow the block's points
//   TakeCover(cover, end, x)     the rows of `cover` are painted in the current column over what
//                                it holds, as the newest segments there would paint them, and the
//                                traces go on from `end` at x
template <class S>
concept CoverSurface = TraceSurface<S> &&
    requires(S& s, const kernels::PlottedPoint* p, std::int64_t n, kernels::PlottedRange r,
             RowCover& cover, kernels::PlottedPoint end, float x) {
  { s.CoverRows() } -> std::same_as<int>;
  s.RecordCover(p, n, r, cover);
  { s.CoverColumn() } -> std::same_as<bool>;
  s.TakeCover(cover, end, x);
};

}  // namespace calc
