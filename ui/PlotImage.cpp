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

}  // namespace

PlotImage::PlotImage(QSize innerSize, qreal devicePixelRatio, QColor background)
    : background_(background),
      image_(innerSize * devicePixelRatio, QImage::Format_RGB32),
      runs_(std::make_unique<Run[]>(kBufferedRuns)) {
  image_.setDevicePixelRatio(devicePixelRatio);
  deviceWidth_ = std::max(image_.width(), 0);
  deviceHeight_ = std::max(image_.height(), 0);
  deviceWidthF_ = deviceWidth_;
  deviceHeightF_ = deviceHeight_;
  lastRowEdge_ = raster::LastRowEdge(std::max(deviceHeight_, 1));
  const std::size_t words = (deviceHeight_ + kWordBits - 1) / kWordBits;
  taken_.assign(words, 0);
  target_.assign(words, 0);
  Clear();
}

void PlotImage::SetCoordinates(const UserCoordinates& coordinates) {
  coordinates_ = coordinates;
}

bool PlotImage::SetWidth(float width) {
  if (width == 0) return false;
  coordinates_.width = width;
  return true;
}

void PlotImage::Clear() {
  buffered_ = 0;
  ResetHulls();
  ForgetColumn();
  image_.fill(background_);
}

const QImage& PlotImage::Image() {
  Composite();
  return image_;
}

void PlotImage::ResetHulls() {
  for (Hull& h : hulls_) h = {std::numeric_limits<std::int32_t>::max(), -1};
}

void PlotImage::SetColumn(int column) {
  column_ = column;
  columnLeft_ = column;
  columnRight_ = column + 1.0;
}

void PlotImage::ForgetColumn() {
  column_ = -1;
  columnLeft_ = std::numeric_limits<double>::infinity();
  columnRight_ = -std::numeric_limits<double>::infinity();
}

void PlotImage::LineAcrossColumns(double x1, double y1, double x2, double y2, calc::Colour colour) {
  const QRgb rgb = RgbOf(colour);
  const int hull = HullOf(colour);
  raster::RasteriseSegment(x1, y1, x2, y2, deviceWidth_, deviceHeight_,
                           [&](int column, raster::RowRun rows) {
                             if (column != column_) {
                               Composite();
                               SetColumn(column);
                             }
                             Buffer(rows, true, rgb, hull);
                           });
}

void PlotImage::Composite() {
  if (buffered_ == 0) return;
  std::fill(taken_.begin(), taken_.end(), 0);
  std::fill(target_.begin(), target_.end(), 0);
  int untaken = 0;
  for (const Hull& h : hulls_) {
    for (int word = h.first / kWordBits; h.first <= h.last && word <= h.last / kWordBits; ++word) {
      target_[word] |= RowMask(word, h.first, h.last);
    }
  }
  for (const std::uint64_t bits : target_) untaken += std::popcount(bits);

  uchar* const pixels = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  for (int i = buffered_ - 1; i >= 0 && untaken > 0; --i) {
    const Run& run = runs_[i];
    for (int word = run.first / kWordBits; word <= run.last / kWordBits; ++word) {
      std::uint64_t fresh = RowMask(word, run.first, run.last) & ~taken_[word];
      taken_[word] |= fresh;
      untaken -= std::popcount(fresh);
      for (; fresh != 0; fresh &= fresh - 1) {
        const int row = word * kWordBits + std::countr_zero(fresh);
        reinterpret_cast<QRgb*>(pixels + row * stride)[column_] = run.rgb;
      }
    }
  }
  buffered_ = 0;
  ResetHulls();
}

}  // namespace ui
