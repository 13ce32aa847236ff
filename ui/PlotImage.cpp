#include "ui/PlotImage.h"

namespace ui {

PlotImage::PlotImage(QSize innerSize, qreal devicePixelRatio, QColor background)
    : background_(background),
      image_(innerSize * devicePixelRatio, QImage::Format_RGB32) {
  image_.setDevicePixelRatio(devicePixelRatio);
  Clear();
}

void PlotImage::SetCoordinates(const UserCoordinates& coordinates) { coordinates_ = coordinates; }

bool PlotImage::SetWidth(float width) {
  if (width == 0) return false;
  coordinates_.width = width;
  return true;
}

void PlotImage::Clear() { image_.fill(background_); }

void PlotImage::Line(float, float, float, float, calc::Colour) {}

const QImage& PlotImage::Image() { return image_; }

}  // namespace ui
