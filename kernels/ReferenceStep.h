#pragma once

// The orbit's step in plain C++, each component evaluated in the order the map is written, with
// nothing of the run's loop in it: the reference the tests hold every form of the step to. Built,
// like the forms, with the arithmetic settings that linking the kernels brings.

#include <cmath>

#include "Orbit.h"
#include "PlottedPoint.h"

namespace kernels::reference {

// The next point of the orbit from (X1, X2) with parameter (Q1, Q2). A component whose evaluation
// overflows keeps its previous value, that of NextX1 or NextX2.
inline void NextPoint(double X1, double X2, double Q1, double Q2, double& NextX1, double& NextX2) {
  const double first = ((X1 * X1) - (X2 * X2)) + Q1;
  const double second = ((2 * X1) * X2) + Q2;
  if (std::isfinite(first)) NextX1 = first;
  if (std::isfinite(second)) NextX2 = second;
}

// One iteration: computes the next point, makes it the current one, and stores its plotted
// values in `plotted`, `Fractional` telling whether the fractional view is on.
template <bool Fractional>
void AdvancePlain(Orbit& orbit, PlottedPoint& plotted) {
  NextPoint(orbit.X1, orbit.X2, orbit.Q1, orbit.Q2, orbit.NextX1, orbit.NextX2);
  orbit.X1 = orbit.NextX1;
  orbit.X2 = orbit.NextX2;
  plotted = Plot<Fractional>(orbit.X1, orbit.X2);
}

}  // namespace kernels::reference
