#include "PlotArea.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>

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
      ratio_(devicePixelRatioF()),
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

void PlotArea::Recreate() {
  const UserCoordinates coordinates = image_.Coordinates();
  ratio_ = devicePixelRatioF();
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
