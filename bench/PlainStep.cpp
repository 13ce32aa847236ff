#include "PlainStep.h"

#include <benchmark/benchmark.h>

#include <string>

#include "Cases.h"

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

void RegisterPlainStep(double n) {
  const std::string name = "BM_PlainStep/c=-1.9/N:" + std::to_string(static_cast<long long>(n));
  benchmark::RegisterBenchmark(name.c_str(), [n](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(PlainStepLoop(n, 0, 0, -1.9, 0));
    CountIterations(state, n);
  })->Unit(benchmark::kMillisecond);
}

}  // namespace bench
