#pragma once

// One calculation run: the five entry texts are read, the plot surface is prepared and the map
// z -> z^2 + c is iterated, each iteration drawing one segment of each component's trace.
//
// The run knows no widgets. It reads the entries and the fractional-view option through a
// RunWindow and draws through a PlotSurface; both are template parameters, so that the drawing
// inlines into the loop. The window provides the real ones (an image-backed plot area); the
// tests provide recording fakes. A RunMonitor is asked every kCheckInterval iterations whether
// to go on, which lets the window show progress and cancel.
//
// A surface may also take the traces in blocks of points (TraceSurface): the run then writes
// the plotted points of many iterations straight into the surface's memory, and the surface
// draws the segments between them as if each had been drawn by a Line call in the run's order.
// That keeps the loop down to the orbit's own arithmetic and one store per iteration.
//
// Like the orbit step of Orbit.h it uses, everything here must be built with the settings of
// calc/CMakeLists.txt.

#include <QLocale>
#include <QString>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>

#include "calc/Colour.h"
#include "calc/Orbit.h"
#include "calc/PlotSurface.h"
#include "calc/StrToVal.h"

namespace calc {

// The entry fields, in the order the run reads them.
enum class Entry { N, X1, X2, Q1, Q2 };

template <class W>
concept RunWindow = requires(const W& w, Entry e) {
  { w.EntryText(e) } -> std::convertible_to<QString>;
  { w.FractionalView() } -> std::same_as<bool>;
  { w.Locale() } -> std::convertible_to<QLocale>;
};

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

// From this count on the counter, a double, could no longer grow by one.
inline constexpr double kCountLimit = 0x1p53;

struct RunOutcome {
  enum class Status {
    Completed,
    Cancelled,          // the monitor asked to stop; what was drawn stays
    UnreadableEntry,    // `entry` failed both conversions; the surface is untouched
    CountTooLarge,      // N >= 2^53; the surface is untouched
    CountBeyondSingle,  // |N| beyond single precision; the surface is untouched
    ZeroCount,          // N is 0 in single precision and the surface refused it as a width
  };
  Status status = Status::Completed;
  Entry entry = Entry::N;  // the entry at fault, N for the count failures
  double iterations = 0;   // the iterations drawn: floor(N) when completed, fewer when cancelled

