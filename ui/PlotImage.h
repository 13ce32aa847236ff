#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

#include "calc/Colour.h"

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
class PlotImage {
 public:
  PlotImage(QSize innerSize, qreal devicePixelRatio, QColor background);

  const UserCoordinates& Coordinates() const { return coordinates_; }
  void SetCoordinates(const UserCoordinates& coordinates);

  bool SetWidth(float width);
  void Clear();
  void Refresh() {}
  void Line(float x1, float y1, float x2, float y2, calc::Colour colour);

  // The finished drawing.
  const QImage& Image();

 private:
  UserCoordinates coordinates_;
  QColor background_;
  QImage image_;
};

}  // namespace ui
