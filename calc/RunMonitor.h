#pragma once

// What a run asks while it lasts: every kCheckInterval iterations, whether to go on, which lets
// the window show progress and cancel.

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>

#include "IterationX.h"

namespace calc {

template <class M>
concept RunMonitor = requires(M& m, double i, double n) {
  { m.Continue(i, n) } -> std::same_as<bool>;
};

// A monitor that never interrupts.
struct NoMonitor {
  constexpr bool Continue(double, double) { return true; }
};

// Iterations between two questions to the monitor.
inline constexpr std::int64_t kCheckInterval = 1 << 14;

// The stretch of iterations from `from` on that a block takes, one that lies at x up to `lastX`
// and ends at the run's `lastIteration` at the latest, for a run that asks the monitor only once
// the work since its last question comes to kCheckInterval steps: then cut at its last multiple
// of kCheckInterval, where it asks.
struct Stretch {
  double last;
  bool asks;
};

inline Stretch NextStretch(double from, double lastIteration, float lastX, std::int64_t work) {
  const double last = std::max(from, std::min(lastIteration, LastWholeUpTo(lastX)));
  if (work < kCheckInterval) return {last, false};
  const double latest = std::floor(last / kCheckInterval) * kCheckInterval;
  return latest >= from ? Stretch{latest, true} : Stretch{last, false};
}

}  // namespace calc
