#pragma once

namespace calc {

// The plotted values of a point as drawing coordinates, in single precision. A value beyond
// single precision is NaN: no segment is drawn to or from it.
struct PlottedPoint {
  float first;
  float second;
};

// Whether a segment is drawn between two plotted values.
[[gnu::always_inline]] constexpr bool Drawable(float from, float to) {
  return from == from && to == to;  // neither is NaN
}

}  // namespace calc
