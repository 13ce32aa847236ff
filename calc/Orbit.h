#pragma once

// One iteration of the map z -> z^2 + c, and the values it plots: the arithmetic of the run's
// loop and what it takes to keep that loop fast, together.
//
// Everything here must be built with -ffp-contract=off: the steps are written in the exact order
// of evaluation of the map, and a fused multiply-add would round differently.

#include <cmath>
#include <limits>

#include "calc/ExactArithmetic.h"
#include "calc/PlottedPoint.h"
#include "calc/ViewX.h"

#if defined(__AVX__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace calc {

// Whether `v` fits single precision, so that a drawing coordinate can be made of it.
[[gnu::always_inline]] constexpr bool FitsSingle(double v) {
  return v <= std::numeric_limits<float>::max() && v >= -std::numeric_limits<float>::max();
}

// The two components of the next point, each evaluated in exactly this order. With finite
// operands, an overflow anywhere in an expression makes its result infinite or NaN.
struct Components {
  double first;
  double second;
};

[[gnu::always_inline]] inline Components Evaluate(double X1, double X2, double Q1, double Q2) {
  return {((X1 * X1) - (X2 * X2)) + Q1, ((2 * X1) * X2) + Q2};
}

namespace detail {

// Keeps `target` as it is after an overflow. Compilers like to make the choice between the new
// and the kept value a conditional move, which puts it on the orbit's chain of dependent
// operations and makes every iteration wait for it; an overflow is rare, so a branch, which the
// processor predicts and runs ahead of, is much faster. The empty statement keeps the branch.
[[gnu::always_inline]] inline void KeepAfterOverflow([[maybe_unused]] double& target) {
#if defined(__GNUC__) && defined(__SSE2__)
  asm volatile("" : "+x"(target));
#elif defined(__GNUC__) && defined(__aarch64__)
  asm volatile("" : "+w"(target));
#endif
}

[[gnu::always_inline]] inline void AssignUnlessOverflowed(double value, double& target) {
  if (std::isfinite(value)) [[likely]] {
    target = value;
  } else {
    detail::KeepAfterOverflow(target);
  }
}

}  // namespace detail

// The next point of the orbit. A component whose evaluation overflows keeps its previous value.
[[gnu::always_inline]] inline void NextPoint(double X1, double X2, double Q1, double Q2,
                                             double& NextX1, double& NextX2) {
  const Components next = Evaluate(X1, X2, Q1, Q2);
  detail::AssignUnlessOverflowed(next.first, NextX1);
  detail::AssignUnlessOverflowed(next.second, NextX2);
}

[[gnu::always_inline]] inline float Plotted(double viewed) {
  return FitsSingle(viewed) ? static_cast<float>(viewed) : std::numeric_limits<float>::quiet_NaN();
}

template <bool Fractional>
[[gnu::always_inline]] inline PlottedPoint Plot(double X1, double X2) {
  return {Plotted(ViewX(X1, Fractional)), Plotted(ViewX(X2, Fractional))};
}

// Makes the upper halves of the processor's vector registers clean. Code elsewhere in the
// process, such as the toolkit's routine that fills an image, uses the wider vector registers and
// may leave their upper halves in use. While they are, some processors make every
// instruction of the narrower form the arithmetic here is built with wait for the previous
// contents of its destination register, which chains the iterations together and doubles the
// time of a run. Called before every stretch of iterations, as cheap as an instruction.
[[gnu::always_inline]] inline void CleanVectorState() {
#if defined(__AVX__)
  _mm256_zeroupper();
#elif defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("avx")) asm volatile("vzeroupper");
#endif
}

// The state of the iteration: the current point, the parameter, and the point computed last,
// which keeps a component that overflows.
struct Orbit {
  double X1;
  double X2;
  double Q1;
  double Q2;
  double NextX1 = 0;
  double NextX2 = 0;
};

// One iteration: computes the next point, makes it the current one, and stores its plotted
// values in `plotted`, `Fractional` telling whether the fractional view is on, `floorBy` how its
// fractional parts are found.
//
// It is the heart of every run and has to cost little more than the chain of dependent
// operations of the map itself. The usual case is tested for both components at once: both are
// finite and, in the plain view, fit single precision too. Both are then viewed and converted
// together, off that chain. Anything else takes the general path, one value at a time.
template <bool Fractional, FloorBy floorBy = FloorBy::Arithmetic>
[[gnu::always_inline]] inline void Advance(Orbit& orbit, PlottedPoint& plotted) {
  const Components next = Evaluate(orbit.X1, orbit.X2, orbit.Q1, orbit.Q2);
#if defined(__SSE2__)
  const __m128d both = _mm_unpacklo_pd(_mm_set_sd(next.first), _mm_set_sd(next.second));
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), both);
  constexpr double kUsualLimit =
      Fractional ? std::numeric_limits<double>::max() : double{std::numeric_limits<float>::max()};
  if (_mm_movemask_pd(_mm_cmple_pd(magnitude, _mm_set1_pd(kUsualLimit))) == 0x3) [[likely]] {
    orbit.NextX1 = orbit.X1 = next.first;
    orbit.NextX2 = orbit.X2 = next.second;
    const __m128d viewed = Fractional ? detail::FractionalParts<floorBy>(both, magnitude) : both;
    _mm_storel_pi(reinterpret_cast<__m64*>(&plotted), _mm_cvtpd_ps(viewed));
    return;
  }
#endif
  detail::AssignUnlessOverflowed(next.first, orbit.NextX1);
  detail::AssignUnlessOverflowed(next.second, orbit.NextX2);
  orbit.X1 = orbit.NextX1;
  orbit.X2 = orbit.NextX2;
  plotted = Plot<Fractional>(orbit.X1, orbit.X2);
}

}  // namespace calc
