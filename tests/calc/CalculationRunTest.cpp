#include <gtest/gtest.h>

#include <QLocale>
#include <QString>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "Calculate.h"
#include "ReferenceStep.h"

namespace calc {

// Names a stroke in a failure message, found by GoogleTest in the stroke's namespace.
void PrintTo(Stroke stroke, std::ostream* os) {
  constexpr const char* kNames[] = {"Axis", "FirstTrace", "SecondTrace"};
  const auto index = static_cast<std::size_t>(stroke);
  *os << (index < std::size(kNames) ? kNames[index] : "Stroke(?)");
}

}  // namespace calc

namespace {

using calc::Entry;
using calc::RunInputs;
using calc::RunOutcome;
using calc::Stroke;
using Status = RunOutcome::Status;

// What the run is handed, in a Russian locale as the window's tests pin it: the texts of N, X1,
// X2, Q1 and Q2 and the fractional view.
RunInputs Entries(const char* n, const char* x1, const char* x2, const char* q1, const char* q2,
                  bool fractional = false) {
  return {QString::fromUtf8(n),
          QString::fromUtf8(x1),
          QString::fromUtf8(x2),
          QString::fromUtf8(q1),
          QString::fromUtf8(q2),
          fractional,
          QLocale(QLocale::Russian, QLocale::Russia)};
}

// The window's default entries.
RunInputs Defaults() {
  return Entries("10", "0,6", "0,6", "0,7", "0,3");
}

// The defaults with the text of one entry replaced.
RunInputs DefaultsWith(Entry e, const char* text) {
  RunInputs inputs = Defaults();
  inputs.Text(e) = QString::fromUtf8(text);
  return inputs;
}

struct Segment {
  float x1, y1, x2, y2;
  Stroke stroke;
};

// A plot surface that records what it is asked to do, refusing a width of 0 as the real one does.
struct RecordingSurface {
  std::vector<float> widths;
  int clears = 0;
  int refreshes = 0;
  std::vector<Segment> lines;

  bool SetWidth(float w) {
    if (w == 0) return false;
    widths.push_back(w);
    return true;
  }
  void Clear() { ++clears; }
  void Refresh() { ++refreshes; }
  void Line(float x1, float y1, float x2, float y2, Stroke stroke) {
    lines.push_back({x1, y1, x2, y2, stroke});
  }

  std::vector<Segment> Trace(Stroke stroke) const {
    std::vector<Segment> trace;
    for (const Segment& s : lines) {
      if (s.stroke == stroke) trace.push_back(s);
    }
    return trace;
  }
  bool Untouched() const {
    return widths.empty() && clears == 0 && refreshes == 0 && lines.empty();
  }
};

// The plotted values of a trace at x = 0, 1, 2, ..., checking that its segments join up.
std::vector<float> PlottedValues(const std::vector<Segment>& trace) {
  std::vector<float> values;
  for (const Segment& s : trace) {
    if (values.empty()) values.push_back(s.y1);
    EXPECT_EQ(s.x2, s.x1 + 1);
    EXPECT_EQ(s.y1, values.back());
    values.push_back(s.y2);
  }
  return values;
}

TEST(CalculationRun, DefaultsDrawTheAxisAndNineSegmentsOfEachTrace) {
  RecordingSurface surface;
  EXPECT_EQ(calc::Calculate(Defaults(), surface), (RunOutcome{Status::Completed, Entry::N, 10}));

  EXPECT_EQ(surface.widths, std::vector<float>{10});
  EXPECT_EQ(surface.clears, 1);
  EXPECT_EQ(surface.refreshes, 1);
  ASSERT_FALSE(surface.lines.empty());
  const Segment axis = surface.lines.front();
  EXPECT_EQ(axis.stroke, Stroke::Axis);
  EXPECT_EQ((std::array{axis.x1, axis.y1, axis.x2, axis.y2}), (std::array{0.f, 0.f, 10.f, 0.f}));

  const auto first = surface.Trace(Stroke::FirstTrace);
  const auto second = surface.Trace(Stroke::SecondTrace);
  ASSERT_EQ(first.size(), 9u);
  ASSERT_EQ(second.size(), 9u);
  EXPECT_EQ(first.back().x2, 9);
  const std::vector<float> x1 = PlottedValues(first);
  const std::vector<float> x2 = PlottedValues(second);
  EXPECT_EQ(x1[0], 0.6f);
  EXPECT_EQ(x2[0], 0.6f);
  EXPECT_EQ(x1[9], static_cast<float>(0x1.cbdb3cfeefb81p+83));
  EXPECT_EQ(x2[9], static_cast<float>(0x1.08779de258137p+83));
  // Within an iteration the second trace is drawn after the first, covering it where they meet.
  for (std::size_t i = 2; i < surface.lines.size(); i += 2) {
    EXPECT_EQ(surface.lines[i - 1].stroke, Stroke::FirstTrace);
    EXPECT_EQ(surface.lines[i].stroke, Stroke::SecondTrace);
  }
}

TEST(CalculationRun, FractionalViewPlotsTheFractionalParts) {
  RunInputs inputs = Defaults();
  inputs.fractionalView = true;
  RecordingSurface surface;
  calc::Calculate(inputs, surface);

  const std::vector<float> x1 = PlottedValues(surface.Trace(Stroke::FirstTrace));
  const std::vector<double> expected = {0.6,      0.7,      0.1496,   0.736396, 0.156385, 0.736404,
                                        0.693645, 0.925399, 0.592285, 0,        0};
  ASSERT_EQ(x1.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(x1[i], expected[i], 1e-6) << i;
  const std::vector<float> x2 = PlottedValues(surface.Trace(Stroke::SecondTrace));
  ASSERT_EQ(x2.size(), 11u);
  for (float v : x2) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 1);
  }
}

