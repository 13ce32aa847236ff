#pragma once

// One iteration of the map z -> z^2 + c, and the values it plots: the arithmetic of the run's
// loop and what it takes to keep that loop fast, together.
//
// Everything here must be built with the settings of kernels/CMakeLists.txt (above all, no
// contraction into fused multiply-adds): the steps are written in the exact order of evaluation of
// the map, and a fused multiply-add would round differently.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "ExactArithmetic.h"
#include "PlottedPoint.h"
#include "Processor.h"
#include "ViewX.h"

namespace kernels {

// The two components of the next point, each evaluated in exactly this order. With finite
// operands, an overflow anywhere in an expression makes its result infinite or NaN.
struct Components {
  double first;
  double second;
};

[[gnu::always_inline]] inline Components Evaluate(double X1, double X2, double Q1, double Q2) {
  return {((X1 * X1) - (X2 * X2)) + Q1, ((2 * X1) * X2) + Q2};
}

[[gnu::always_inline]] inline float Plotted(double viewed) {
  return FitsSingle(viewed) ? static_cast<float>(viewed) : std::numeric_limits<float>::quiet_NaN();
}

// The plotted values of a point.
template <bool Fractional>
[[gnu::always_inline]] inline PlottedPoint Plot(double X1, double X2) {
  return {Plotted(ViewX(X1, Fractional)), Plotted(ViewX(X2, Fractional))};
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

// The plotted values of a point of finite components, as the run's loop finds them.
template <bool Fractional, FloorBy floorBy>
[[gnu::always_inline]] inline void PlotInto(double X1, double X2, PlottedPoint& plotted) {
  if constexpr (kHasPlotPoint) {
    PlotPoint<Fractional, floorBy>(X1, X2, plotted);
  } else {
    plotted = Plot<Fractional>(X1, X2);
  }
}

// The same iteration as the run's loop takes it, once the orbit has made one: its last computed
// point is then its current one, so a component that overflows keeps its current value, and
// the state is X1 and X2 alone. `floorBy` tells how the fractional parts are found. It is the heart
// of every run and has to cost no more than the chain of dependent operations of the map itself,
// also where components overflow, as every orbit that escapes does from some iteration on. Which
// components are kept is a branch on both at once, which the processor predicts and runs ahead
// of, rather than a selection that would make the chain wait for the test; the plotted values are
// found from the new point off the chain, with no branch.
template <bool Fractional, FloorBy floorBy = FloorBy::Arithmetic>
[[gnu::always_inline]] inline void AdvanceFromLast(double& X1, double& X2, double Q1, double Q2,
                                                   PlottedPoint& plotted) {
  const Components next = Evaluate(X1, X2, Q1, Q2);
  switch (FiniteOnes(next.first, next.second)) {
    case 3:
      [[likely]] X1 = next.first;
      X2 = next.second;
      break;
    case 1:
      X1 = next.first;
      KeepInRegister(X2);
      break;
    case 2:
      KeepInRegister(X1);
      X2 = next.second;
      break;
    default:
      KeepInRegister(X1);
      KeepInRegister(X2);
      break;
  }
  PlotInto<Fractional, floorBy>(X1, X2, plotted);
}

// AdvanceFromLast on the components as the run's loop carries them (Carried), with the
// parameter carried alike.
template <bool Fractional, FloorBy floorBy = FloorBy::Arithmetic>
[[gnu::always_inline]] inline void AdvanceCarried(Carried& point, const Carried& parameter,
                                                  PlottedPoint& plotted) {
  if constexpr (kCarriesInVectors) {
    AdvanceInVectors<Fractional, floorBy>(point, parameter, plotted);
  } else {
    AdvanceFromLast<Fractional, floorBy>(point.first, point.second, parameter.first,
                                         parameter.second, plotted);
  }
}

// Whether the orbit has made an iteration, so that AdvanceFromLast applies: the point computed
// last is the current one, to the bit.
[[gnu::always_inline]] inline bool HasIterated(const Orbit& orbit) {
  return std::bit_cast<std::uint64_t>(orbit.NextX1) == std::bit_cast<std::uint64_t>(orbit.X1) &&
         std::bit_cast<std::uint64_t>(orbit.NextX2) == std::bit_cast<std::uint64_t>(orbit.X2);
}

// Any iteration, the first included, where a component that overflows keeps the value computed
// last (0 before any).
template <bool Fractional, FloorBy floorBy = FloorBy::Arithmetic>
[[gnu::always_inline]] inline void Advance(Orbit& orbit, PlottedPoint& plotted) {
  if (!HasIterated(orbit)) [[unlikely]] {
    // What a component keeps is NextX1 or NextX2, not the current point.
    const Components next = Evaluate(orbit.X1, orbit.X2, orbit.Q1, orbit.Q2);
    orbit.X1 = std::isfinite(next.first) ? next.first : orbit.NextX1;
    orbit.X2 = std::isfinite(next.second) ? next.second : orbit.NextX2;
    orbit.NextX1 = orbit.X1;
    orbit.NextX2 = orbit.X2;
    PlotInto<Fractional, floorBy>(orbit.X1, orbit.X2, plotted);
    return;
  }
  AdvanceFromLast<Fractional, floorBy>(orbit.X1, orbit.X2, orbit.Q1, orbit.Q2, plotted);
  orbit.NextX1 = orbit.X1;
  orbit.NextX2 = orbit.X2;
}

}  // namespace kernels
