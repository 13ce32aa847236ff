#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#else
#include <cmath>
#endif

namespace calc {

namespace detail {

#if defined(__SSE2__)
// x - floor(x) in double precision for both lanes of `x`, whose magnitudes are `magnitude`,
// without a library call or a branch on the values. Below 2^52, adding and taking away 2^52 with
// the value's sign rounds it to a whole number exactly; where that rounded up, the floor is one
// less. From 2^52 on every double is a whole number, whose fractional part is 0, so such lanes
// are worked on as 0. Adding x - x at the end turns the result into NaN for an infinite or NaN x,
// and -0 (the part of -0) into 0, as x - floor(x) gives.
[[gnu::always_inline]] inline __m128d FractionalParts(__m128d x, __m128d magnitude) {
  const __m128d wholeFrom = _mm_set1_pd(0x1p52);
  const __m128d inRange = _mm_and_pd(x, _mm_cmplt_pd(magnitude, wholeFrom));
  const __m128d shift = _mm_or_pd(_mm_and_pd(inRange, _mm_set1_pd(-0.0)), wholeFrom);
  const __m128d rounded = _mm_sub_pd(_mm_add_pd(inRange, shift), shift);
  const __m128d roundedUp = _mm_and_pd(_mm_cmpgt_pd(rounded, inRange), _mm_set1_pd(1.0));
  const __m128d part = _mm_sub_pd(inRange, _mm_sub_pd(rounded, roundedUp));
  return _mm_add_pd(part, _mm_sub_pd(x, x));
}
#endif

}  // namespace detail

// How the fractional parts are found in the run's loop: by the arithmetic above, which every
// processor with SSE2 runs, or by the rounding instruction of SSE4.1, which is faster, where the
// processor has it. Both give x - floor(x) exactly.
enum class FloorBy { Arithmetic, Instruction };

inline bool HasRoundingInstruction() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  return __builtin_cpu_supports("sse4.1");
#else
  return false;
#endif
}

namespace detail {

#if defined(__SSE2__)
template <FloorBy floorBy>
[[gnu::always_inline]] inline __m128d FractionalParts(__m128d x, __m128d magnitude) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  if constexpr (floorBy == FloorBy::Instruction) {
    // Only ever run where HasRoundingInstruction(); written out, since the rest of the program
    // is built for processors without it. Mode 1 rounds toward minus infinity.
    __m128d floor;
    asm("roundpd $1, %1, %0" : "=x"(floor) : "x"(x));
    return _mm_sub_pd(x, floor);
  }
#endif
  return FractionalParts(x, magnitude);
}
#endif

}  // namespace detail

// x - floor(x), computed in double precision: between 0 and 1 for a finite x, and 0 from a
// magnitude of 2^52 on.
[[gnu::always_inline]] inline double FractionalPart(double x) {
#if defined(__SSE2__)
  const __m128d value = _mm_set_sd(x);
  return _mm_cvtsd_f64(detail::FractionalParts(value, _mm_andnot_pd(_mm_set_sd(-0.0), value)));
#else
  return x - std::floor(x);
#endif
}

// The value plotted for `x`: x itself, or its fractional part when the fractional view is on.
[[gnu::always_inline]] inline double ViewX(double x, bool fractionalView) {
  return fractionalView ? FractionalPart(x) : x;
}

}  // namespace calc