TEST(CalculationRun, OrbitsAsPlotted) {
  struct Case {
    const char* name;
    const char *n, *x1, *x2, *q1, *q2;
    bool fractional;
    std::vector<float> first, second;
  };
  const Case cases[] = {
      {"period-2 orbit from 0 with c = -1",
       "6",
       "0",
       "0",
       "-1",
       "0",
       false,
       {0, -1, 0, -1, 0, -1, 0},
       {0, 0, 0, 0, 0, 0, 0}},
      // The first update overflows, so X1 keeps NextX1's initial 0; the segment from 1e200 is
      // beyond single precision and is not drawn.
      {"overflow in the first iteration continues from 0",
       "3",
       "1e200",
       "0",
       "0",
       "0",
       false,
       {0, 0, 0},
       {0, 0, 0, 0}},
      {"tiny negative value plots as 1", "1", "-1e-200", "0", "0", "0", true, {1, 0}, {0, 0}},
      {"value of magnitude 2^52 or more plots as 0",
       "1",
       "-4503599627370497",
       "0",
       "0",
       "0",
       true,
       {0, 0},
       {0, 0}},
      {"decimal point in a comma locale",
       "2",
       "0.5",
       "0",
       "0.25",
       "0",
       false,
       {0.5f, 0.5f, 0.5f},
       {0, 0, 0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const RunInputs inputs = Entries(test.n, test.x1, test.x2, test.q1, test.q2, test.fractional);
    RecordingSurface surface;
    EXPECT_EQ(calc::Calculate(inputs, surface).status, Status::Completed);
    EXPECT_EQ(PlottedValues(surface.Trace(Stroke::FirstTrace)), test.first);
    EXPECT_EQ(PlottedValues(surface.Trace(Stroke::SecondTrace)), test.second);
  }
}

TEST(CalculationRun, CountSetsTheWidthAndTheNumberOfIterations) {
  struct Case {
    const char* count;
    float width;
    std::size_t iterations;
  };
  const Case cases[] = {{"10,5", 10.5f, 10}, {"0,5", 0.5f, 0}, {"-3", -3.f, 0}, {"1", 1.f, 1}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.count);
    RecordingSurface surface;
    const RunInputs inputs = Entries(test.count, "0", "0", "-1", "0");
    EXPECT_EQ(calc::Calculate(inputs, surface),
              (RunOutcome{Status::Completed, Entry::N, double(test.iterations)}));
    EXPECT_EQ(surface.widths, std::vector<float>{test.width});
    ASSERT_EQ(surface.lines.size(), 1 + 2 * test.iterations);
    EXPECT_EQ(surface.lines[0].x2, test.width);  // the axis spans the area
    if (test.iterations > 0) {
      EXPECT_EQ(surface.lines.back().x2, float(test.iterations));
    }
  }
}

TEST(CalculationRun, PreparationFailureStopsAtItsStepWithTheSurfaceUntouched) {
  struct Case {
    const char* name;
    Entry entry;
    const char* text;
    RunOutcome outcome;
  };
  const Case cases[] = {
      {"unreadable count", Entry::N, "1e400", {Status::UnreadableEntry, Entry::N}},
      {"unreadable starting point", Entry::X2, "-1e999", {Status::UnreadableEntry, Entry::X2}},
      {"unreadable parameter", Entry::Q2, "9e9999", {Status::UnreadableEntry, Entry::Q2}},
      {"zero count", Entry::N, "0", {Status::ZeroCount, Entry::N}},
      {"empty count", Entry::N, "", {Status::ZeroCount, Entry::N}},
      {"count zero in single precision", Entry::N, "1e-50", {Status::ZeroCount, Entry::N}},
      {"count 2^53", Entry::N, "9007199254740992", {Status::CountTooLarge, Entry::N}},
      {"count 1e39", Entry::N, "1e39", {Status::CountTooLarge, Entry::N}},
      {"count beyond single precision", Entry::N, "-1e39", {Status::CountBeyondSingle, Entry::N}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RecordingSurface surface;
    EXPECT_EQ(calc::Calculate(DefaultsWith(test.entry, test.text), surface), test.outcome);
    EXPECT_TRUE(surface.Untouched());
  }
}

TEST(CalculationRun, UnreadableEntriesAreReportedInReadingOrder) {
  RunInputs inputs = Defaults();
  inputs.Q1 = inputs.X2 = QStringLiteral("1e400");
  RecordingSurface surface;
  EXPECT_EQ(calc::Calculate(inputs, surface), (RunOutcome{Status::UnreadableEntry, Entry::X2}));
}

TEST(CalculationRun, MonitorCanCancelKeepingWhatIsDrawn) {
  struct CancelAtFirstCheck {
    double askedAt = 0;
    bool Continue(double i, double) {
      askedAt = i;
      return false;
    }
  } monitor;
  const RunInputs inputs = Entries("1000000", "0", "0", "-1,9", "0");
  RecordingSurface surface;
  EXPECT_EQ(calc::Calculate(inputs, surface, monitor),
            (RunOutcome{Status::Cancelled, Entry::N, double(calc::kCheckInterval)}));
  EXPECT_EQ(monitor.askedAt, double(calc::kCheckInterval));
  EXPECT_EQ(surface.lines.size(), 1 + 2 * std::size_t(calc::kCheckInterval));
}

// Independently computed orbits, as exact doubles. A step contracted into a fused multiply-add or
// evaluated in another order rounds differently and fails these.
TEST(OrbitArithmetic, DefaultsFollowTheExactOrbitAndFreezeAfterOverflow) {
  const std::array<std::array<double, 2>, 12> expected = {{
      {0x1.6666666666666p-1, 0x1.051eb851eb852p+0},
      {0x1.32617c1bda510p-3, 0x1.ba5e353f7ced9p+0},
      {-0x1.21bdc547f333cp+1, 0x1.a250218083480p-1},
      {0x1.4a02347e5a15dp+2, -0x1.b30c26f1a516ap+1},
      {0x1.f7909ea52e914p+3, -0x1.16024e5a1870ap+5},
      {-0x1.dfa736a46431fp+9, -0x1.115a9790c05b7p+10},
      {-0x1.0cd604c645355p+18, 0x1.0015896b1491dp+21},
      {-0x1.f783a2e4a3b43p+41, -0x1.0ceca2a3a4c82p+40},
      {0x1.cbdb3cfeefb81p+83, 0x1.08779de258137p+83},
      {0x1.146a7d7a4d6fap+167, 0x1.db10f56c4be1cp+167},
      {-0x1.23911281ce542p+335, 0x1.0079f33c4f227p+336},
      {-0x1.5bdeaffc5f0bcp+671, -0x1.241bf71af2613p+672},
  }};
  double x1 = 0.6, x2 = 0.6, next1 = 0, next2 = 0;
  for (int i = 1; i <= 20; ++i) {
    kernels::reference::NextPoint(x1, x2, 0.7, 0.3, next1, next2);
    x1 = next1;
    x2 = next2;
    const auto& point = expected[static_cast<std::size_t>(std::min(i, 12) - 1)];
    EXPECT_EQ(x1, point[0]) << "iteration " << i;
    EXPECT_EQ(x2, point[1]) << "iteration " << i;
  }
}

TEST(OrbitArithmetic, MillionIterationsLandExactly) {
  struct Case {
    double q1, q2;
    double x1, x2;
  };
  const Case cases[] = {
      {-0.12, 0.75, -0x1.ec087c728f47ap-4, 0x1.7ffb67498086ap-1},
      {-1.9, 0, -0x1.f23f88db79a80p-7, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.q1);
    double x1 = 0, x2 = 0, next1 = 0, next2 = 0;
    for (int i = 0; i < 1'000'000; ++i) {
      kernels::reference::NextPoint(x1, x2, test.q1, test.q2, next1, next2);
      x1 = next1;
      x2 = next2;
    }
    EXPECT_EQ(x1, test.x1);
    EXPECT_EQ(x2, test.x2);
  }
}

// --- The run on a surface that takes the traces in blocks -------------------------------------

using kernels::PlottedPoint;

bool SameRange(const kernels::PlottedRange& a, const kernels::PlottedRange& b) {
  return std::bit_cast<std::array<std::uint32_t, 4>>(
             std::array{a.low.first, a.low.second, a.high.first, a.high.second}) ==
         std::bit_cast<std::array<std::uint32_t, 4>>(
             std::array{b.low.first, b.low.second, b.high.first, b.high.second});
}

// A trace surface that records the segments its blocks stand for, as a real one must draw them.
// Its blocks end where it chooses: after `room` points, and at the end of each of its "columns",
// every `columnWidth` in x (0: no columns). The x of a block's points are those of consecutive
// iterations from the x it was asked for, which holds below 2^24.
struct RecordingTraceSurface : RecordingSurface {
  std::int64_t room = 1;
  float columnWidth = 0;

  std::vector<PlottedPoint> block;
  PlottedPoint end{};
  float endX = 0;
  float blockX = 0;
  float blockLastX = 0;
  int blocks = 0;

  void StartTraces(float x, PlottedPoint start) {
    end = start;
    endX = x;
  }
  calc::TraceBlock NextTraces(float x) {
    blockX = x;
    block.assign(static_cast<std::size_t>(room), PlottedPoint{-1, -1});
    const float lastX = columnWidth > 0 ? (std::floor(x / columnWidth) + 1) * columnWidth - 0.5f
                                        : std::numeric_limits<float>::max();
    blockLastX = std::max(lastX, x);
    return {block.data(), room, blockLastX};
  }
  void TakeTraces(std::int64_t count, float lastX, const kernels::PlottedRange& range) {
    ++blocks;
    kernels::PlottedRange expected;
    for (std::int64_t k = 0; k < count; ++k) expected.Add(block[static_cast<std::size_t>(k)]);
    EXPECT_TRUE(SameRange(range, expected));
    EXPECT_GE(count, 1);
    EXPECT_LE(count, room);
    EXPECT_EQ(lastX, blockX + static_cast<float>(count - 1));
    EXPECT_LE(lastX, blockLastX);
    for (std::int64_t k = 0; k < count; ++k) {
      const PlottedPoint next = block[static_cast<std::size_t>(k)];
      const float x = blockX + static_cast<float>(k);
      if (kernels::Drawable(end.first, next.first)) {
        Line(endX, end.first, x, next.first, Stroke::FirstTrace);
      }
      if (kernels::Drawable(end.second, next.second)) {
        Line(endX, end.second, x, next.second, Stroke::SecondTrace);
      }
      end = next;
      endX = x;
    }
  }
};

bool SameSegments(const std::vector<Segment>& a, const std::vector<Segment>& b) {
  const auto same = [](const Segment& s, const Segment& t) {
    return std::bit_cast<std::array<std::uint32_t, 4>>(std::array{s.x1, s.y1, s.x2, s.y2}) ==
               std::bit_cast<std::array<std::uint32_t, 4>>(std::array{t.x1, t.y1, t.x2, t.y2}) &&
           s.stroke == t.stroke;
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

TEST(CalculationRunInBlocks, DrawsTheSegmentsOfTheRunSegmentBySegment) {
  struct EntryTexts {
    const char* name;
    const char *n, *x1, *x2, *q1, *q2;
  };
  const EntryTexts orbits[] = {
      {"defaults", "10", "0,6", "0,6", "0,7", "0,3"},
      {"defaults frozen after overflow", "20", "0,6", "0,6", "0,7", "0,3"},
      {"overflow in the first iteration", "5", "1e200", "0", "0", "0"},
      {"tiny negative value", "3", "-1e-200", "0", "0", "0"},
      {"chaotic", "5000", "0", "0", "-1,9", "0"},
      {"attracting cycle", "3000", "0", "0", "-0,12", "0,75"},
      {"escaping", "3000", "0", "0", "0,3", "0,5"},
      {"count with a fraction", "10,5", "0", "0", "-1", "0"},
      {"count below one", "0,5", "0", "0", "-1", "0"},
      {"negative count", "-3", "0", "0", "-1", "0"},
  };
  struct Blocks {
    std::int64_t room;
    float columnWidth;
  };
  const Blocks blockings[] = {{1, 0}, {3, 7}, {1000, 0}, {1000, 36.25f}, {4096, 1}};
  for (const EntryTexts& orbit : orbits) {
    for (const bool fractional : {false, true}) {
      const RunInputs inputs = Entries(orbit.n, orbit.x1, orbit.x2, orbit.q1, orbit.q2, fractional);
      RecordingSurface segments;
      const RunOutcome drawn = calc::Calculate(inputs, segments);
      ASSERT_EQ(drawn.status, Status::Completed);
      {
        // Most of these orbits come to repeat: drawn from their period, the rest of the run is
        // the same segments as iterated step by step.
        SCOPED_TRACE(std::string(orbit.name) + (fractional ? ", fractional" : "") +
                     ", step by step");
        RecordingSurface stepped;
        ASSERT_EQ(calc::Calculate(inputs, stepped, calc::NoMonitor{}, calc::CycleSearch::Off),
                  drawn);
        EXPECT_TRUE(SameSegments(segments.lines, stepped.lines));
      }
      for (const Blocks& blocking : blockings) {
        SCOPED_TRACE(std::string(orbit.name) + (fractional ? ", fractional" : "") + ", room " +
                     std::to_string(blocking.room) + ", column " +
                     std::to_string(blocking.columnWidth));
        RecordingTraceSurface traces;
        traces.room = blocking.room;
        traces.columnWidth = blocking.columnWidth;
        ASSERT_EQ(calc::Calculate(inputs, traces), drawn);
        EXPECT_EQ(traces.widths, segments.widths);
        EXPECT_EQ(traces.clears, 1);
        EXPECT_EQ(traces.refreshes, 1);
        EXPECT_TRUE(SameSegments(traces.lines, segments.lines));
      }
    }
  }
}

TEST(CalculationRunInBlocks, MonitorIsAskedAtTheSameIterations) {
  struct CancelAtSecondCheck {
    std::vector<double> askedAt;
    bool Continue(double i, double) {
      askedAt.push_back(i);
      return askedAt.size() < 2;
    }
  } monitor;
  const RunInputs inputs = Entries("1000000", "0", "0", "-1,9", "0");
  RecordingTraceSurface surface;
  surface.room = 5000;
  EXPECT_EQ(calc::Calculate(inputs, surface, monitor),
            (RunOutcome{Status::Cancelled, Entry::N, 2.0 * calc::kCheckInterval}));
  EXPECT_EQ(monitor.askedAt,
            (std::vector<double>{double(calc::kCheckInterval), 2.0 * calc::kCheckInterval}));
  EXPECT_EQ(surface.lines.size(), 1 + 4 * std::size_t(calc::kCheckInterval));
}

// The run's block loop, which leaves out the test for overflow while the orbit is far from it and
// takes a stretch again where it overflowed, against the plain step, point by point, across the
// iterations where orbits escape and their components are kept: with and without the search,
// in blocks of several lengths (shorter and longer than the stretch by which the plotted values
// follow the chain), in both views; each block's range holds every point of it.
TEST(CalculationRunInBlocks, StepsAsThePlainStepAcrossOverflow) {
  struct Case {
    const char* name;
    double x1, x2, q1, q2;
  };
  const Case cases[] = {
      {"defaults, both components kept from iteration 12", 0.6, 0.6, 0.7, 0.3},
      {"escaping from 0", 0, 0, 0.3, 0.5},
      {"first component kept at 1e200", 1e100, 0, 0, 1e-300},
      {"near the bound of the unchecked step", 0x1p499, 0x1p499, 0, 0},
      {"a huge parameter", 0, 0, 1e306, -1e306},
      {"bounded", 0, 0, -1.9, 0},
  };
  constexpr std::int64_t kIterations = 3000;
  for (const Case& c : cases) {
    for (const bool fractional : {false, true}) {
      std::vector<PlottedPoint> expected(kIterations);
      {
        kernels::Orbit orbit{c.x1, c.x2, c.q1, c.q2};
        for (PlottedPoint& p : expected) {
          fractional ? kernels::reference::AdvancePlain<true>(orbit, p)
                     : kernels::reference::AdvancePlain<false>(orbit, p);
        }
      }
      for (const bool watch : {false, true}) {
        for (const std::int64_t blockLength : {1, 7, 131, 4096}) {
          SCOPED_TRACE(std::string(c.name) + (fractional ? ", fractional" : "") +
                       (watch ? ", searching" : "") + ", blocks of " + std::to_string(blockLength));
          const calc::detail::Fill fill = fractional
                                              ? (watch ? calc::detail::ChooseFill<true, true>()
                                                       : calc::detail::ChooseFill<true, false>())
                                              : (watch ? calc::detail::ChooseFill<false, true>()
                                                       : calc::detail::ChooseFill<false, false>());
          kernels::Orbit orbit{c.x1, c.x2, c.q1, c.q2};
          calc::detail::RepeatSearch search;
          std::vector<PlottedPoint> points(kIterations);
          std::int64_t done = 0;
          while (done < kIterations && search.Period() == 0) {
            kernels::PlottedRange range;
            const std::int64_t block =
                fill(orbit, points.data() + done, std::min(blockLength, kIterations - done),
                     static_cast<double>(done + 1), search, range);
            // NaN values are in no range.
            const auto within = [](float v, float low, float high) {
              return v != v || (low <= v && v <= high);
            };
            for (std::int64_t i = done; i < done + block; ++i) {
              const PlottedPoint& p = points[static_cast<std::size_t>(i)];
              ASSERT_TRUE(within(p.first, range.low.first, range.high.first) &&
                          within(p.second, range.low.second, range.high.second))
                  << "iteration " << i + 1 << " outside its block's range";
            }
            done += block;
          }
          ASSERT_GT(done, 0);
          // The same bits, or NaN for both: the loop's NaN need not be the plain step's one.
          const auto same = [](float a, float b) {
            return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
                   (a != a && b != b);
          };
          for (std::int64_t i = 0; i < done; ++i) {
            const auto at = static_cast<std::size_t>(i);
            ASSERT_TRUE(same(points[at].first, expected[at].first) &&
                        same(points[at].second, expected[at].second))
                << "iteration " << i + 1;
          }
        }
      }
    }
  }
}

// The state after `iterations` iterations of z -> z^2 + c from 0 by the plain step.
struct PlainState {
  double x1 = 0, x2 = 0, next1 = 0, next2 = 0;
  void Step(double q1, double q2) {
    kernels::reference::NextPoint(x1, x2, q1, q2, next1, next2);
    x1 = next1;
    x2 = next2;
  }
  bool operator==(const PlainState& other) const {
    return std::bit_cast<std::uint64_t>(x1) == std::bit_cast<std::uint64_t>(other.x1) &&
           std::bit_cast<std::uint64_t>(x2) == std::bit_cast<std::uint64_t>(other.x2);
  }
};

// The first iteration of the cycle of period `period` the orbit from 0 enters, by the plain step:
// the first state that comes back `period` iterations later.
std::int64_t FirstInCycle(double q1, double q2, std::int64_t period) {
  PlainState early, late;
  for (std::int64_t i = 0; i < period; ++i) late.Step(q1, q2);
  std::int64_t first = 0;
  // From the first iteration on, the state is the point alone.
  early.Step(q1, q2);
  late.Step(q1, q2);
  first = 1;
  while (!(early == late)) {
    early.Step(q1, q2);
    late.Step(q1, q2);
    ++first;
  }
  return first;
}

// The search reports the period itself, and soon after the cycle's first return: a cycle of
// period p entered at iteration m by iteration 1.25 (m + p) + 2^16, at the same iteration in
// blocks of any length. Each
// period is checked by the plain step first: the state the search stopped at comes back after
// exactly that many iterations and not before. The long periods are those of real parameters
// whose cycles the search once found only several periods late.
TEST(CycleSearch, FindsThePeriodSoonAfterItsFirstReturn) {
  struct Case {
    const char* name;
    double q1, q2;
    std::int64_t period;
    bool long_ = false;  // checked in one view and one block length, for its time
  };
  const Case cases[] = {
      {"c = 0.2, period 1", 0.2, 0, 1},
      {"c = -1, period 2", -1, 0, 2},
      {"c = -0.12 + 0.75i, period 3", -0.12, 0.75, 3},
      {"c = -0.5 + 0.5i, period 5", -0.5, 0.5, 5},
      {"c = 0.3 + 0.5i, period 16", 0.3, 0.5, 16},
      {"c = -1.512512085347558, period 45228", -1.512512085347558, 0, 45228},
      {"c = -1.6314169028171361, period 54800", -1.6314169028171361, 0, 54800},
      {"c = -1.5906133081366143, period 246818", -1.5906133081366143, 0, 246818},
      {"c = -1.8, period 921293", -1.8, 0, 921293, true},
      {"c = -1.45, period 4005766", -1.45, 0, 4005766, true},
      {"c = -1.7, period 9529355", -1.7, 0, 9529355, true},
      {"c = -1.6, period 16974743", -1.6, 0, 16974743, true},
      {"c = -1.99, period 25017963", -1.99, 0, 25017963, true},
      {"c = -1.9, period 34235094", -1.9, 0, 34235094, true},
  };
  constexpr std::int64_t kBlock = 1 << 16;
  std::vector<PlottedPoint> points(static_cast<std::size_t>(kBlock));
  for (const Case& c : cases) {
    const std::int64_t first = FirstInCycle(c.q1, c.q2, c.period);
    const double latest = 1.25 * double(first + c.period) + 65536;
    std::int64_t foundAt = 0;
    for (const std::int64_t blockLength : {kBlock, std::int64_t{4093}}) {
      for (const bool fractional : {false, true}) {
        if (c.long_ && (fractional || blockLength != kBlock)) continue;
        SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(blockLength) +
                     (fractional ? ", fractional" : ""));
        kernels::Orbit orbit{0, 0, c.q1, c.q2};
        calc::detail::RepeatSearch search;
        const calc::detail::Fill fill = fractional ? calc::detail::ChooseFill<true, true>()
                                                   : calc::detail::ChooseFill<false, true>();
        std::int64_t done = 0;
        while (search.Period() == 0 && static_cast<double>(done) < latest) {
          kernels::PlottedRange range;
          done +=
              fill(orbit, points.data(), blockLength, static_cast<double>(done + 1), search, range);
        }
        // The same iteration however the run is cut in blocks.
        if (c.long_ || blockLength == kBlock) {
          foundAt = done;
        } else {
          EXPECT_EQ(done, foundAt);
        }
        EXPECT_LE(static_cast<double>(done), latest) << "entered at " << first;
        ASSERT_EQ(search.Period(), c.period);
        // The period, by the plain step from the state the search stopped at.
        PlainState stopped{orbit.X1, orbit.X2, orbit.X1, orbit.X2};
        PlainState state = stopped;
        std::int64_t returned = 0;
        do {
          state.Step(c.q1, c.q2);
          ++returned;
        } while (!(state == stopped) && returned < c.period);
        ASSERT_EQ(returned, c.period);
        ASSERT_EQ(state, stopped);
      }
    }
  }
}

TEST(CalculationRunInBlocks, LastWholeNumberUpToAnX) {
  // Below 2^24 every whole number is a single-precision one; beyond, the whole numbers that
  // round to x count too, a tie rounding to the even neighbour.
  struct Case {
    float x;
    double last;
  };
  const Case cases[] = {
      {1.0f, 1},
      {36.1f, 36},
      {36.0f, 36},
      {0x1p24f, 0x1p24 + 1},      // 2^24 + 1 ties to 2^24
      {0x1p24f + 2, 0x1p24 + 2},  // 2^24 + 3 ties to 2^24 + 4
      {0x1p25f, 0x1p25 + 2},      // 2^25 + 2 ties to 2^25
      {0x1p30f, 0x1p30 + 64},     // half of the spacing 128
      {std::numeric_limits<float>::max(), std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(calc::LastWholeUpTo(c.x), c.last);
  }
  // Around many x: the number itself rounds to at most x, the next one beyond.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> exponent(0, 53);
  for (int i = 0; i < 10000; ++i) {
    const float x = static_cast<float>(std::exp2(exponent(rng)));
    const double last = calc::LastWholeUpTo(x);
    ASSERT_LE(static_cast<float>(last), x) << x;
    ASSERT_GT(static_cast<float>(last + 1), x) << x;
  }
}

}  // namespace
