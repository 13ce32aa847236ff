#pragma once

#include <cmath>

namespace calc {

// x - floor(x), computed in double precision: between 0 and 1 for a finite x, and 0 from a
// magnitude of 2^52 on.
inline double FractionalPart(double x) {
  return x - std::floor(x);
}

// The value plotted for `x`: x itself, or its fractional part when the fractional view is on.
inline double ViewX(double x, bool fractionalView) {
  return fractionalView ? FractionalPart(x) : x;
}

}  // namespace calc
