#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace calc {

// x - floor(x) in double precision, without a library call or a branch on the value, so that
// the calculation loop stays free of them. From 2^52 on every double is a whole number, whose
// fractional part is 0; such values are kept away from the integer conversion.
[[gnu::always_inline]] inline double FractionalPart(double x) {
  constexpr double kWholeFrom = 0x1p52;
  const bool small = x < kWholeFrom && x > -kWholeFrom;
  const double inRange = small ? x : 0.0;
  const double truncated = static_cast<double>(static_cast<std::int64_t>(inRange));
#if defined(__SSE2__)
  // Compilers turn the plain form below into a branch, which mispredicts on a chaotic orbit.
  const __m128d t = _mm_set_sd(truncated);
  const __m128d above = _mm_and_pd(_mm_cmpgt_sd(t, _mm_set_sd(inRange)), _mm_set_sd(1.0));
  const double whole = _mm_cvtsd_f64(_mm_sub_sd(t, above));
#else
  const double whole = truncated > inRange ? truncated - 1.0 : truncated;
#endif
  return small ? inRange - whole : x - x;  // x - x: 0 for whole numbers, NaN stays NaN
}

// The value plotted for `x`: x itself, or its fractional part when the fractional view is on.
[[gnu::always_inline]] inline double ViewX(double x, bool fractionalView) {
  return fractionalView ? FractionalPart(x) : x;
}

}  // namespace calc
