#include "ui/PlotArea.h"

#include <QPainter>

namespace ui {

namespace {

// Width of the sunken border around the inner area, in logical pixels.
constexpr int kBorderWidth = 2;

}  // namespace

PlotArea::PlotArea(QWidget* parent)
    : QFrame(parent),
      ratio_(devicePixelRatioF()),
      size_(1, 1),
      image_(size_, ratio_, palette().color(QPalette::Base)) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(kBorderWidth);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

void PlotArea::Recreate() {
  const UserCoordinates coordinates = image_.Coordinates();
  ratio_ = devicePixelRatioF();
  size_ = contentsRect().size();
  image_ = PlotImage(size_, ratio_, palette().color(QPalette::Base));
  image_.SetCoordinates(coordinates);
}

void PlotArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // An image made before a change of screen is shown scaled until the next run redraws it.
  painter.drawImage(contentsRect(), image_.Image());
  drawFrame(&painter);
}

void PlotArea::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // The window places the area once and never resizes it, so nothing is drawn yet to keep.
  Recreate();
}

}  // namespace ui
