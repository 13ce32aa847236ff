#pragma once

// The orbit's step without its test for overflow, for stretches that cannot overflow unseen. A
// component that overflows becomes infinite or NaN, and then every later one is too: infinity
// and NaN never give a finite value back in the map's sums and products, as no operand is zero
// where the other is infinite or NaN but the product 0 * inf, which is NaN itself. So a stretch
// of such steps whose last state is finite had no overflow, and gives the very values of the
// checked step; one whose last state is not finite is taken again by the checked step.

#include <cmath>

#include "PlottedPoint.h"
#include "Processor.h"

namespace kernels {

// Whether no component of the orbit at (x1, x2) with parameter (q1, q2) can overflow in its next
// step: the first step of a stretch, which has to be checked where a component was kept.
// Components kept by an overflow are 2^510 or more.
inline bool FarFromOverflow(double x1, double x2, double q1, double q2) {
  constexpr double kState = 0x1p500;
  constexpr double kParameter = 0x1p1000;
  return std::fabs(x1) < kState && std::fabs(x2) < kState && std::fabs(q1) < kParameter &&
         std::fabs(q2) < kParameter;
}

#if KERNELS_SSE2

inline constexpr bool kHasUncheckedStep = true;

// AdvanceInVectors without the test: the new point whatever it is.
template <bool Fractional, FloorBy floorBy>
[[gnu::always_inline]] inline __m128 AdvanceUnchecked(Carried& point, const Carried& parameter,
                                                      PlottedPoint& plotted) {
  const __m128d x1 = point.first;
  const __m128d x2 = point.second;
  point.first = _mm_add_sd(_mm_sub_sd(_mm_mul_sd(x1, x1), _mm_mul_sd(x2, x2)), parameter.first);
  point.second = _mm_add_sd(_mm_mul_sd(_mm_mul_sd(_mm_set_sd(2), x1), x2), parameter.second);
  return PlotLanes<Fractional, floorBy>(_mm_unpacklo_pd(point.first, point.second), plotted);
}

// The step alone: the new point, nothing plotted.
[[gnu::always_inline]] inline void StepUnchecked(Carried& point, const Carried& parameter) {
  const __m128d x1 = point.first;
  const __m128d x2 = point.second;
  point.first = _mm_add_sd(_mm_sub_sd(_mm_mul_sd(x1, x1), _mm_mul_sd(x2, x2)), parameter.first);
  point.second = _mm_add_sd(_mm_mul_sd(_mm_mul_sd(_mm_set_sd(2), x1), x2), parameter.second);
}

#else

// The plain forms test every step.
inline constexpr bool kHasUncheckedStep = false;
template <bool Fractional, FloorBy>
void AdvanceUnchecked(Carried& point, const Carried& parameter, PlottedPoint& plotted);
void StepUnchecked(Carried& point, const Carried& parameter);

#endif

}  // namespace kernels
