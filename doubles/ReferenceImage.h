#pragma once

// The plain way to draw a plot: every segment painted at once, in order, with the plot's own
// rasteriser. The plot image must give the same pixels however it buffers; the tests and the
// fuzzer hold it to this.

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QSize>
#include <QtGlobal>

#include "Palette.h"
#include "PlotImage.h"
#include "PlotRaster.h"

namespace doubles {

// A plot surface's user coordinates and their mapping to device pixels, for the plain painters:
// width 0 is refused, as the surface's Set width refuses it.
class UserMapping {
 public:
  void SetCoordinates(const plot::UserCoordinates& coordinates) { coordinates_ = coordinates; }
  bool SetWidth(float width) {
    if (width == 0) return false;
    coordinates_.width = width;
    return true;
  }

  // The segment from (x1, y1) to (x2, y2) in device pixels of an image of `size`.
  QLineF ToDevice(float x1, float y1, float x2, float y2, QSize size) const {
    using plot::raster::ToDevice;
    const double w = size.width();
    const double h = size.height();
    const plot::UserCoordinates& u = coordinates_;
    return QLineF(ToDevice(x1, u.left, u.width, w), ToDevice(y1, u.top, u.height, h),
                  ToDevice(x2, u.left, u.width, w), ToDevice(y2, u.top, u.height, h));
  }

 private:
  plot::UserCoordinates coordinates_;
};

class ReferenceImage : public UserMapping {
 public:
  ReferenceImage(QSize innerSize, qreal devicePixelRatio, QColor background)
      : background_(background), image_(innerSize * devicePixelRatio, QImage::Format_RGB32) {
    Clear();
  }

  void Clear() { image_.fill(background_); }
  void Refresh() {}
  void Line(float x1, float y1, float x2, float y2, calc::Stroke stroke) {
    const QLineF device = ToDevice(x1, y1, x2, y2, image_.size());
    const QRgb rgb = plot::RgbOf(stroke);
    plot::raster::RasteriseSegment(device.x1(), device.y1(), device.x2(), device.y2(),
                                   image_.width(), image_.height(),
                                   [&](int column, plot::raster::RowRun rows) {
                                     for (int row = rows.first; row <= rows.last; ++row) {
                                       reinterpret_cast<QRgb*>(image_.scanLine(row))[column] = rgb;
                                     }
                                   });
  }

  const QImage& Image() const { return image_; }

 private:
  QColor background_;
  QImage image_;
};

}  // namespace doubles
