// How much the drawing adds to a run, and what the run saves once the orbit repeats.
//
//   BM_BareOrbit            the orbit and its plotted values alone, step by step as the run
//                           computes them, nothing drawn
//   BM_Run                  the run on the plot image at the window's inner size, as the window
//                           runs it: an orbit that repeats is drawn from its period
//   BM_RunSteps             the same run iterating every step
//   BM_RunPainterBaseline   the run drawing every segment with QPainter::drawLine
//   BM_PlainStep            the reference: a plain loop of the step, c = -1.9 from 0, which
//                           shares no code with the run (bench/PlainStep.cpp)
//
// Each for orbits that stay bounded, the window's defaults, which escape and are then kept by the
// overflow rule, and two orbits that overflow otherwise; with the plain and the fractional view
// on the start coordinates, and the plain view on coordinates whose traces fill the whole height.
// BM_Run also takes counts of 10^9, 10^12 and 2^53 - 1 for the orbits that repeat soon, and 10^12
// for c = -1.9, whose period of 34 235 094 is too long to keep and is drawn from a record. Names
// read BM_<kind>/<orbit>/<view>/N:<count> and BM_PlainStep/<orbit>/N:<count>. The counter per_iter
// is the time per iteration (seconds, shown with a prefix such as n for nano).

#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <string>

#include "Calculate.h"
#include "Cases.h"
#include "Dispatch.h"
#include "Orbit.h"
#include "Palette.h"
#include "PlainStep.h"
#include "PlotImage.h"
#include "PlotRaster.h"
#include "ReferenceImage.h"
#include "frmMandelbrot.h"

namespace {

// The window's inner plot area at one device pixel per pixel.
const QSize kInnerSize = ui::frmMandelbrot::PlotInnerArea().size();
const QColor kBackground(239, 239, 239);

using bench::CountIterations;
using bench::Orbit;

const Orbit kOrbits[] = {
    {"c=-1.9", "0", "0", "-1.9", "0", false},
    {"c=-0.12+0.75i", "0", "0", "-0.12", "0.75", true},
    {"c=0.3+0.5i", "0", "0", "0.3", "0.5", true},
    // Both components kept by the overflow rule from the 12th iteration on.
    {"defaults", "0.6", "0.6", "0.7", "0.3", true},
    // The first component kept at 1e200 in every iteration, the second 0.
    {"z=1e100", "1e100", "0", "0", "0", true},
    // The first iteration overflows and keeps 0, from which c = -1.9 goes on.
    {"z=1e200,c=-1.9", "1e200", "0", "-1.9", "0", false},
    // A period of 32768, the longest drawn from its points, found by some 65 600 iterations.
    {"period=32768", "0", "0", "-0.7499999734027508", "0.0001917475742593132", true},
};

struct View {
  const char* name;
  bool fractional;
  plot::UserCoordinates coordinates;
};

const View kViews[] = {
    {"plain", false, ui::frmMandelbrot::PlotCoordinates()},
    {"frac", true, ui::frmMandelbrot::PlotCoordinates()},
    {"full", false, {0, 2, 415.5, -4}},
};

const double kCounts[] = {1e3, 1e5, 1e7};
const double kLongCounts[] = {1e9, 1e12, 0x1p53 - 1};
// For kOrbits[0], c = -1.9.
const double kLongCycleCount = 1e12;

// What a run is handed: the entry texts, read in the C locale, and the view.
calc::RunInputs Inputs(const Orbit& orbit, const View& view, double n) {
  return {QString::number(n, 'f', 0),    QString::fromLatin1(orbit.x1),
          QString::fromLatin1(orbit.x2), QString::fromLatin1(orbit.q1),
          QString::fromLatin1(orbit.q2), view.fractional};
}

// The orbit's steps alone, compiled for each processor as the run's loop is.
template <bool Fractional>
struct BareLoop {
  static constexpr bool kTakesFractionalParts = Fractional;
  template <kernels::FloorBy floorBy>
  [[gnu::always_inline]] static void Body(double n, kernels::Orbit orbit) {
    kernels::CleanVectorState();  // as the run does
    kernels::PlottedPoint point;
    if (n >= 1) {
      kernels::Advance<Fractional, floorBy>(orbit, point);
      benchmark::DoNotOptimize(point);
    }
    kernels::Carried carried = kernels::Carry(orbit.X1, orbit.X2);
    const kernels::Carried parameter = kernels::Carry(orbit.Q1, orbit.Q2);
    for (double I = 2; I <= n; I += 1) {
      kernels::AdvanceCarried<Fractional, floorBy>(carried, parameter, point);
      benchmark::DoNotOptimize(point);
    }
  }
};

void BareOrbit(benchmark::State& state, Orbit orbit, View view, double n) {
  const kernels::Orbit start{std::stod(orbit.x1), std::stod(orbit.x2), std::stod(orbit.q1),
                             std::stod(orbit.q2)};
  // The instructions and the fractional parts as the run takes them.
  const auto iterate =
      view.fractional ? kernels::Choose<BareLoop<true>>() : kernels::Choose<BareLoop<false>>();
  for (auto _ : state) iterate(n, start);
  CountIterations(state, n);
}

void RunSearching(benchmark::State& state, Orbit orbit, View view, double n,
                  calc::CycleSearch search) {
  const calc::RunInputs inputs = Inputs(orbit, view, n);
  plot::PlotImage image(kInnerSize, 1.0, kBackground);
  image.SetCoordinates(view.coordinates);
  for (auto _ : state) {
    calc::Calculate(inputs, image, calc::NoMonitor{}, search);
    benchmark::DoNotOptimize(image.Image().constBits());
  }
  CountIterations(state, n);
}

void Run(benchmark::State& state, Orbit orbit, View view, double n) {
  RunSearching(state, orbit, view, n, calc::CycleSearch::On);
}

void RunSteps(benchmark::State& state, Orbit orbit, View view, double n) {
  RunSearching(state, orbit, view, n, calc::CycleSearch::Off);
}

// The straightforward surface: one QPainter::drawLine per segment, on the reference's device
// mapping; QPainter's rasteriser shares no code with the plot image's.
class PainterSurface : public doubles::UserMapping {
 public:
  PainterSurface(QImage& image, const plot::UserCoordinates& coordinates)
      : image_(image), painter_(&image) {
    SetCoordinates(coordinates);
  }

