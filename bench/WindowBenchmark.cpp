// What a run costs through the real window, as the user starts it: the program's window on Qt's
// offscreen platform in a Russian locale, the count typed, the button pressed; beside a plain
// loop of the map's step.
//
//   BM_WindowRun/<orbit>/N:<count>   one press of «Вычислить», the run and its drawing
//   BM_PlainStep/c=-1.9/N:<count>    the step's chain of dependent operations alone, for the
//                                    bounded orbit c = -1.9 from 0, nothing plotted: the plain
//                                    loop of bench/PlainStep.cpp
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
    // A period of 32768, the longest drawn from its points.
    {"period=32768", "0", "0", "-0,7499999734027508", "0,0001917475742593132"},
};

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
  const auto add = [](const Orbit& orbit, double n) {
    const std::string name = std::string("BM_WindowRun/") + orbit.name + "/N:" +
                             std::to_string(static_cast<long long>(n));
    benchmark::RegisterBenchmark(name.c_str(), WindowRun, orbit, n)->Unit(benchmark::kMillisecond);
  };
  for (const double n : {1e8}) {
    for (const Orbit& orbit : {kOrbits[0], kOrbits[1], kOrbits[2]}) add(orbit, n);
    bench::RegisterPlainStep(n);
  }
  for (const Orbit& orbit : {kOrbits[0], kOrbits[1], kOrbits[3]}) {
    for (const double n : {1e12, 0x1p53 - 1}) add(orbit, n);
  }
  // A cycle too long to keep, found after some hundred million iterations and drawn from a
  // record of its period.
  add(kOrbits[2], 1e12);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
