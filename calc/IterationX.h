#pragma once

// Where an iteration lies along the plot: at x = its number in single precision.

#include <cmath>
#include <limits>

namespace calc {

// The last whole number whose single-precision value is at most `x`, for x >= 1. Below 2^24 that
// is the whole part of x; from there on, single precision holds only some whole numbers, and those
// up to half-way to the next one round to x.
inline double LastWholeUpTo(float x) {
  const float next = std::nextafter(x, std::numeric_limits<float>::infinity());
  if (!std::isfinite(next)) return std::numeric_limits<double>::infinity();
  const double halfWay = (double{x} + double{next}) / 2;  // exact in double precision
  const double whole = std::floor(halfWay);
  // A whole number exactly half-way rounds to the one of the two with an even last digit.
  return whole == halfWay && static_cast<float>(whole) != x ? whole - 1 : whole;
}

}  // namespace calc
