#include "ui/PlotImage.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace ui {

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
      noted_(std::make_unique<struct Note[]>(kNotes)) {
  image_.setDevicePixelRatio(devicePixelRatio);
  deviceWidth_ = std::max(image_.width(), 0);
  deviceHeight_ = std::max(image_.height(), 0);
  deviceWidthF_ = deviceWidth_;
  deviceHeightF_ = deviceHeight_;
  lastRowEdge_ = raster::LastRowEdge(std::max(deviceHeight_, 1));
  MappingChanged();
  const std::size_t words = (deviceHeight_ + kWordBits - 1) / kWordBits;
  taken_.assign(words, 0);
  target_.assign(words, 0);
  Clear();
}

void PlotImage::SetCoordinates(const UserCoordinates& coordinates) {
  Composite();  // the notes are mapped with the coordinates they were drawn with
  coordinates_ = coordinates;
  MappingChanged();
}

bool PlotImage::SetWidth(float width) {
  if (width == 0) return false;
  Composite();
  coordinates_.width = width;
  MappingChanged();
  return true;
}

void PlotImage::MappingChanged() {
  // The mapping is monotonic: when the extremes map to finite device y, every number does.
  constexpr float kMax = std::numeric_limits<float>::max();
  const bool finite =
      raster::detail::Finite(DeviceY(kMax)) && raster::detail::Finite(DeviceY(-kMax));
  firstFiniteY_ = finite ? -kMax : std::numeric_limits<float>::infinity();
  lastFiniteY_ = finite ? kMax : -std::numeric_limits<float>::infinity();
  if (column_ >= 0) SetColumn(column_);
}

void PlotImage::Clear() {
  notes_ = 0;
  ResetHulls();
  ForgetColumn();
  image_.fill(background_);
}

const QImage& PlotImage::Image() {
  Composite();
  return image_;
}

void PlotImage::ResetHulls() {
  hullLow_.fill(std::numeric_limits<float>::infinity());
  hullHigh_.fill(-std::numeric_limits<float>::infinity());
}

void PlotImage::SetColumn(int column) {
  column_ = column;
  const double left = column;
  const double right = column + 1.0;
  const UserCoordinates& u = coordinates_;
  if (!(u.width > 0 || u.width < 0)) {
    SetColumnBox(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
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
  // monotony (not finite ones) no segment takes the buffered column's shortcut.
  const auto inside = [&](std::int64_t k) {
    return k >= lo && k <= hi && atKey(k) >= left && atKey(k) < right;
  };
  if (first <= last && inside(first) && inside(last)) {
    SetColumnBox(FromOrderKey(first), FromOrderKey(last));
  } else {
    SetColumnBox(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
  }
}

void PlotImage::SetColumnBox(float firstX, float lastX) {
  columnBox_ = {firstX, firstFiniteY_, firstX, firstFiniteY_,
                lastX,  lastFiniteY_,  lastX,  lastFiniteY_};
}

void PlotImage::ForgetColumn() {
  column_ = -1;
  SetColumnBox(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
}

bool PlotImage::RowsInColumn(float y1, float y2, raster::RowRun& rows) const {
  const double py1 = DeviceY(y1);
  const double py2 = DeviceY(y2);
  // Wholly above or below the area: nothing to paint.
  if (raster::Larger(py1, py2) < 0.0 || raster::Smaller(py1, py2) > deviceHeightF_) return false;
  rows = raster::ColumnRows(py1, py2, lastRowEdge_);
  return true;
}

void PlotImage::PaintRows(int column, raster::RowRun rows, QRgb rgb) {
  uchar* const pixels = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  for (int row = rows.first; row <= rows.last; ++row) {
    reinterpret_cast<QRgb*>(pixels + row * stride)[column] = rgb;
  }
}

void PlotImage::LineAcrossColumns(float x1, float y1, float x2, float y2, calc::Colour colour) {
  Composite();  // the notes are older than this segment
  const QRgb rgb = RgbOf(colour);
  int last = column_;
  raster::RasteriseSegment(DeviceX(x1), DeviceY(y1), DeviceX(x2), DeviceY(y2), deviceWidth_,
                           deviceHeight_, [&](int column, raster::RowRun rows) {
                             PaintRows(column, rows, rgb);
                             last = column;
                           });
  // A polyline goes on from the column where this segment ended.
  if (last != column_) SetColumn(last);
}

void PlotImage::Composite() {
  if (notes_ == 0) return;
  std::fill(taken_.begin(), taken_.end(), 0);
  std::fill(target_.begin(), target_.end(), 0);
  // Every row a noted segment can paint lies in the rows of its colour's range of y, as the
  // mapping is monotonic; a range wholly outside the area paints nothing.
  for (int hull = 0; hull < kHulls; ++hull) {
    if (!(hullLow_[hull] <= hullHigh_[hull])) continue;
    raster::RowRun rows;
    if (!RowsInColumn(hullLow_[hull], hullHigh_[hull], rows)) continue;
    for (int word = rows.first / kWordBits; word <= rows.last / kWordBits; ++word) {
      target_[word] |= RowMask(word, rows.first, rows.last);
    }
  }
  int untaken = 0;
  for (const std::uint64_t bits : target_) untaken += std::popcount(bits);

  uchar* const pixels = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  for (int i = notes_ - 1; i >= 0 && untaken > 0; --i) {
    const struct Note& note = noted_[i];
    raster::RowRun rows;
    if (!RowsInColumn(note.y1, note.y2, rows)) continue;
    const QRgb rgb = 0xff000000u | note.colour;
    for (int word = rows.first / kWordBits; word <= rows.last / kWordBits; ++word) {
      std::uint64_t fresh = RowMask(word, rows.first, rows.last) & ~taken_[word];
      taken_[word] |= fresh;
      untaken -= std::popcount(fresh);
      for (; fresh != 0; fresh &= fresh - 1) {
        const int row = word * kWordBits + std::countr_zero(fresh);
        reinterpret_cast<QRgb*>(pixels + row * stride)[column_] = rgb;
      }
    }
  }
  notes_ = 0;
  ResetHulls();
}

}  // namespace ui
