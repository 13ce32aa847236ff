#pragma once

// The plain way to draw a plot: every segment painted at once, in order, with the plot's own
// rasteriser. The plot image must give the same pixels however it buffers; the tests and the
// fuzzer hold it to this.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QtGlobal>

#include "calc/Colour.h"
#include "plot/PlotImage.h"
#include "plot/PlotRaster.h"

namespace doubles {

class ReferenceImage {
 public:
  ReferenceImage(QSize innerSize, qreal devicePixelRatio, QColor background)
      : background_(background), image_(innerSize * devicePixelRatio, QImage::Format_RGB32) {
    Clear();
  }

  void SetCoordinates(const plot::UserCoordinates& coordinates) { coordinates_ = coordinates; }
  bool SetWidth(float width) {
    if (width == 0) return false;
    coordinates_.width = width;
    return true;
  }
  void Clear() { image_.fill(background_); }
  void Refresh() {}
  void Line(float x1, float y1, float x2, float y2, calc::Colour colour) {
    using plot::raster::ToDevice;
    const double w = image_.width();
    const double h = image_.height();
    const plot::UserCoordinates& u = coordinates_;
    const QRgb rgb = qRgb(colour.r, colour.g, colour.b);
    plot::raster::RasteriseSegment(
        ToDevice(x1, u.left, u.width, w), ToDevice(y1, u.top, u.height, h),
        ToDevice(x2, u.left, u.width, w), ToDevice(y2, u.top, u.height, h), image_.width(),
        image_.height(), [&](int column, plot::raster::RowRun rows) {
          for (int row = rows.first; row <= rows.last; ++row) {
            reinterpret_cast<QRgb*>(image_.scanLine(row))[column] = rgb;
          }
        });
  }

  const QImage& Image() const { return image_; }

 private:
  plot::UserCoordinates coordinates_;
  QColor background_;
  QImage image_;
};

}  // namespace doubles