  void Clear() { painter_.fillRect(image_.rect(), kBackground); }
  void Refresh() {}
  void Line(float x1, float y1, float x2, float y2, calc::Stroke stroke) {
    painter_.setPen(QColor(plot::RgbOf(stroke)));
    painter_.drawLine(ToDevice(x1, y1, x2, y2, image_.size()));
  }

 private:
  QImage& image_;
  QPainter painter_;
};

void RunPainterBaseline(benchmark::State& state, Orbit orbit, View view, double n) {
  const calc::RunInputs inputs = Inputs(orbit, view, n);
  QImage image(kInnerSize, QImage::Format_RGB32);
  for (auto _ : state) {
    {
      PainterSurface surface(image, view.coordinates);
      calc::Calculate(inputs, surface);
    }
    benchmark::DoNotOptimize(image.constBits());
  }
  CountIterations(state, n);
}

void RegisterAll() {
  using Kind = void (*)(benchmark::State&, Orbit, View, double);
  const std::pair<const char*, Kind> kinds[] = {
      {"BM_BareOrbit", BareOrbit},
      {"BM_Run", Run},
      {"BM_RunSteps", RunSteps},
      {"BM_RunPainterBaseline", RunPainterBaseline},
  };
  const auto add = [](const char* kindName, Kind kind, const Orbit& orbit, const View& view,
                      double n) {
    const std::string name = std::string(kindName) + "/" + orbit.name + "/" + view.name +
                             "/N:" + std::to_string(static_cast<long long>(n));
    benchmark::RegisterBenchmark(name.c_str(), kind, orbit, view, n)->Unit(benchmark::kMillisecond);
  };
  for (const double n : kCounts) bench::RegisterPlainStep(n);
  for (const auto& [kindName, kind] : kinds) {
    for (const Orbit& orbit : kOrbits) {
      for (const View& view : kViews) {
        for (const double n : kCounts) add(kindName, kind, orbit, view, n);
      }
    }
  }
  for (const Orbit& orbit : kOrbits) {
    if (!orbit.repeatsSoon) continue;
    for (const View& view : kViews) {
      for (const double n : kLongCounts) add("BM_Run", Run, orbit, view, n);
    }
  }
  for (const View& view : kViews) add("BM_Run", Run, kOrbits[0], view, kLongCycleCount);
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
