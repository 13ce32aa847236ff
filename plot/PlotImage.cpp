#include "PlotImage.h"

// A long run draws tens of millions of segments across a few hundred columns, so its traces are
// not painted segment by segment. While their points lie within one column of device pixels,
// they are only stored. When the column changes, the store fills up, the image is asked for, or
// before any other drawing or change of coordinates, the stored segments are composited into the
// image column: newest first, each row taken by the first segment that reaches it, stopping once
// every row the traces' ranges of values (which the run hands over with its points) can touch is
// taken. Usually that is after a handful of segments, so the rest are never mapped to device
// pixels at all. A segment that leaves the column, and every segment drawn by Line, is painted
// at once.

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <limits>

#include "Palette.h"

namespace plot {

namespace {

constexpr int kWordBits = 64;

// The bits of rows first..last that fall in word `word`.
std::uint64_t RowMask(int word, int first, int last) {
  const int base = word * kWordBits;
  const int from = std::max(first - base, 0);
  const int to = std::min(last - base, kWordBits - 1);
  const std::uint64_t upTo =
      to == kWordBits - 1 ? ~std::uint64_t{0} : (std::uint64_t{1} << (to + 1)) - 1;
  return upTo & (~std::uint64_t{0} << from);
}

// Single-precision numbers as keys in the order of their values, and back.
std::int64_t OrderKey(float f) {
  const auto u = std::bit_cast<std::uint32_t>(f);
  return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

float FromOrderKey(std::int64_t key) {
  const auto k = static_cast<std::uint32_t>(key);
  return std::bit_cast<float>((k & 0x80000000u) ? (k & 0x7fffffffu) : ~k);
}

// The first key in [lo, hi] at which `holds` is true, for a test that is false up to some key
// and true from there on; hi + 1 when it holds nowhere. The search starts at a guess and widens
// its steps from there, so a good guess costs a few tests only.
template <class Test>
std::int64_t FirstHolding(std::int64_t lo, std::int64_t hi, std::int64_t guess, Test holds) {
  guess = std::clamp(guess, lo, hi);
  std::int64_t below = lo - 1;  // the test fails here, or it is below the range
  std::int64_t above = hi + 1;  // the test holds here, or it is above the range
  if (holds(guess)) {
    above = guess;
    for (std::int64_t step = 1; above - step >= lo; step *= 2) {
      if (!holds(above - step)) {
        below = above - step;
        break;
      }
      above -= step;
    }
  } else {
    below = guess;
    for (std::int64_t step = 1; below + step <= hi; step *= 2) {
      if (holds(below + step)) {
        above = below + step;
        break;
      }
      below += step;
    }
  }
  while (above - below > 1) {
    const std::int64_t middle = below + (above - below) / 2;
    (holds(middle) ? above : below) = middle;
  }
  return above;
}

}  // namespace

PlotImage::PlotImage(QSize innerSize, qreal devicePixelRatio, QColor background)
    : background_(background),
      image_(innerSize * devicePixelRatio, QImage::Format_RGB32),
      // Left uninitialised, not zero-filled: a run writes each point before it is read, all but
      // the end, set here.
      points_(new kernels::PlottedPoint[kPoints + 1]) {
  points_[0] = {};
  image_.setDevicePixelRatio(devicePixelRatio);
  deviceWidth_ = std::max(image_.width(), 0);
  deviceHeight_ = std::max(image_.height(), 0);
  deviceWidthF_ = deviceWidth_;
  deviceHeightF_ = deviceHeight_;
  lastRowEdge_ = raster::LastRowEdge(std::max(deviceHeight_, 1));
  const auto words = static_cast<std::size_t>((deviceHeight_ + kWordBits - 1) / kWordBits);
  taken_.assign(words, 0);
  target_.assign(words, 0);
  Clear();
}

void PlotImage::SetCoordinates(const UserCoordinates& coordinates) {
  Composite();  // the stored segments are mapped with the coordinates they were drawn with
  coordinates_ = coordinates;
  ForgetColumn();
}

bool PlotImage::SetWidth(float width) {
  if (width == 0) return false;
  Composite();
  coordinates_.width = width;
  ForgetColumn();
  return true;
}

void PlotImage::Clear() {
  KeepOnlyEnd();
  ForgetColumn();
  image_.fill(background_);
}

const QImage& PlotImage::Image() {
  Composite();
  return image_;
}

void PlotImage::Line(float x1, float y1, float x2, float y2, calc::Stroke stroke) {
  Composite();  // the stored segments are older than this one
  PaintSegment(x1, y1, x2, y2, RgbOf(stroke));
}

void PlotImage::StartTraces(float x, kernels::PlottedPoint start) {
  Composite();
  points_[0] = start;
  KeepOnlyEnd();
  endX_ = x;
  ForgetColumn();
}

calc::TraceBlock PlotImage::StartColumn(float x) {
  Composite();  // the stored segments are older than those that lead into the new column
  crossing_ = true;
  crossingX_ = x;
  const double device = DeviceX(x);
  if (device >= 0 && device < deviceWidthF_) {
    SetColumn(static_cast<int>(device));
  } else {
    ForgetColumn();
  }
  if (x >= columnFirstX_ && x <= columnLastX_) return {&points_[1], kPoints, columnLastX_, true};
  // No column holds x: the segments of the points at x are painted on their own, in order, so a
  // repeated one paints over itself.
  ForgetColumn();
  return {&points_[1], kPoints, x, true};
}

void PlotImage::PaintCrossing(int count) {
  crossing_ = false;
  const int painted = column_ < 0 ? count : 1;
  float fromX = endX_;
  const kernels::PlottedPoint* const points = points_.get();
  for (int k = 0; k < painted; ++k) {
    const kernels::PlottedPoint from = points[k];
    const kernels::PlottedPoint to = points[k + 1];
    if (kernels::Drawable(from.first, to.first)) {
      PaintSegment(fromX, from.first, crossingX_, to.first, kFirstTraceRgb);
    }
    if (kernels::Drawable(from.second, to.second)) {
      PaintSegment(fromX, from.second, crossingX_, to.second, kSecondTraceRgb);
    }
    fromX = crossingX_;
  }
  storedFrom_ = painted;
  storedRange_ = {};  // the stored segments start from the block's first point
}

void PlotImage::SetColumn(int column) {
  column_ = column;
  const double left = column;
  const double right = column + 1.0;
  const UserCoordinates& u = coordinates_;
  if (!(u.width > 0 || u.width < 0)) {
    ForgetColumn();
    return;
  }
  const auto atKey = [this](std::int64_t key) { return DeviceX(FromOrderKey(key)); };
  const auto guess = [&](double device) {
    const double x = u.left + device / deviceWidthF_ * u.width;
    return OrderKey(static_cast<float>(std::clamp<double>(x, -std::numeric_limits<float>::max(),
                                                          std::numeric_limits<float>::max())));
  };
  const auto fromLeft = [&](std::int64_t k) { return atKey(k) >= left; };
  const auto pastRight = [&](std::int64_t k) { return !(atKey(k) < right); };
  const auto beforeRight = [&](std::int64_t k) { return atKey(k) < right; };
  const auto pastLeft = [&](std::int64_t k) { return !(atKey(k) >= left); };
  const std::int64_t lo = OrderKey(-std::numeric_limits<float>::max());
  const std::int64_t hi = OrderKey(std::numeric_limits<float>::max());
  std::int64_t first = 0;
  std::int64_t last = 0;
  if (u.width > 0) {
    first = FirstHolding(lo, hi, guess(left), fromLeft);
    last = FirstHolding(lo, hi, guess(right), pastRight) - 1;
  } else {
    first = FirstHolding(lo, hi, guess(right), beforeRight);
    last = FirstHolding(lo, hi, guess(left), pastLeft) - 1;
  }
  // The bounds must themselves lie in the column; with coordinates that break the mapping's
  // monotony (not finite ones) no point is stored.
  const auto inside = [&](std::int64_t k) {
    return k >= lo && k <= hi && atKey(k) >= left && atKey(k) < right;
  };
  if (first <= last && inside(first) && inside(last)) {
    columnFirstX_ = FromOrderKey(first);
    columnLastX_ = FromOrderKey(last);
  } else {
    ForgetColumn();
  }
}

void PlotImage::ForgetColumn() {
  column_ = -1;
  columnFirstX_ = std::numeric_limits<float>::infinity();
  columnLastX_ = -std::numeric_limits<float>::infinity();
}

void PlotImage::PaintRows(int column, raster::RowRun rows, QRgb rgb) {
  uchar* const pixels = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  for (int row = rows.first; row <= rows.last; ++row) {
    reinterpret_cast<QRgb*>(pixels + row * stride)[column] = rgb;
  }
}

void PlotImage::PaintSegment(float x1, float y1, float x2, float y2, QRgb rgb) {
  raster::RasteriseSegment(DeviceX(x1), DeviceY(y1), DeviceX(x2), DeviceY(y2), deviceWidth_,
                           deviceHeight_,
                           [&](int column, raster::RowRun rows) { PaintRows(column, rows, rgb); });
}

void PlotImage::Composite() {
  if (count_ > storedFrom_) CompositeColumn();
  KeepOnlyEnd();
}

void PlotImage::KeepOnlyEnd() {
  points_[0] = points_.get()[count_];
  count_ = 0;
  storedFrom_ = 0;
  storedRange_ = {};
  storedRange_.Add(points_[0]);
}

bool PlotImage::RowsInColumn(double py1, double py2, raster::RowRun& rows) const {
  if (raster::Larger(py1, py2) < 0.0 || raster::Smaller(py1, py2) > deviceHeightF_) return false;
  rows = raster::ColumnRows(py1, py2, lastRowEdge_);
  return true;
}

template <class Fresh>
void PlotImage::TakeRows(double py1, double py2, std::uint64_t* taken, int& untaken,
                         Fresh&& fresh) const {
  // As the rasteriser does: nothing for an end that is not finite (a NaN plotted value among
  // them), nothing for a segment wholly above or below the area.
  raster::RowRun rows;
  if (!(raster::detail::Finite(py1) && raster::detail::Finite(py2))) return;
  if (!RowsInColumn(py1, py2, rows)) return;
  for (int word = rows.first / kWordBits; word <= rows.last / kWordBits; ++word) {
    const std::uint64_t bits = RowMask(word, rows.first, rows.last) & ~taken[word];
    taken[word] |= bits;
    untaken -= std::popcount(bits);
    if (bits != 0) fresh(word, bits);
  }
}

int PlotImage::TargetRows(const kernels::PlottedRange& range) {
  std::fill(target_.begin(), target_.end(), 0);
  // Every row a segment can paint lies in the rows of its trace's range of y, as the mapping is
  // monotonic.
  const std::array<float, 2> lows{range.low.first, range.low.second};
  const std::array<float, 2> highs{range.high.first, range.high.second};
  for (std::size_t trace = 0; trace < lows.size(); ++trace) {
    if (!(lows[trace] <= highs[trace])) continue;  // no point is drawable
    const double low = DeviceY(lows[trace]);
    const double high = DeviceY(highs[trace]);
    raster::RowRun rows{0, deviceHeight_ - 1};  // where the mapping overflows: any row
    if (raster::detail::Finite(low) && raster::detail::Finite(high) &&
        !RowsInColumn(low, high, rows)) {
      continue;
    }
    for (int word = rows.first / kWordBits; word <= rows.last / kWordBits; ++word) {
      target_[static_cast<std::size_t>(word)] |= RowMask(word, rows.first, rows.last);
    }
  }
  int rows = 0;
  for (const std::uint64_t bits : target_) rows += std::popcount(bits);
  return rows;
}

void PlotImage::CompositeColumn() {
  assert(column_ >= 0);  // segments are stored only within a column
  std::fill(taken_.begin(), taken_.end(), 0);
  int untaken = TargetRows(storedRange_);
  uchar* const pixels = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  const int column = column_;
  const auto paint = [=](QRgb rgb) {
    return [=](int word, std::uint64_t fresh) {
      for (; fresh != 0; fresh &= fresh - 1) {
        const int row = word * kWordBits + std::countr_zero(fresh);
        reinterpret_cast<QRgb*>(pixels + row * stride)[column] = rgb;
      }
    };
  };

  // Newest first: within an iteration the second trace's segment was drawn after the first's.
  const kernels::PlottedPoint* const points = points_.get();
  double later1 = DeviceY(points[count_].first);
  double later2 = DeviceY(points[count_].second);
  for (int i = count_; i > storedFrom_ && untaken > 0; --i) {
    const double earlier1 = DeviceY(points[i - 1].first);
    const double earlier2 = DeviceY(points[i - 1].second);
    TakeRows(earlier2, later2, taken_.data(), untaken, paint(kSecondTraceRgb));
    TakeRows(earlier1, later1, taken_.data(), untaken, paint(kFirstTraceRgb));
    later1 = earlier1;
    later2 = earlier2;
  }
}

void PlotImage::RecordCover(const kernels::PlottedPoint* points, std::int64_t count,
                            const kernels::PlottedRange& range, calc::RowCover& cover) {
  assert(cover.taken.size() == target_.size());
  TargetRows(range);
  int untaken = 0;
  for (std::size_t w = 0; w < target_.size(); ++w) {
    untaken += std::popcount(target_[w] & ~cover.taken[w]);
  }
  std::uint64_t* const taken = cover.taken.data();
  std::uint64_t* const second = cover.second.data();
  const auto none = [](int, std::uint64_t) {};
  const auto ofSecond = [second](int word, std::uint64_t fresh) { second[word] |= fresh; };
  double later1 = DeviceY(points[count].first);
  double later2 = DeviceY(points[count].second);
  for (std::int64_t i = count; i > 0 && untaken > 0; --i) {
    const double earlier1 = DeviceY(points[i - 1].first);
    const double earlier2 = DeviceY(points[i - 1].second);
    TakeRows(earlier2, later2, taken, untaken, ofSecond);
    TakeRows(earlier1, later1, taken, untaken, none);
    later1 = earlier1;
    later2 = earlier2;
  }
}

void PlotImage::TakeCover(const calc::RowCover& cover, kernels::PlottedPoint end, float endX) {
  assert(column_ >= 0 && cover.taken.size() == taken_.size());
  Composite();  // what is stored is older than the segments the cover stands for
  uchar* const pixels = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  for (std::size_t w = 0; w < cover.taken.size(); ++w) {
    for (std::uint64_t rows = cover.taken[w]; rows != 0; rows &= rows - 1) {
      const int bit = std::countr_zero(rows);
      const int row = static_cast<int>(w) * kWordBits + bit;
      reinterpret_cast<QRgb*>(pixels + row * stride)[column_] =
          ((cover.second[w] >> bit) & 1) != 0 ? kSecondTraceRgb : kFirstTraceRgb;
    }
  }
  points_[0] = end;
  KeepOnlyEnd();
  endX_ = endX;
}

}  // namespace plot
