// What a run costs through the real window, as the user starts it: the program's window on Qt's
// offscreen platform in a Russian locale, the count typed, the button pressed; beside a plain
// loop of the map's step.
//
//   BM_WindowRun/<orbit>/N:<count>   one press of «Вычислить», the run and its drawing
//   BM_PlainStep/c=-1.9/N:<count>    the step's chain of dependent operations alone, for the
//                                    bounded orbit c = -1.9 from 0, nothing plotted: the plain
//                                    loop of bench/PlainStep.cpp
//   BM_Sweep/c=<c>/N:<count>         one press for each of six real parameters from z = 0 whose
//                                    orbits come to a long cycle, at counts from 10^8 to 2^53 - 1:
//                                    what a person exploring the real axis waits for, before and
//                                    after the cycle is found (bench/sweep.py prints them as a
//                                    table)
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true and compare the
// medians.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QString>
#include <memory>
#include <string>

#include "Cases.h"
#include "PlainStep.h"
#include "frmMandelbrot.h"

namespace {

using bench::CountIterations;
using bench::Orbit;

const Orbit kOrbits[] = {
    {"defaults", "0,6", "0,6", "0,7", "0,3"},
    {"c=0.3+0.5i", "0", "0", "0,3", "0,5"},
    {"c=-1.9", "0", "0", "-1,9", "0"},
    // A period of 32768, the longest the run keeps the points of; drawn from a record of it.
    {"period=32768", "0", "0", "-0,7499999734027508", "0,0001917475742593132"},
    // An orbit that never repeats within reach, both traces moving.
    {"c=-0.390540870218399-0.586787907346969i", "0", "0", "-0,390540870218399",
     "-0,586787907346969"},
};

// Real parameters whose orbits from 0 come to a cycle (first iteration in it, period): c = -1.9
// (1, 34 235 094), -1.99 (10 055 509, 25 017 963), -1.8 (7 532 631, 921 293), -1.7
// (12 524 314, 9 529 355), -1.6 (10 800 714, 16 974 743), -1.45 (16 938 243, 4 005 766).
const Orbit kSweepOrbits[] = {
    {"c=-1.9", "0", "0", "-1,9", "0"}, {"c=-1.99", "0", "0", "-1,99", "0"},
    {"c=-1.8", "0", "0", "-1,8", "0"}, {"c=-1.7", "0", "0", "-1,7", "0"},
    {"c=-1.6", "0", "0", "-1,6", "0"}, {"c=-1.45", "0", "0", "-1,45", "0"},
};
const double kSweepCounts[] = {1e8, 2e8, 5e8, 1e9, 2e9, 5e9, 1e10, 1e11, 1e12, 0x1p53 - 1};

void WindowRun(benchmark::State& state, Orbit orbit, double n) {
  ui::frmMandelbrot window;
  window.show();
  const auto entry = [&](const char* name) {
    return window.findChild<QLineEdit*>(QString::fromLatin1(name));
  };
  entry("txtX1")->setText(QString::fromLatin1(orbit.x1));
  entry("txtX2")->setText(QString::fromLatin1(orbit.x2));
  entry("txtQ1")->setText(QString::fromLatin1(orbit.q1));
  entry("txtQ2")->setText(QString::fromLatin1(orbit.q2));
  entry("txtN")->setText(QString::number(n, 'f', 0));
  QPushButton* calculate = window.findChild<QPushButton*>(QStringLiteral("cmdCalc"));
  for (auto _ : state) calculate->click();
  CountIterations(state, n);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  QApplication app(argc, argv);
  const auto add = [](const char* kind, const Orbit& orbit, double n) {
    const std::string name =
        std::string(kind) + orbit.name + "/N:" + std::to_string(static_cast<long long>(n));
    return benchmark::RegisterBenchmark(name.c_str(), WindowRun, orbit, n)
        ->Unit(benchmark::kMillisecond);
  };
  for (const double n : {1e8}) {
    for (const Orbit& orbit : {kOrbits[0], kOrbits[1], kOrbits[2], kOrbits[4]}) {
      add("BM_WindowRun/", orbit, n);
    }
    bench::RegisterPlainStep(n);
  }
  for (const Orbit& orbit : {kOrbits[0], kOrbits[1], kOrbits[3]}) {
    for (const double n : {1e12, 0x1p53 - 1}) add("BM_WindowRun/", orbit, n);
  }
  // One press a measurement: some of these took seconds.
  for (const Orbit& orbit : kSweepOrbits) {
    for (const double n : kSweepCounts) add("BM_Sweep/", orbit, n)->Iterations(1);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
