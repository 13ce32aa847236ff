#pragma once

// One calculation run: the five entry texts are read, the plot surface is prepared and the map
// z -> z^2 + c is iterated, each iteration drawing one segment of each component's trace.
//
// The run knows no widgets. It reads the entries and the fractional-view option through a
// RunWindow and draws through a PlotSurface; both are template parameters so that the segment
// drawing, two calls per iteration, inlines into the loop. The window provides the real ones
// (an image-backed plot area); the tests provide recording fakes. A RunMonitor is asked every
// kCheckInterval iterations whether to go on, which lets the window show progress and cancel.
//
// Everything here must be built with -ffp-contract=off: the steps are written in the exact order
// of evaluation of the map, and a fused multiply-add would round differently.

#include <QLocale>
#include <QString>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

#include "calc/Colour.h"
#include "calc/StrToVal.h"
#include "calc/ViewX.h"

namespace calc {

// The entry fields, in the order the run reads them.
enum class Entry { N, X1, X2, Q1, Q2 };

template <class W>
concept RunWindow = requires(const W& w, Entry e) {
  { w.EntryText(e) } -> std::convertible_to<QString>;
  { w.FractionalView() } -> std::same_as<bool>;
  { w.Locale() } -> std::convertible_to<QLocale>;
};

// The plot surface's operations. SetWidth replaces the width of the user coordinates and returns
// false, changing nothing, when it refuses the width (0 is refused).
template <class S>
concept PlotSurface = requires(S& s, float f, Colour c) {
  { s.SetWidth(f) } -> std::same_as<bool>;
  s.Clear();
  s.Refresh();
  s.Line(f, f, f, f, c);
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

  friend bool operator==(const RunOutcome&, const RunOutcome&) = default;
};

// Whether `v` fits single precision, so that a drawing coordinate can be made of it.
[[gnu::always_inline]] constexpr bool FitsSingle(double v) {
  return v <= std::numeric_limits<float>::max() && v >= -std::numeric_limits<float>::max();
}

namespace detail {

// Keeps `target` as it is after an overflow. Compilers like to make the choice between the new
// and the kept value a conditional move, which puts it on the orbit's chain of dependent
// operations and makes every iteration wait for it; an overflow is rare, so a branch, which the
// processor predicts and runs ahead of, is much faster. The empty statement keeps the branch.
[[gnu::always_inline]] inline void KeepAfterOverflow([[maybe_unused]] double& target) {
#if defined(__GNUC__)
  asm volatile("" : "+x"(target));
#endif
}

}  // namespace detail

// The next point of the orbit, each component evaluated in exactly this order. A component whose
// evaluation overflows keeps its previous value; with finite operands an overflow anywhere in the
// expression makes the result infinite or NaN.
[[gnu::always_inline]] inline void NextPoint(double X1, double X2, double Q1, double Q2,
                                             double& NextX1, double& NextX2) {
  const double a = ((X1 * X1) - (X2 * X2)) + Q1;
  if (std::isfinite(a)) [[likely]] {
    NextX1 = a;
  } else {
    detail::KeepAfterOverflow(NextX1);
  }
  const double b = ((2 * X1) * X2) + Q2;
  if (std::isfinite(b)) [[likely]] {
    NextX2 = b;
  } else {
    detail::KeepAfterOverflow(NextX2);
  }
}

namespace detail {

// A plotted value as the y of a drawing coordinate, and whether it makes one. Each value is the
// end of one segment and the start of the next, so it is made once.
struct SegmentEnd {
  float y;
  bool drawable;
};

[[gnu::always_inline]] inline SegmentEnd MakeEnd(double plotted) {
  const bool drawable = FitsSingle(plotted);
  return {static_cast<float>(drawable ? plotted : 0.0), drawable};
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
  double X1 = values[static_cast<int>(Entry::X1)];
  double X2 = values[static_cast<int>(Entry::X2)];
  const double Q1 = values[static_cast<int>(Entry::Q1)];
  const double Q2 = values[static_cast<int>(Entry::Q2)];

  if (N >= kCountLimit) return {Status::CountTooLarge, Entry::N};
  if (!FitsSingle(N)) return {Status::CountBeyondSingle, Entry::N};
  const float width = static_cast<float>(N);
  if (!surface.SetWidth(width)) return {Status::ZeroCount, Entry::N};
  surface.Clear();
  surface.Refresh();
  surface.Line(0.0f, 0.0f, width, 0.0f, kAxisColour);

  // Each value is viewed once, for the segment it ends and the one it starts: the option cannot
  // change while the run lasts, so that is the same as viewing it for each.
  detail::SegmentEnd end1 = detail::MakeEnd(ViewX(X1, window.FractionalView()));
  detail::SegmentEnd end2 = detail::MakeEnd(ViewX(X2, window.FractionalView()));
  float previousX = 0.0f;
  double NextX1 = 0;
  double NextX2 = 0;
  std::int64_t untilCheck = kCheckInterval;
  for (double I = 1; I <= N; I += 1) {
    NextPoint(X1, X2, Q1, Q2, NextX1, NextX2);
    const float x = static_cast<float>(I);
    const detail::SegmentEnd next1 = detail::MakeEnd(ViewX(NextX1, window.FractionalView()));
    const detail::SegmentEnd next2 = detail::MakeEnd(ViewX(NextX2, window.FractionalView()));
    if (end1.drawable & next1.drawable) {
      surface.Line(previousX, end1.y, x, next1.y, kFirstTraceColour);
    }
    if (end2.drawable & next2.drawable) {
      surface.Line(previousX, end2.y, x, next2.y, kSecondTraceColour);
    }
    end1 = next1;
    end2 = next2;
    previousX = x;
    X1 = NextX1;
    X2 = NextX2;
    if (--untilCheck == 0) {
      untilCheck = kCheckInterval;
      if (!monitor.Continue(I, N)) return {Status::Cancelled, Entry::N};
    }
  }
  return {Status::Completed, Entry::N};
}

}  // namespace calc
