#pragma once

// The reference that the benchmarks hold a run to: the map's step in a plain loop, written on its
// own in PlainStep.cpp, so that it cannot change with the run's code.

namespace bench {

// Iterates z -> z^2 + c floor(n) times from z = x1 + i x2, c = q1 + i q2, each component evaluated
// in the run's order, nothing plotted and nothing kept from an overflow; returns the last point's
// components added, so that the loop cannot be left out.
double PlainStepLoop(double n, double x1, double x2, double q1, double q2);

// Registers BM_PlainStep/c=-1.9/N:<n>, the reference every benchmark program compares with: the
// plain loop n times for the bounded orbit of c = -1.9 from 0, in milliseconds, with the time per
// iteration as the counter per_iter.
void RegisterPlainStep(double n);

}  // namespace bench
