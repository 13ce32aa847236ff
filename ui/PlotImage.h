#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "calc/Colour.h"
#include "ui/PlotRaster.h"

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
  inline void Line(float x1, float y1, float x2, float y2, calc::Colour colour);

  // The finished drawing. Drawing may go on afterwards.
  const QImage& Image();

 private:
  // A buffered column run.
  struct Run {
    std::int32_t first;
    std::int32_t last;
    QRgb rgb;
  };
  // The rows touched by the buffered runs of one group of colours.
  struct Hull {
    std::int32_t first;
    std::int32_t last;
  };

  // Runs buffered before the column is composited. A fixed size: memory does not grow with the
  // number of segments.
  static constexpr int kBufferedRuns = 4096;
  // Colours share hulls by a hash of their components. The run's colours (black, dark blue and
  // the grey axis) land in different hulls; a shared hull would only end a composite later.
  static constexpr int kHulls = 4;

  static constexpr int HullOf(calc::Colour c) { return (c.r ^ c.g ^ c.b) & (kHulls - 1); }
  static constexpr QRgb RgbOf(calc::Colour c) { return qRgb(c.r, c.g, c.b); }

  void ResetHulls();
  void Composite();
  void SetColumn(int column);
  void ForgetColumn();
  void LineAcrossColumns(double x1, double y1, double x2, double y2, calc::Colour colour);
  inline void Buffer(raster::RowRun rows, bool visible, QRgb rgb, int hull);

  UserCoordinates coordinates_;
  QColor background_;
  QImage image_;
  int deviceWidth_ = 0;
  int deviceHeight_ = 0;
  double deviceWidthF_ = 0;
  double deviceHeightF_ = 0;
  double lastRowEdge_ = 0;

  // The buffered column, and its device x-range [columnLeft_, columnRight_); an empty range when
  // there is none.
  int column_ = -1;
  double columnLeft_ = 0;
  double columnRight_ = 0;
  int buffered_ = 0;
  std::unique_ptr<Run[]> runs_;
  std::array<Hull, kHulls> hulls_{};
  std::vector<std::uint64_t> taken_;   // rows already taken during a composite
  std::vector<std::uint64_t> target_;  // rows the buffered runs touch
};

inline void PlotImage::Buffer(raster::RowRun rows, bool visible, QRgb rgb, int hull) {
  // Written always, kept only when visible: no branch on the data.
  runs_[buffered_] = {rows.first, rows.last, rgb};
  Hull& h = hulls_[hull];
  const std::int32_t first = visible ? rows.first : h.first;
  const std::int32_t last = visible ? rows.last : h.last;
  h.first = first < h.first ? first : h.first;
  h.last = last > h.last ? last : h.last;
  buffered_ += visible;
  if (buffered_ == kBufferedRuns) [[unlikely]]
    Composite();
}

inline void PlotImage::Line(float x1, float y1, float x2, float y2, calc::Colour colour) {
  const double px1 = raster::ToDevice(x1, coordinates_.left, coordinates_.width, deviceWidthF_);
  const double px2 = raster::ToDevice(x2, coordinates_.left, coordinates_.width, deviceWidthF_);
  const double py1 = raster::ToDevice(y1, coordinates_.top, coordinates_.height, deviceHeightF_);
  const double py2 = raster::ToDevice(y2, coordinates_.top, coordinates_.height, deviceHeightF_);
  // The common case of a long run: the segment lies within the buffered column. Then clipping
  // reduces to clamping its rows, which ColumnRows does, and to dropping it when it passes wholly
  // above or below the area.
  const bool inColumn = (px1 >= columnLeft_) & (px1 < columnRight_) & (px2 >= columnLeft_) &
                        (px2 < columnRight_) & (py1 - py1 == 0.0) & (py2 - py2 == 0.0);
  if (inColumn) [[likely]] {
    const double low = py1 < py2 ? py1 : py2;
    const double high = py1 < py2 ? py2 : py1;
    const bool visible = (high >= 0.0) & (low <= deviceHeightF_);
    Buffer(raster::ColumnRows(py1, py2, lastRowEdge_), visible, RgbOf(colour), HullOf(colour));
  } else {
    LineAcrossColumns(px1, py1, px2, py2, colour);
  }
}

}  // namespace ui
