#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "calc/Colour.h"
#include "ui/PlotRaster.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace ui {

// The user coordinates of a plot surface: a point (x, y) lies at the horizontal fraction
// (x - left) / width and the vertical fraction (y - top) / height of the inner area, measured
// from its top-left corner.
struct UserCoordinates {
  double left = 0;
  double top = 1;
  double width = 415.5;
  double height = -2544.118;
};

// The drawing of the plot area, kept in an image of the inner area at the device pixel ratio.
// It offers the plot surface operations of the calculation run.
//
// A long run draws tens of millions of segments across a few hundred columns, so the lines are
// not painted one by one. Each segment becomes column runs (see PlotRaster.h); the runs of the
// current column are buffered, and when the column changes, the buffer fills or the image is
// asked for, the buffer is composited into the image column: newest run first, each row taken by
// the first run that reaches it, stopping once every row the buffer touches is taken. The result
// is the image that painting every segment in order would give.
class PlotImage {
 public:
  PlotImage(QSize innerSize, qreal devicePixelRatio, QColor background);

  const UserCoordinates& Coordinates() const { return coordinates_; }
  void SetCoordinates(const UserCoordinates& coordinates);

  bool SetWidth(float width);
  void Clear();
  void Refresh() {}
  // Inlined into the run's loop, which calls it twice per iteration.
  [[gnu::always_inline]] inline void Line(float x1, float y1, float x2, float y2,
                                          calc::Colour colour);

  // The finished drawing. Drawing may go on afterwards.
  const QImage& Image();

 private:
  // A buffered column run.
  struct Run {
    std::int32_t first;
    std::int32_t last;
    QRgb rgb;
  };

  // Runs buffered before the column is composited. A fixed size: memory does not grow with the
  // number of segments.
  static constexpr int kBufferedRuns = 4096;
  // Colours share hulls by a hash of their components. The run's colours (black, dark blue and
  // the grey axis) land in different hulls; a shared hull would only end a composite later.
  static constexpr int kHulls = 4;

  static constexpr int HullOf(calc::Colour c) { return (c.r ^ c.g ^ c.b) & (kHulls - 1); }
  static constexpr QRgb RgbOf(calc::Colour c) { return qRgb(c.r, c.g, c.b); }

  [[gnu::always_inline]] double DeviceX(float x) const {
    return raster::ToDevice(x, coordinates_.left, coordinates_.width, deviceWidthF_);
  }
  [[gnu::always_inline]] double DeviceY(float y) const {
    return raster::ToDevice(y, coordinates_.top, coordinates_.height, deviceHeightF_);
  }
  void MappingChanged();
  // Whether both ends lie in the buffered column with finite device coordinates.
  [[gnu::always_inline]] bool InColumn(float x1, float y1, float x2, float y2) const {
#if defined(__SSE2__)
    const __m128 ends = _mm_setr_ps(x1, y1, x2, y2);
    const __m128 inside = _mm_and_ps(_mm_cmple_ps(_mm_load_ps(columnBox_.data()), ends),
                                     _mm_cmple_ps(ends, _mm_load_ps(columnBox_.data() + 4)));
    return _mm_movemask_ps(inside) == 0xF;
#else
    const std::array<float, 4> ends{x1, y1, x2, y2};
    bool inside = true;
    for (int i = 0; i < 4; ++i)
      inside &= (columnBox_[i] <= ends[i]) & (ends[i] <= columnBox_[i + 4]);
    return inside;
#endif
  }
  void SetColumnBox(float firstX, float lastX);
  void ResetHulls();
  void Composite();
  void SetColumn(int column);
  void ForgetColumn();
  void LineAcrossColumns(float x1, double py1, float x2, double py2, calc::Colour colour);
  [[gnu::always_inline]] inline void Buffer(raster::RowRun rows, bool visible, QRgb rgb, int hull);

  UserCoordinates coordinates_;
  QColor background_;
  QImage image_;
  int deviceWidth_ = 0;
  int deviceHeight_ = 0;
  double deviceWidthF_ = 0;
  double deviceHeightF_ = 0;
  double lastRowEdge_ = 0;

  // The buffered column, and the user x of its device range [column_, column_ + 1): the
  // coordinates from columnFirstX_ to columnLastX_. The mapping is monotonic, so these bound
  // exactly the single-precision x that fall in the column; an empty range when there is none.
  int column_ = -1;
  // The ends (x1, y1, x2, y2) that take the buffered column's shortcut, from the first four to
  // the last four: x in the column, y any single-precision number whose device y is finite.
  alignas(16) std::array<float, 8> columnBox_{};
  float firstFiniteY_ = 0;
  float lastFiniteY_ = 0;
  // The last segment end of each hull's colours and its device y.
  std::array<float, kHulls> endY_{};
  std::array<double, kHulls> endDeviceY_{};
  int buffered_ = 0;
  std::unique_ptr<Run[]> runs_;
  // The rows touched by the buffered runs of each hull's colours, hullFirst_ to hullLast_. Kept
  // apart, not as pairs: a pair read in one piece right after its two halves were written would
  // wait for the writes to finish.
  std::array<std::int32_t, kHulls> hullFirst_{};
  std::array<std::int32_t, kHulls> hullLast_{};
  std::vector<std::uint64_t> taken_;   // rows already taken during a composite
  std::vector<std::uint64_t> target_;  // rows the buffered runs touch
};

[[gnu::always_inline]] inline void PlotImage::Buffer(raster::RowRun rows, bool visible, QRgb rgb,
                                                     int hull) {
  // Written always, kept only when visible: no branch on the data.
  runs_[buffered_] = {rows.first, rows.last, rgb};
  // An invisible run widens no hull: its rows are replaced by an empty range, with masks, as
  // compilers turn a plain conditional here into a branch.
  const std::int32_t keep = -static_cast<std::int32_t>(visible);
  const std::int32_t first =
      (rows.first & keep) | (std::numeric_limits<std::int32_t>::max() & ~keep);
  const std::int32_t last = (rows.last & keep) | ~keep;
  std::int32_t& hullFirst = hullFirst_[hull];
  std::int32_t& hullLast = hullLast_[hull];
  hullFirst = first < hullFirst ? first : hullFirst;
  hullLast = last > hullLast ? last : hullLast;
  buffered_ += visible;
  if (buffered_ == kBufferedRuns) [[unlikely]]
    Composite();
}

inline void PlotImage::Line(float x1, float y1, float x2, float y2, calc::Colour colour) {
  const int hull = HullOf(colour);
  // A trace's segment begins where its previous one ended, so its first end is mapped already.
  double py1 = endDeviceY_[hull];
  if (y1 != endY_[hull]) [[unlikely]]
    py1 = DeviceY(y1);
  const double py2 = DeviceY(y2);
  endY_[hull] = y2;
  endDeviceY_[hull] = py2;
  // The common case of a long run: the segment lies within the buffered column. Then clipping
  // reduces to clamping its rows, which ColumnRows does, and to dropping it when it passes wholly
  // above or below the area.
  if (InColumn(x1, y1, x2, y2)) [[likely]] {
    const bool visible =
        (raster::Larger(py1, py2) >= 0.0) & (raster::Smaller(py1, py2) <= deviceHeightF_);
    Buffer(raster::ColumnRows(py1, py2, lastRowEdge_), visible, RgbOf(colour), hull);
  } else {
    LineAcrossColumns(x1, py1, x2, py2, colour);
  }
}

}  // namespace ui
