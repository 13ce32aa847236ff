#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "calc/Colour.h"
#include "ui/PlotRaster.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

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
// not painted one by one. A segment that lies within the current column is only noted, as its two
// single-precision y and its colour, together with the range of y its colour has reached in the
// column. When the column changes, the notes fill up or the image is asked for, the notes are
// composited into the image column: newest first, each row taken by the first segment that
// reaches it, stopping once every row the noted ranges can touch is taken. Usually that is after
// a handful of segments, so the rest are never mapped to device pixels at all. A segment that
// leaves the column is painted at once, after the notes before it. Either way the result is the
// image that painting every segment in order with the rasteriser of PlotRaster.h would give.
class PlotImage {
 public:
  PlotImage(QSize innerSize, qreal devicePixelRatio, QColor background);

  const UserCoordinates& Coordinates() const { return coordinates_; }
  void SetCoordinates(const UserCoordinates& coordinates);

  bool SetWidth(float width);
  void Clear();
  void Refresh() {}
  // Inlined into the run's loop, which calls it twice per iteration.
  [[gnu::always_inline]] inline void Line(float x1, float y1, float x2, float y2,
                                          calc::Colour colour);

  // The finished drawing. Drawing may go on afterwards.
  const QImage& Image();

 private:
  // A segment within the current column, not painted yet. Its colour word holds the colour in
  // its low 24 bits and its hull in the top 8.
  struct Note {
    float y1;
    float y2;
    std::uint32_t colour;
  };

  // Notes kept before the column is composited. A fixed size: memory does not grow with the
  // number of segments.
  static constexpr int kNotes = 4096;
  // Colours share hulls, the ranges of y noted per colour, by a hash of their components. The
  // run's colours (black, dark blue and the grey axis) land in different hulls; a shared hull
  // would only end a composite later.
  static constexpr int kHulls = 4;

  static constexpr std::uint32_t HullOf(calc::Colour c) { return (c.r ^ c.g ^ c.b) & (kHulls - 1); }
  static constexpr QRgb RgbOf(calc::Colour c) { return qRgb(c.r, c.g, c.b); }
  static constexpr std::uint32_t NoteColour(calc::Colour c) {
    return (RgbOf(c) & 0xffffffu) | HullOf(c) << 24;
  }

  [[gnu::always_inline]] double DeviceX(float x) const {
    return raster::ToDevice(x, coordinates_.left, coordinates_.width, deviceWidthF_);
  }
  [[gnu::always_inline]] double DeviceY(float y) const {
    return raster::ToDevice(y, coordinates_.top, coordinates_.height, deviceHeightF_);
  }
  void MappingChanged();
  // Whether both ends lie in the current column with finite device coordinates.
  [[gnu::always_inline]] bool InColumn(float x1, float y1, float x2, float y2) const {
#if defined(__SSE2__)
    const __m128 ends = _mm_setr_ps(x1, y1, x2, y2);
    const __m128 inside = _mm_and_ps(_mm_cmple_ps(_mm_load_ps(columnBox_.data()), ends),
                                     _mm_cmple_ps(ends, _mm_load_ps(columnBox_.data() + 4)));
    return _mm_movemask_ps(inside) == 0xF;
#else
    const std::array<float, 4> ends{x1, y1, x2, y2};
    bool inside = true;
    for (int i = 0; i < 4; ++i)
      inside &= (columnBox_[i] <= ends[i]) & (ends[i] <= columnBox_[i + 4]);
    return inside;
#endif
  }
  void SetColumnBox(float firstX, float lastX);
  void ResetHulls();
  void Composite();
  void SetColumn(int column);
  void ForgetColumn();
  // The rows that a segment within the current column, from y1 to y2, paints; false when it
  // passes wholly above or below the area.
  bool RowsInColumn(float y1, float y2, raster::RowRun& rows) const;
  void PaintRows(int column, raster::RowRun rows, QRgb rgb);
  void LineAcrossColumns(float x1, float y1, float x2, float y2, calc::Colour colour);
  [[gnu::always_inline]] inline void Note(float y1, float y2, calc::Colour colour);

  UserCoordinates coordinates_;
  QColor background_;
  QImage image_;
  int deviceWidth_ = 0;
  int deviceHeight_ = 0;
  double deviceWidthF_ = 0;
  double deviceHeightF_ = 0;
  double lastRowEdge_ = 0;

  // The current column of device pixels, -1 when there is none.
  int column_ = -1;
  // The ends (x1, y1, x2, y2) that are noted for the current column, from the first four to the
  // last four: x among the single-precision numbers whose device x falls in the column (the
  // mapping is monotonic, so they form a range), y any whose device y is finite. An empty range
  // when there is no column.
  alignas(16) std::array<float, 8> columnBox_{};
  float firstFiniteY_ = 0;
  float lastFiniteY_ = 0;
  int notes_ = 0;
  std::unique_ptr<struct Note[]> noted_;
  // The range of y of the noted segments of each hull's colours, hullLow_ to hullHigh_.
  std::array<float, kHulls> hullLow_{};
  std::array<float, kHulls> hullHigh_{};
  std::vector<std::uint64_t> taken_;   // rows already taken during a composite
  std::vector<std::uint64_t> target_;  // rows the noted segments can touch
};

inline void PlotImage::Note(float y1, float y2, calc::Colour colour) {
  noted_[notes_] = {y1, y2, NoteColour(colour)};
  const std::uint32_t hull = HullOf(colour);
  hullLow_[hull] = raster::Smaller(hullLow_[hull], raster::Smaller(y1, y2));
  hullHigh_[hull] = raster::Larger(hullHigh_[hull], raster::Larger(y1, y2));
  if (++notes_ == kNotes) [[unlikely]]
    Composite();
}

inline void PlotImage::Line(float x1, float y1, float x2, float y2, calc::Colour colour) {
  // The common case of a long run: the segment lies within the current column.
  if (InColumn(x1, y1, x2, y2)) [[likely]] {
    Note(y1, y2, colour);
  } else {
    LineAcrossColumns(x1, y1, x2, y2, colour);
  }
}

}  // namespace ui
