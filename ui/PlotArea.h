#pragma once

#include <QColor>
#include <QFrame>
#include <QRect>
#include <QString>
#include <cstdint>

#include "PlotImage.h"
#include "PlotSurface.h"
#include "PlottedPoint.h"
#include "RowCover.h"

namespace ui {

using plot::UserCoordinates;

// The plot area of the window: a sunken frame whose inner area shows a PlotImage. It is the
// surface a calculation run draws on; the drawing stays in the image, so the area shows it
// again whenever it is repainted, until the next run clears it.
//
// To assistive technology the area is a graphic, named by its accessible name and described by
// its accessible description, which the window sets after each run to say what it shows.
class PlotArea : public QFrame {
  Q_OBJECT

 public:
  explicit PlotArea(QWidget* parent = nullptr);

  // Width of the sunken border around the inner area, in logical pixels.
  static constexpr int kBorderWidth = 2;
  // The inner area of a plot area placed at `place`.
  static QRect InnerArea(const QRect& place) {
    return place.adjusted(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth);
  }

  void SetCoordinates(const UserCoordinates& coordinates) { image_.SetCoordinates(coordinates); }

  // Sets the accessible description and tells assistive technology that the area changed, even
  // when a new drawing is described by the same words.
  void Describe(const QString& description);

  // The plot surface operations of the run. They forward to the image inline, so that the
  // taking of the traces stays inside the run's loop.
  bool SetWidth(float width) { return image_.SetWidth(width); }
  void Clear() {
    if (ratio_ != ImageRatio() || size_ != contentsRect().size() ||
        background_ != palette().color(QPalette::Base))
      Recreate();
    image_.Clear();
    drawn_ = true;
  }
  void Refresh() { repaint(); }
  void Line(float x1, float y1, float x2, float y2, calc::Stroke stroke) {
    image_.Line(x1, y1, x2, y2, stroke);
  }
  void StartTraces(float x, kernels::PlottedPoint start) { image_.StartTraces(x, start); }
  calc::TraceBlock NextTraces(float x) { return image_.NextTraces(x); }
  void TakeTraces(std::int64_t count, float lastX, const kernels::PlottedRange& range) {
    image_.TakeTraces(count, lastX, range);
  }
  int CoverRows() const { return image_.CoverRows(); }
  void RecordCover(const kernels::PlottedPoint* points, std::int64_t count,
                   const kernels::PlottedRange& range, calc::RowCover& cover) {
    image_.RecordCover(points, count, range, cover);
  }
  bool CoverColumn() const { return image_.CoverColumn(); }
  void TakeCover(const calc::RowCover& cover, kernels::PlottedPoint end, float endX) {
    image_.TakeCover(cover, end, endX);
  }

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The pixel ratio for a new image: the one of the buffer the window was last painted into,
  // which on Wayland may differ from the widget's (PlotRatio.h).
  qreal ImageRatio() const;
  // A new, empty image of the inner area at that ratio and the current background, with the
  // same user coordinates.
  void Recreate();

  // The device pixel ratio of the buffer the area was last painted into, or 0 before the first
  // paint.
  qreal bufferRatio_ = 0;
  qreal ratio_;
  QSize size_;
  QColor background_;
  plot::PlotImage image_;
  // Whether a run has drawn, so that the image holds more than the background.
  bool drawn_ = false;
};

// The window's runs take every shortcut the image offers: a long cycle is drawn from its record.
static_assert(calc::CoverSurface<PlotArea>);

}  // namespace ui
