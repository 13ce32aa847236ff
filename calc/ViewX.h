#pragma once

#include <cstdint>

namespace calc {

// x - floor(x) in double precision, without a library call, so that the calculation loop stays
// free of them. From 2^52 on every double is a whole number, whose fractional part is 0.
[[gnu::always_inline]] constexpr double FractionalPart(double x) {
  constexpr double kWholeFrom = 0x1p52;
  if (!(x < kWholeFrom && x > -kWholeFrom)) return x - x;  // 0 for whole numbers, NaN stays NaN
  double whole = static_cast<double>(static_cast<std::int64_t>(x));
  if (whole > x) whole -= 1.0;
  return x - whole;
}

// The value plotted for `x`: x itself, or its fractional part when the fractional view is on.
[[gnu::always_inline]] constexpr double ViewX(double x, bool fractionalView) {
  return fractionalView ? FractionalPart(x) : x;
}

}  // namespace calc
