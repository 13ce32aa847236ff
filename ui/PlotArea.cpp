#include "PlotArea.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPaintEngine>
#include <QPainter>

#include "PlotRatio.h"

namespace ui {

namespace {

// A frame would be announced as a border; the area is a picture.
QAccessibleInterface* AccessiblePlotArea(const QString&, QObject* object) {
  if (auto* area = qobject_cast<PlotArea*>(object))
    return new QAccessibleWidget(area, QAccessible::Graphic);
  return nullptr;
}

}  // namespace

PlotArea::PlotArea(QWidget* parent)
    : QFrame(parent),
      ratio_(PlotRatio(devicePixelRatioF())),
      size_(1, 1),
      background_(palette().color(QPalette::Base)),
      image_(size_, ratio_, background_) {
  static const bool factoryInstalled = (QAccessible::installFactory(&AccessiblePlotArea), true);
  Q_UNUSED(factoryInstalled);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(kBorderWidth);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

qreal PlotArea::ImageRatio() const {
  return PlotRatio(bufferRatio_ > 0 ? bufferRatio_ : devicePixelRatioF());
}

void PlotArea::Recreate() {
  const UserCoordinates coordinates = image_.Coordinates();
  ratio_ = ImageRatio();
  size_ = contentsRect().size();
  background_ = palette().color(QPalette::Base);
  image_ = plot::PlotImage(size_, ratio_, background_);
  image_.SetCoordinates(coordinates);
}

void PlotArea::Describe(const QString& description) {
  if (description == accessibleDescription()) {
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
  } else {
    setAccessibleDescription(description);  // which sends the same event
  }
}

void PlotArea::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  // An empty area shows the new background at once; a drawing keeps its own until the next run
  // clears it, since the area never draws on its own.
  if (event->type() == QEvent::PaletteChange && !drawn_ &&
      background_ != palette().color(QPalette::Base)) {
    Recreate();
    update();
  }
}

void PlotArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The painter draws into the window's buffer, whose ratio Qt 6.4 on Wayland leaves at the old
  // one after the output's scale changes, while the widget already reports the new one.
  const QPaintDevice* buffer =
      painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
  const qreal bufferRatio = buffer ? buffer->devicePixelRatioF() : devicePixelRatioF();
  if (bufferRatio != bufferRatio_) {
    bufferRatio_ = bufferRatio;
    // An empty area takes an image of the new ratio at once; a drawing keeps its own until the
    // next run makes one.
    if (!drawn_ && ratio_ != ImageRatio()) Recreate();
  }
  // An image made for another buffer ratio is shown scaled until the next run redraws it; a finer
  // one is averaged, so that none of its lines falls between the buffer's pixels.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, ratio_ > bufferRatio_);
  painter.drawImage(contentsRect(), image_.Image());
  drawFrame(&painter);
}

void PlotArea::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // The window places the area once and never resizes it, so nothing is drawn yet to keep.
  Recreate();
}

}  // namespace ui
