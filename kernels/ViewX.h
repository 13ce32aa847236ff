#pragma once

#include <cmath>

namespace kernels {

// The value plotted for `x`: x itself, or its fractional part x - floor(x) in double precision
// when the fractional view is on, between 0 and 1 for a finite x, and 0 from a magnitude of 2^52
// on.
inline double ViewX(double x, bool fractionalView) {
  return fractionalView ? x - std::floor(x) : x;
}

}  // namespace kernels
