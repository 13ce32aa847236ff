#pragma once

// The test the run's loop makes of each state beside the orbit's chain, for the search for a
// return to an earlier state (calc/RepeatSearch.h): whether the state's first component equals
// a saved one, or has the bits of a mask all zero. A
// state for which neither holds is passed over; one for which either does is looked at closely,
// out of the loop.

#include <bit>
#include <cstdint>

#include "Processor.h"
#include "UncheckedStep.h"

namespace kernels {

#if KERNELS_SSE2

// The saved first component and the mask, held in vector registers while the loop runs; the
// mask has no bit beyond the low 32.
struct MarkTest {
  __m128d saved;
  __m128i mask;
};

[[gnu::always_inline]] inline MarkTest MakeMarkTest(double saved, std::uint64_t mask) {
  return {_mm_set1_pd(saved), _mm_set1_epi32(static_cast<int>(mask))};
}

// The state of `point` (components in the low lanes): non-zero where it is to be looked at.
[[gnu::always_inline]] inline int Hit(const Carried& point, const MarkTest& test) {
  const __m128i bits = _mm_castpd_si128(point.first);
  const __m128i marked = _mm_cmpeq_epi32(_mm_and_si128(bits, test.mask), _mm_setzero_si128());
  const __m128i same = _mm_castpd_si128(_mm_cmpeq_sd(point.first, test.saved));
  return _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(marked, same))) & 1;
}

// Two states at once: non-zero where either is to be looked at. The low 32 bits of each lane's
// comparison for the mask, all of each for the saved component, combined before one move to a
// general register.
[[gnu::always_inline]] inline int HitEither(const Carried& a, const Carried& b,
                                            const MarkTest& test) {
  const __m128d firsts = _mm_unpacklo_pd(a.first, b.first);
  const __m128i marked =
      _mm_cmpeq_epi32(_mm_and_si128(_mm_castpd_si128(firsts), test.mask), _mm_setzero_si128());
  const __m128i same = _mm_castpd_si128(_mm_cmpeq_pd(firsts, test.saved));
  return _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(marked, same))) & 5;
}

// AdvanceTwo, the state after the first of the two iterations kept in `first`; without the test
// for overflow unless `Checked` (UncheckedStep.h).
template <bool Fractional, FloorBy floorBy, bool Checked = true>
[[gnu::always_inline]] inline void AdvanceTwoKeeping(Carried& point, const Carried& parameter,
                                                     PlottedPoint* two, PointRange& range,
                                                     Carried& first) {
  const auto step = [&](PlottedPoint& plotted) {
    if constexpr (Checked) {
      return AdvanceInVectors<Fractional, floorBy>(point, parameter, plotted);
    } else {
      return AdvanceUnchecked<Fractional, floorBy>(point, parameter, plotted);
    }
  };
  const __m128 one = step(two[0]);
  first = point;
  const __m128 other = step(two[1]);
  range.AddTwo(_mm_movelh_ps(one, other));
}

// A state kept in memory as the loop's step leaves it, its components one after the other at
// `state`, by two stores that take nothing from the vector unit beside the chain.
[[gnu::always_inline]] inline void StoreState(const Carried& point, double* state) {
  _mm_store_sd(state, point.first);
  _mm_store_sd(state + 1, point.second);
}

[[gnu::always_inline]] inline Carried LoadState(const double* state) {
  return Carry(state[0], state[1]);
}

// The plotted values of two finite states stored by StoreState at `two`, stored at plotted[0]
// and plotted[1], and taken into `range`.
template <bool Fractional, FloorBy floorBy>
[[gnu::always_inline]] inline void PlotStoredTwo(const double* two, PlottedPoint* plotted,
                                                 PointRange& range) {
  const __m128 both = _mm_movelh_ps(ViewLanes<Fractional, floorBy>(_mm_load_pd(two)),
                                    ViewLanes<Fractional, floorBy>(_mm_load_pd(two + 2)));
  _mm_storeu_ps(&plotted->first, both);
  range.AddTwo(both);
}

// As HitEither, for two states stored by StoreState at `two`.
[[gnu::always_inline]] inline int HitStoredTwo(const double* two, const MarkTest& test) {
  const __m128d a = _mm_load_pd(two);
  const __m128d b = _mm_load_pd(two + 2);
  return HitEither({a, a}, {b, b}, test);
}

#else

struct MarkTest {
  double saved;
  std::uint64_t mask;
};

[[gnu::always_inline]] inline MarkTest MakeMarkTest(double saved, std::uint64_t mask) {
  return {saved, mask};
}

[[gnu::always_inline]] inline int Hit(const Carried& point, const MarkTest& test) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(point.first);
  return static_cast<int>((bits & test.mask) == 0) | static_cast<int>(point.first == test.saved);
}

[[gnu::always_inline]] inline int HitEither(const Carried& a, const Carried& b,
                                            const MarkTest& test) {
  return Hit(a, test) | Hit(b, test);
}

// No pairs (kAdvancesInPairs is false).
template <bool Fractional, FloorBy, bool Checked = true>
void AdvanceTwoKeeping(Carried& point, const Carried& parameter, PlottedPoint* two,
                       PointRange& range, Carried& first);
void StoreState(const Carried& point, double* state);
Carried LoadState(const double* state);
template <bool Fractional, FloorBy>
void PlotStoredTwo(const double* two, PlottedPoint* plotted, PointRange& range);
int HitStoredTwo(const double* two, const MarkTest& test);

#endif

}  // namespace kernels
