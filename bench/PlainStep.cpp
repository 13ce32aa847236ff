#include "PlainStep.h"

namespace bench {

double PlainStepLoop(double n, double x1, double x2, double q1, double q2) {
  for (double i = 1; i <= n; i += 1) {
    const double next1 = ((x1 * x1) - (x2 * x2)) + q1;
    const double next2 = ((2 * x1) * x2) + q2;
    x1 = next1;
    x2 = next2;
  }
  return x1 + x2;
}

}  // namespace bench
