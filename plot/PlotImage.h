#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <vector>

#include "PlotRaster.h"
#include "PlotSurface.h"
#include "PlottedPoint.h"
#include "RowCover.h"

namespace plot {

// The user coordinates of a plot surface: a point (x, y) lies at the horizontal fraction
// (x - left) / width and the vertical fraction (y - top) / height of the inner area, measured
// from its top-left corner. The defaults map the unit square onto the inner area, y downward;
// the window sets its own scale.
struct UserCoordinates {
  double left = 0;
  double top = 0;
  double width = 1;
  double height = 1;
};

// The drawing of the plot area, kept in an image of the inner area at the device pixel ratio.
// It offers the plot surface operations of the calculation run, painting each stroke in its
// colour of Palette.h, and takes the run's two traces in blocks of points (calc::TraceSurface).
// Its image is always the one that painting every segment in order with the rasteriser of
// PlotRaster.h would give, however it buffers them; so within a column a segment that comes
// again later changes nothing, and the blocks there may fold repeats (calc::TraceBlock), and a
// column can be drawn from a record of the rows its segments cover (calc::CoverSurface).
class PlotImage {
 public:
  PlotImage(QSize innerSize, qreal devicePixelRatio, QColor background);

  const UserCoordinates& Coordinates() const { return coordinates_; }
  void SetCoordinates(const UserCoordinates& coordinates);

  bool SetWidth(float width);
  void Clear();
  void Refresh() {}
  void Line(float x1, float y1, float x2, float y2, calc::Stroke stroke);

  void StartTraces(float x, kernels::PlottedPoint start);
  // Between these two only the block's points may be written.
  [[gnu::always_inline]] inline calc::TraceBlock NextTraces(float x);
  [[gnu::always_inline]] inline void TakeTraces(std::int64_t count, float lastX,
                                                const kernels::PlottedRange& range);

  // The rows of a column are the image's rows of device pixels.
  int CoverRows() const { return deviceHeight_; }
  void RecordCover(const kernels::PlottedPoint* points, std::int64_t count,
                   const kernels::PlottedRange& range, calc::RowCover& cover);
  bool CoverColumn() const { return column_ >= 0; }
  void TakeCover(const calc::RowCover& cover, kernels::PlottedPoint end, float endX);

  // The finished drawing. Drawing may go on afterwards.
  const QImage& Image();

 private:
  // Points stored before they are composited: a fixed number, so that memory does not grow with
  // the number of iterations, and enough that a long run composites each column once.
  static constexpr int kPoints = 65536;

  [[gnu::always_inline]] double DeviceX(float x) const {
    return raster::ToDevice(x, coordinates_.left, coordinates_.width, deviceWidthF_);
  }
  [[gnu::always_inline]] double DeviceY(float y) const {
    return raster::ToDevice(y, coordinates_.top, coordinates_.height, deviceHeightF_);
  }
  void SetColumn(int column);
  void ForgetColumn();
  calc::TraceBlock StartColumn(float x);
  // Paints the first segments of the block just written, all of them where no column holds it.
  void PaintCrossing(int count);
  void PaintSegment(float x1, float y1, float x2, float y2, QRgb rgb);
  void PaintRows(int column, raster::RowRun rows, QRgb rgb);
  // Paints the stored segments, then keeps only the traces' last point.
  void Composite();
  void KeepOnlyEnd();
  void CompositeColumn();
  // The rows that a segment within the current column, from the finite device y py1 to py2,
  // paints; false when it passes wholly above or below the area.
  bool RowsInColumn(double py1, double py2, raster::RowRun& rows) const;
  // Marks in target_ the rows that segments of values in `range` can paint in a column; returns
  // how many there are.
  int TargetRows(const kernels::PlottedRange& range);
  // Takes in `taken` the rows not yet taken of a segment from device y py1 to py2 in a column,
  // counting them off `untaken`, and hands each word's fresh rows to fresh(word, bits).
  template <class Fresh>
  void TakeRows(double py1, double py2, std::uint64_t* taken, int& untaken, Fresh&& fresh) const;

  UserCoordinates coordinates_;
  QColor background_;
  QImage image_;
  int deviceWidth_ = 0;
  int deviceHeight_ = 0;
  double deviceWidthF_ = 0;
  double deviceHeightF_ = 0;
  double lastRowEdge_ = 0;

  // The current column of device pixels, -1 when there is none, and the single-precision x
  // whose device x falls in it (the mapping is monotonic, so they form a range; an empty one
  // when there is no column).
  int column_ = -1;
  float columnFirstX_ = 0;
  float columnLastX_ = 0;

  // The traces' points: points_[count_] is their current end. The segments ending at the points
  // after points_[storedFrom_] lie in the current column and are not painted yet.
  std::unique_ptr<kernels::PlottedPoint[]> points_;
  int count_ = 0;
  int storedFrom_ = 0;
  // The range of values of the points from points_[storedFrom_] on.
  kernels::PlottedRange storedRange_;
  float endX_ = 0;  // the x of the current end
  // The block being written starts a column: its first segments are painted at once, from
  // endX_ to crossingX_. Where no column holds crossingX_, all its points lie at that x, and all
  // their segments are painted at once.
  bool crossing_ = false;
  float crossingX_ = 0;

  std::vector<std::uint64_t> taken_;   // rows already taken during a composite
  std::vector<std::uint64_t> target_;  // rows the stored segments can touch
};

inline calc::TraceBlock PlotImage::NextTraces(float x) {
  // The common case of a long run: the points go on in the current column.
  if (x >= columnFirstX_ && x <= columnLastX_) [[likely]] {
    return {points_.get() + count_ + 1, kPoints - count_, columnLastX_, true};
  }
  return StartColumn(x);
}

inline void PlotImage::TakeTraces(std::int64_t count, float lastX,
                                  const kernels::PlottedRange& range) {
  if (crossing_) [[unlikely]]
    PaintCrossing(static_cast<int>(count));
  storedRange_.Add(range);
  count_ += static_cast<int>(count);
  endX_ = lastX;
  if (count_ == kPoints) [[unlikely]]
    Composite();
}

}  // namespace plot
