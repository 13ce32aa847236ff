#pragma once

#include <limits>

namespace kernels {

// The plotted values of a point as drawing coordinates, in single precision. A value beyond
// single precision is NaN: no segment is drawn to or from it.
struct PlottedPoint {
  float first;
  float second;
};

// Whether `v` fits single precision, so that a drawing coordinate can be made of it.
[[gnu::always_inline]] constexpr bool FitsSingle(double v) {
  return v <= std::numeric_limits<float>::max() && v >= -std::numeric_limits<float>::max();
}

// Whether a segment is drawn between two plotted values.
[[gnu::always_inline]] constexpr bool Drawable(float from, float to) {
  return from == from && to == to;  // neither is NaN
}

// The least and the greatest value of each trace among some plotted points, NaN passed over. A
// trace without a value that is not NaN has a low above its high.
struct PlottedRange {
  PlottedPoint low{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  PlottedPoint high{-std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()};

  // Takes in one more point.
  constexpr void Add(PlottedPoint p) {
    // A comparison with NaN is false, so NaN changes nothing.
    if (p.first < low.first) low.first = p.first;
    if (p.second < low.second) low.second = p.second;
    if (p.first > high.first) high.first = p.first;
    if (p.second > high.second) high.second = p.second;
  }
  // Takes in the points of another range. Its bounds are compared as bounds, not as points, so
  // that a trace empty there, low above high, changes nothing here.
  constexpr void Add(const PlottedRange& other) {
    if (other.low.first < low.first) low.first = other.low.first;
    if (other.low.second < low.second) low.second = other.low.second;
    if (other.high.first > high.first) high.first = other.high.first;
    if (other.high.second > high.second) high.second = other.high.second;
  }
};

}  // namespace kernels
