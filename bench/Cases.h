#pragma once

// What the benchmarks share: the orbits they run, as their entries are typed, and the counter
// of time per iteration.

#include <benchmark/benchmark.h>

namespace bench {

// An orbit by its entry texts; its name stands in the benchmarks' case names.
struct Orbit {
  const char* name;
  const char* x1;
  const char* x2;
  const char* q1;
  const char* q2;
  bool repeatsSoon = false;  // within some hundred thousand iterations
};

// The counter per_iter: the time per iteration of `n` iterations a benchmark iteration (seconds,
// shown with a prefix such as n for nano).
inline void CountIterations(benchmark::State& state, double n) {
  state.counters["per_iter"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace bench