  friend bool operator==(const RunOutcome&, const RunOutcome&) = default;
};

// The last whole number whose single-precision value is at most `x`, for x >= 1. Below 2^24 that
// is the whole part of x; from there on, single precision holds only some whole numbers, and those
// up to half-way to the next one round to x.
inline double LastWholeUpTo(float x) {
  const float next = std::nextafter(x, std::numeric_limits<float>::infinity());
  if (!std::isfinite(next)) return std::numeric_limits<double>::infinity();
  const double halfWay = (double{x} + double{next}) / 2;  // exact in double precision
  const double whole = std::floor(halfWay);
  // A whole number exactly half-way rounds to the one of the two with an even last digit.
  return whole == halfWay && static_cast<float>(whole) != x ? whole - 1 : whole;
}

namespace detail {

// `count` iterations, their plotted points stored one after the other; returns the points'
// range. Out of line, so that the loop has the registers to itself. The range is taken in along
// the way, where it costs two instructions beside the orbit's chain, rather than in a second pass
// over the points.
template <bool Fractional, FloorBy floorBy>
[[gnu::noinline]] PlottedRange FillBlock(Orbit& orbit, PlottedPoint* points, std::int64_t count) {
  CleanVectorState();
  Orbit o = orbit;
  processor::PointRange range;
  for (std::int64_t k = 0; k < count; ++k) {
    Advance<Fractional, floorBy>(o, points[k]);
    range.Add(points[k]);
  }
  orbit = o;
  return range.Range();
}

// The iterations of a run on a surface that draws segment by segment.
template <bool Fractional, PlotSurface S, RunMonitor M>
RunOutcome Iterate(Orbit& orbit, double N, S& surface, M& monitor) {
  PlottedPoint previous = Plot<Fractional>(orbit.X1, orbit.X2);
  float previousX = 0.0f;
  CleanVectorState();
  std::int64_t untilCheck = kCheckInterval;
  for (double I = 1; I <= N; I += 1) {
    PlottedPoint next;
    Advance<Fractional>(orbit, next);
    const float x = static_cast<float>(I);
    if (Drawable(previous.first, next.first)) {
      surface.Line(previousX, previous.first, x, next.first, kFirstTraceColour);
    }
    if (Drawable(previous.second, next.second)) {
      surface.Line(previousX, previous.second, x, next.second, kSecondTraceColour);
    }
    previous = next;
    previousX = x;
    if (--untilCheck == 0) {
      untilCheck = kCheckInterval;
      if (!monitor.Continue(I, N)) return {RunOutcome::Status::Cancelled, Entry::N, I};
      CleanVectorState();
    }
  }
  return {RunOutcome::Status::Completed, Entry::N, std::max(0.0, std::floor(N))};
}

// The same iterations on a surface that takes the traces in blocks.
template <bool Fractional, TraceSurface S, RunMonitor M>
RunOutcome Iterate(Orbit& orbit, double N, S& surface, M& monitor) {
  surface.StartTraces(0.0f, Plot<Fractional>(orbit.X1, orbit.X2), kFirstTraceColour,
                      kSecondTraceColour);
  const auto fill = Fractional && HasRoundingInstruction()
                        ? &FillBlock<Fractional, FloorBy::Instruction>
                        : &FillBlock<Fractional, FloorBy::Arithmetic>;
  const double lastIteration = std::floor(N);
  std::int64_t untilCheck = kCheckInterval;
  for (double I = 1; I <= lastIteration;) {
    const TraceBlock block = surface.NextTraces(static_cast<float>(I));
    const double fitting =
        std::min({static_cast<double>(block.room), static_cast<double>(untilCheck),
                  lastIteration - I + 1, LastWholeUpTo(block.lastX) - I + 1});
    // At least the point at x fits; should a surface say otherwise, the run still moves on.
    assert(fitting >= 1);
    const auto count = std::max<std::int64_t>(static_cast<std::int64_t>(fitting), 1);
    const PlottedRange range = fill(orbit, block.points, count);
    I += static_cast<double>(count);
    surface.TakeTraces(count, static_cast<float>(I - 1), range);
    untilCheck -= count;
    if (untilCheck == 0) {
      untilCheck = kCheckInterval;
      if (!monitor.Continue(I - 1, N)) return {RunOutcome::Status::Cancelled, Entry::N, I - 1};
    }
  }
  return {RunOutcome::Status::Completed, Entry::N, std::max(0.0, lastIteration)};
}

}  // namespace detail

template <RunWindow W, PlotSurface S, RunMonitor M = NoMonitor>
RunOutcome Calculate(const W& window, S& surface, M&& monitor = M{}) {
  using Status = RunOutcome::Status;
  const QLocale locale = window.Locale();

  double values[5] = {};
  for (const Entry entry : {Entry::N, Entry::X1, Entry::X2, Entry::Q1, Entry::Q2}) {
    const std::optional<double> value = StrToVal(window.EntryText(entry), locale);
    if (!value) return {Status::UnreadableEntry, entry};
    values[static_cast<int>(entry)] = *value;
  }
  const double N = values[static_cast<int>(Entry::N)];
  const double X1 = values[static_cast<int>(Entry::X1)];
  const double X2 = values[static_cast<int>(Entry::X2)];
  const double Q1 = values[static_cast<int>(Entry::Q1)];
  const double Q2 = values[static_cast<int>(Entry::Q2)];

  if (N >= kCountLimit) return {Status::CountTooLarge, Entry::N};
  if (!FitsSingle(N)) return {Status::CountBeyondSingle, Entry::N};
  const float width = static_cast<float>(N);
  if (!surface.SetWidth(width)) return {Status::ZeroCount, Entry::N};
  surface.Clear();
  surface.Refresh();
  surface.Line(0.0f, 0.0f, width, 0.0f, kAxisColour);

  // The option cannot change while the run lasts, so it is read once.
  Orbit orbit{X1, X2, Q1, Q2};
  return window.FractionalView() ? detail::Iterate<true>(orbit, N, surface, monitor)
                                 : detail::Iterate<false>(orbit, N, surface, monitor);
}

}  // namespace calc
