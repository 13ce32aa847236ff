#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLocale>
#include <QSize>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Calculate.h"
#include "Palette.h"
#include "PlotImage.h"
#include "PlotRaster.h"
#include "ReferenceImage.h"
#include "frmMandelbrot.h"

namespace {

using calc::Stroke;
using plot::PlotImage;
using plot::RgbOf;
using plot::UserCoordinates;

const QColor kBackground(239, 239, 239);
constexpr std::array<Stroke, 3> kStrokes{Stroke::Axis, Stroke::FirstTrace, Stroke::SecondTrace};

using doubles::ReferenceImage;

// The plain way to draw, on the given coordinates.
ReferenceImage InOrder(QSize innerSize, qreal devicePixelRatio,
                       const UserCoordinates& coordinates) {
  ReferenceImage image(innerSize, devicePixelRatio, kBackground);
  image.SetCoordinates(coordinates);
  return image;
}

// Where two images differ, for the failure message; empty when they are the same.
std::string Differences(const QImage& actual, const QImage& expected) {
  if (actual.size() != expected.size()) return "sizes differ";
  if (actual == expected) return {};
  int count = 0;
  std::string first;
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      const QRgb a = actual.pixel(x, y);
      const QRgb e = expected.pixel(x, y);
      if (a == e) continue;
      if (count++ == 0) {
        first = "first at column " + std::to_string(x) + ", row " + std::to_string(y) + ": " +
                QString::number(a, 16).toStdString() + " instead of " +
                QString::number(e, 16).toStdString();
      }
    }
  }
  return count == 0 ? std::string() : std::to_string(count) + " pixels differ, " + first;
}

// --- Exactness of the buffered drawing -------------------------------------------------------

// Coordinates that stress the clipping: huge, tiny and non-finite values.
float SpecialValue(std::mt19937_64& rng) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  static const float values[] = {
      1e30f,  -1e30f, 3e38f, -3e38f, std::numeric_limits<float>::max(),      1e-30f, -1e-30f,
      1e-45f, 0.0f,   kInf,  -kInf,  std::numeric_limits<float>::quiet_NaN()};
  return values[std::uniform_int_distribution<int>(0, std::size(values) - 1)(rng)];
}

// A user coordinate at `fraction` of the area, or now and then a special value.
float At(double fraction, double origin, double extent, std::mt19937_64& rng) {
  if (std::bernoulli_distribution(0.03)(rng)) return SpecialValue(rng);
  return static_cast<float>(origin + fraction * extent);
}

// One point of both traces, and what is done on the image before it is handed over.
struct TracePoint {
  float x;
  kernels::PlottedPoint y;
  bool snapshotBefore;  // ask the buffered image for its picture
  int linesBefore;      // segments drawn by Line
};

enum class Pattern {
  Traces,          // two traces advancing across the area, as a run draws them
  TracesAndLines,  // the same, with segments anywhere drawn by Line in between
};

struct Segment {
  float x1, y1, x2, y2;
  Stroke stroke;
};

// Independent segments anywhere: steep, flat, backwards, far outside.
Segment ScatteredSegment(const UserCoordinates& u, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> around(-0.3, 1.3);
  const float x1 = At(around(rng), u.left, u.width, rng);
  const float y1 = At(around(rng), u.top, u.height, rng);
  float x2 = At(around(rng), u.left, u.width, rng);
  float y2 = At(around(rng), u.top, u.height, rng);
  switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0:  // vertical
      x2 = x1;
      break;
    case 1:  // horizontal
      y2 = y1;
      break;
    case 2:  // steep: within a fraction of a column
      x2 = static_cast<float>(x1 + u.width * 1e-3 * around(rng));
      break;
    default:
      break;
  }
  return {x1, y1, x2, y2, kStrokes[std::uniform_int_distribution<std::size_t>(0, 2)(rng)]};
}

// Points whose x grow from a little before the area to a little past it, in `count` steps of
// single-precision x, with values anywhere around the area, special ones, and NaN, which the run
// hands over for a value beyond single precision.
std::vector<TracePoint> MakeTraces(Pattern pattern, int count, const UserCoordinates& u,
                                   unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> around(-0.3, 1.3);
  std::bernoulli_distribution stay(0.3);
  std::bernoulli_distribution snapshot(0.002);
  std::bernoulli_distribution notDrawn(0.01);
  std::bernoulli_distribution line(pattern == Pattern::TracesAndLines ? 0.01 : 0.0);
  const auto value = [&](float last) {
    if (notDrawn(rng)) return std::numeric_limits<float>::quiet_NaN();
    return stay(rng) ? last : At(around(rng), u.top, u.height, rng);
  };
  std::vector<TracePoint> points;
  kernels::PlottedPoint last{At(0.5, u.top, u.height, rng), At(0.5, u.top, u.height, rng)};
  for (int i = 0; i <= count; ++i) {
    const float x = static_cast<float>(u.left + u.width * (-0.05 + 1.1 * i / count));
    last = {value(last.first), value(last.second)};
    points.push_back({x, last, snapshot(rng), line(rng) ? 1 : 0});
  }
  // The run's x grow, also where a negative width turns the area around.
  std::stable_sort(points.begin(), points.end(),
                   [](const TracePoint& a, const TracePoint& b) { return a.x < b.x; });
  return points;
}

// Hands `points` to the buffered image as a run does, in blocks of at most `maxBlock` points,
// and draws the same segments, and the Line segments between, one by one on the reference.
template <class Reference>
void DrawTraces(PlotImage& buffered, Reference& reference, const std::vector<TracePoint>& points,
                const UserCoordinates& u, unsigned seed, int maxBlock) {
  std::mt19937_64 rng(seed);
  const TracePoint& start = points.front();
  buffered.StartTraces(start.x, start.y);
  kernels::PlottedPoint end = start.y;
  float endX = start.x;
  for (std::size_t next = 1; next < points.size();) {
    if (points[next].snapshotBefore) {
      ASSERT_EQ(Differences(buffered.Image(), reference.Image()), "") << "at point " << next;
    }
    for (int i = 0; i < points[next].linesBefore; ++i) {
      const Segment s = ScatteredSegment(u, rng);
      buffered.Line(s.x1, s.y1, s.x2, s.y2, s.stroke);
      reference.Line(s.x1, s.y1, s.x2, s.y2, s.stroke);
    }
    const calc::TraceBlock block = buffered.NextTraces(points[next].x);
    ASSERT_GE(block.room, 1);
    ASSERT_LE(points[next].x, block.lastX);
    const std::int64_t most =
        std::min<std::int64_t>(block.room, std::uniform_int_distribution<int>(1, maxBlock)(rng));
    std::int64_t count = 0;
    kernels::PlottedRange range;
    for (; count < most && next < points.size() && points[next].x <= block.lastX; ++count, ++next) {
      if (count > 0 && (points[next].snapshotBefore || points[next].linesBefore > 0)) break;
      const TracePoint& p = points[next];
      block.points[count] = p.y;
      range.Add(p.y);
      if (kernels::Drawable(end.first, p.y.first)) {
        reference.Line(endX, end.first, p.x, p.y.first, Stroke::FirstTrace);
      }
      if (kernels::Drawable(end.second, p.y.second)) {
        reference.Line(endX, end.second, p.x, p.y.second, Stroke::SecondTrace);
      }
      end = p.y;
      endX = p.x;
    }
    buffered.TakeTraces(count, endX, range);
  }
}

struct Surface {
  QSize innerSize;
  qreal devicePixelRatio;
  const char* name;
};

struct Coordinates {
  UserCoordinates value;
  const char* name;
};

struct ExactnessCase {
  Surface surface;
  Coordinates coordinates;
  Pattern pattern;
  int count;
  unsigned seed;
};

// The window's plot area, where most runs are drawn.
const QSize kWindowInnerSize = ui::frmMandelbrot::PlotInnerArea().size();

const Surface kSurfaces[] = {
    {kWindowInnerSize, 1.0, "window"},
    {kWindowInnerSize, 1.5, "window_dpr1_5"},
    {kWindowInnerSize, 2.0, "window_dpr2"},
    {{10, 7}, 1.0, "small"},
    {{3, 100}, 2.0, "narrow_tall"},
};

const Coordinates kCoordinates[] = {
    {ui::frmMandelbrot::PlotCoordinates(), "start"},
    {{0, 2, 415.5, -4}, "full_height"},
    {{0, 2, -415.5, -4}, "leftward"},
    {{-100, -3, 250, 6.5}, "downward_offset"},
    // Far from 0, where single precision holds only every other whole number: points share x.
    {{3e7, 2, 30000, -4}, "far_right"},
};

std::vector<ExactnessCase> ExactnessCases() {
  std::vector<ExactnessCase> cases;
  unsigned seed = 1;
  for (const Surface& surface : kSurfaces) {
    for (const Coordinates& coordinates : kCoordinates) {
      for (const auto& [pattern, count] :
           {std::pair{Pattern::Traces, 100}, std::pair{Pattern::Traces, 30000},
            std::pair{Pattern::TracesAndLines, 3000}}) {
        cases.push_back({surface, coordinates, pattern, count, seed++});
      }
    }
  }
  return cases;
}

std::string ExactnessName(const testing::TestParamInfo<ExactnessCase>& info) {
  const ExactnessCase& c = info.param;
  return std::string(c.pattern == Pattern::Traces ? "traces" : "traces_and_lines") +
         std::to_string(c.count) + "_" + c.coordinates.name + "_" + c.surface.name;
}

class BufferedDrawingTest : public testing::TestWithParam<ExactnessCase> {};

TEST_P(BufferedDrawingTest, MatchesInOrderPainting) {
  const ExactnessCase& c = GetParam();
  const UserCoordinates& u = c.coordinates.value;
  // Blocks of a few points and blocks as long as the image allows.
  for (const int maxBlock : {7, 1 << 20}) {
    SCOPED_TRACE(maxBlock);
    PlotImage buffered(c.surface.innerSize, c.surface.devicePixelRatio, kBackground);
    buffered.SetCoordinates(u);
    ReferenceImage reference = InOrder(c.surface.innerSize, c.surface.devicePixelRatio, u);
    DrawTraces(buffered, reference, MakeTraces(c.pattern, c.count, u, c.seed), u, c.seed, maxBlock);
    EXPECT_EQ(Differences(buffered.Image(), reference.Image()), "");
  }
}

// Parameters print as their names, so that the registered test names stay the same from build
// to build.
void PrintTo(const ExactnessCase& c, std::ostream* out) {
  *out << ExactnessName(testing::TestParamInfo<ExactnessCase>(c, 0));
}

INSTANTIATE_TEST_SUITE_P(Patterns, BufferedDrawingTest, testing::ValuesIn(ExactnessCases()),
                         ExactnessName);

// Whole runs, drawn by the calculation itself on both surfaces, of entries read in the C locale.
struct RunCase {
  const char* name;
  calc::RunInputs inputs;
  Surface surface;
  Coordinates coordinates;
  // The coordinates stay as given, whatever width the run sets, so that iterations far from the
  // start can be looked at.
  bool keepCoordinates = false;
};

template <class Image>
struct KeptCoordinates : Image {
  using Image::Image;
  bool SetWidth(float width) { return width != 0; }
};

// Takes the buffered image's picture at every progress check, as the window's progress does.
struct SnapshotMonitor {
  PlotImage& image;
  int snapshots = 0;
  bool Continue(double, double) {
    image.Image();
    ++snapshots;
    return true;
  }
};

class BufferedRunTest : public testing::TestWithParam<RunCase> {};

template <class Buffered, class Reference>
void ExpectSameRun(const RunCase& c) {
  Buffered buffered(c.surface.innerSize, c.surface.devicePixelRatio, kBackground);
  buffered.SetCoordinates(c.coordinates.value);
  Reference reference(c.surface.innerSize, c.surface.devicePixelRatio, kBackground);
  reference.SetCoordinates(c.coordinates.value);
  const auto outcome = calc::Calculate(c.inputs, buffered, SnapshotMonitor{buffered});
  ASSERT_EQ(outcome.status, calc::RunOutcome::Status::Completed);
  ASSERT_EQ(calc::Calculate(c.inputs, reference).status, calc::RunOutcome::Status::Completed);
  EXPECT_EQ(Differences(buffered.Image(), reference.Image()), "");
}

TEST_P(BufferedRunTest, MatchesInOrderPainting) {
  const RunCase& c = GetParam();
  if (c.keepCoordinates) {
    ExpectSameRun<KeptCoordinates<PlotImage>, KeptCoordinates<ReferenceImage>>(c);
  } else {
    ExpectSameRun<PlotImage, ReferenceImage>(c);
  }
}

const Coordinates kStart = kCoordinates[0];
const Coordinates kFullHeight = kCoordinates[1];
const Surface kWindow = kSurfaces[0];
const Surface kWindowDpr15 = kSurfaces[1];
const Surface kWindowDpr2 = kSurfaces[2];

const RunCase kRunCases[] = {
    {"defaults", {"10", "0.6", "0.6", "0.7", "0.3", false}, kWindow, kStart},
    {"defaults_fractional", {"10", "0.6", "0.6", "0.7", "0.3", true}, kWindow, kStart},
    {"chaotic_below_columns", {"200", "0", "0", "-1.9", "0", false}, kWindow, kFullHeight},
    {"chaotic_full_height", {"300000", "0", "0", "-1.9", "0", false}, kWindow, kFullHeight},
    {"chaotic_fractional_dpr2", {"300000", "0", "0", "-1.9", "0", true}, kWindowDpr2, kFullHeight},
    {"rabbit_dpr1_5", {"100000", "0", "0", "-0.12", "0.75", false}, kWindowDpr15, kFullHeight},
    {"escaping", {"100000", "0", "0", "0.3", "0.5", false}, kWindow, kFullHeight},
    {"escaping_fractional", {"100000", "0", "0", "0.3", "0.5", true}, kWindow, kStart},
    {"period_two_start", {"50000", "0", "0", "-1", "0", false}, kWindow, kStart},
    {"leftward_count", {"-3", "0", "0", "-1", "0", false}, kWindow, kFullHeight},
    // Around 2^24, where the x of the iterations, in single precision, come to repeat.
    {"past_single_precision_whole_numbers",
     {"16781216", "0", "0", "-1.9", "0", false},
     kWindow,
     {{0x1p24 - 2000, 2, 6000, -4}, "around_2^24"},
     true},
};

void PrintTo(const RunCase& c, std::ostream* out) {
  *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(Runs, BufferedRunTest, testing::ValuesIn(kRunCases),
                         [](const testing::TestParamInfo<RunCase>& test) {
                           return std::string(test.param.name);
                         });

// --- Orbits that repeat: the rest of the run drawn from one period ---------------------------

// Asks for the picture at every question, as the window's progress does, and cancels at the
// first question from iteration `cancelFrom` on; records where it was asked last.
struct CancellingMonitor {
  PlotImage& image;
  double cancelFrom = std::numeric_limits<double>::infinity();
  double askedAt = 0;
  bool Continue(double i, double) {
    image.Image();
    askedAt = i;
    return i < cancelFrom;
  }
};

// Counts the columns drawn from the record of a long cycle.
template <class Image>
struct CountingCovers : Image {
  using Image::Image;
  int covers = 0;
  void TakeCover(const calc::RowCover& cover, kernels::PlottedPoint end, float endX) {
    ++covers;
    Image::TakeCover(cover, end, endX);
  }
};

struct RunResult {
  calc::RunOutcome outcome;
  QImage image;
  double askedAt = 0;  // where the monitor was asked last
  int covers = 0;
};

template <class Image>
RunResult RunOn(const RunCase& c, bool fractional, calc::CycleSearch search, double cancelFrom) {
  CountingCovers<Image> image(c.surface.innerSize, c.surface.devicePixelRatio, kBackground);
  image.SetCoordinates(c.coordinates.value);
  calc::RunInputs inputs = c.inputs;
  inputs.fractionalView = fractional;
  CancellingMonitor monitor{image, cancelFrom};
  const calc::RunOutcome outcome = calc::Calculate(inputs, image, monitor, search);
  return {outcome, image.Image(), monitor.askedAt, image.covers};
}

// The run that finds the orbit repeating against the run that iterates every step: the same
// outcome and, pixel for pixel, the same image; in both views, and with the cycle drawn as it
// is found (from its points kept, or from a record of a long one) and from a record whatever
// its length. Returns how many columns were drawn from a record, `search` the way the cycle
// is drawn.
template <class Image>
int ExpectSameAsStepByStep(const RunCase& c, double cancelFrom,
                           calc::CycleSearch counted = calc::CycleSearch::On) {
  int covers = 0;
  for (const bool fractional : {false, true}) {
    std::map<double, RunResult> steppedUpTo;  // by the iteration cancelled at
    for (const auto search : {calc::CycleSearch::On, calc::CycleSearch::Recorded}) {
      SCOPED_TRACE(std::string(fractional ? "fractional view" : "plain view") +
                   (search == calc::CycleSearch::Recorded ? ", every cycle from a record" : ""));
      const RunResult found = RunOn<Image>(c, fractional, search, cancelFrom);
      const bool cancelled = found.outcome.status == calc::RunOutcome::Status::Cancelled;
      EXPECT_EQ(cancelled, std::isfinite(cancelFrom));
      // Cancelled, the step-by-step run stops at the same question.
      const double cancelAt = cancelled ? found.askedAt : std::numeric_limits<double>::infinity();
      auto stepping = steppedUpTo.find(cancelAt);
      if (stepping == steppedUpTo.end()) {
        const RunResult run = RunOn<Image>(c, fractional, calc::CycleSearch::Off, cancelAt);
        stepping = steppedUpTo.emplace(cancelAt, run).first;
      }
      const RunResult& stepped = stepping->second;
      EXPECT_EQ(found.outcome, stepped.outcome);
      EXPECT_EQ(Differences(found.image, stepped.image), "");
      EXPECT_EQ(stepped.covers, 0);
      if (search == counted) covers += found.covers;
    }
  }
  return covers;
}

struct CycleCase {
  RunCase run;
  double cancelFrom = std::numeric_limits<double>::infinity();
};

class RepeatingOrbitTest : public testing::TestWithParam<CycleCase> {};

TEST_P(RepeatingOrbitTest, DrawsWhatIteratingEveryStepDraws) {
  const CycleCase& c = GetParam();
  if (c.run.keepCoordinates) {
    ExpectSameAsStepByStep<KeptCoordinates<PlotImage>>(c.run, c.cancelFrom);
  } else {
    ExpectSameAsStepByStep<PlotImage>(c.run, c.cancelFrom);
  }
}

const Coordinates kAround2To24{{0x1p24 - 2000, 2, 6000, -4}, "around_2^24"};

// Periods and where they start, in double arithmetic: the defaults 1 from iteration 12 (both
// components kept by the overflow rule), z = 1e100 1 from 4 (the first component kept), c = 0.2
// 1 from 60, c = -1 2 from 1, c = -0.12 + 0.75i 3 from 34, c = -0.5 + 0.5i 5 from 2326,
// c = 0.3 + 0.5i 16 from 654; c = -1.9 has none within reach.
const CycleCase kCycleCases[] = {
    {{"defaults_fixed_by_overflow",
      {"10000000", "0.6", "0.6", "0.7", "0.3", false},
      kWindow,
      kStart}},
    {{"one_component_kept", {"1000000", "1e100", "0", "0", "1e-300", false}, kWindow, kFullHeight}},
    {{"first_step_overflows", {"1000000", "1e200", "0", "0", "0", false}, kWindow, kStart}},
    {{"period_one", {"1000000", "0", "0", "0.2", "0", false}, kWindowDpr2, kFullHeight}},
    {{"period_two", {"1000000", "0", "0", "-1", "0", false}, kWindow, kStart}},
    {{"period_three", {"1000000", "0", "0", "-0.12", "0.75", false}, kWindowDpr15, kFullHeight}},
    {{"period_five", {"3000000", "0", "0", "-0.5", "0.5", false}, kWindow, kFullHeight}},
    {{"period_sixteen", {"10000000", "0", "0", "0.3", "0.5", false}, kWindow, kFullHeight}},
    // Some eleven iterations to a column, fewer than a period.
    {{"period_longer_than_a_column",
      {"3000", "0", "0", "0.3", "0.5", false},
      kWindow,
      kFullHeight}},
    {{"no_cycle_in_reach", {"1000000", "0", "0", "-1.9", "0", false}, kWindow, kFullHeight}},
    // Beyond 2^24, where neighbouring iterations share their x.
    {{"period_five_past_2^24", {"30000000", "0", "0", "-0.5", "0.5", false}, kWindow, kFullHeight}},
    {{"period_three_around_2^24",
      {"16781216", "0", "0", "-0.12", "0.75", false},
      kWindow,
      kAround2To24,
      true}},
    // Iterations from 200000 on lie right of the area, a block each, so the monitor is asked
    // often during the cycle.
    {{"period_two_cancelled_in_the_cycle",
      {"1000000", "0", "0", "-1", "0", false},
      kWindow,
      {{0, 2, 200000, -4}, "first_fifth"},
      true},
     500000},
};

void PrintTo(const CycleCase& c, std::ostream* out) {
  *out << c.run.name;
}

INSTANTIATE_TEST_SUITE_P(Orbits, RepeatingOrbitTest, testing::ValuesIn(kCycleCases),
                         [](const testing::TestParamInfo<CycleCase>& test) {
                           std::string name = test.param.run.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// --- Cycles too long to keep: the rest of the run drawn from a record of one period ----------

struct LongCycleCase {
  RunCase run;
  double cancelFrom = std::numeric_limits<double>::infinity();
  // Whether columns are drawn from a record when the cycle is drawn as it is found, or only
  // when every cycle is.
  bool recordedAsFound = true;
};

class LongCycleTest : public testing::TestWithParam<LongCycleCase> {};

TEST_P(LongCycleTest, DrawsWhatIteratingEveryStepDraws) {
  const LongCycleCase& c = GetParam();
  const calc::CycleSearch counted =
      c.recordedAsFound ? calc::CycleSearch::On : calc::CycleSearch::Recorded;
  const int covers = ExpectSameAsStepByStep<PlotImage>(c.run, c.cancelFrom, counted);
  EXPECT_GT(covers, 0);  // the columns were drawn from the record
  // And the first trace shows in the area, so that the comparison has something to compare.
  const QImage image = RunOn<PlotImage>(c.run, false, calc::CycleSearch::On, c.cancelFrom).image;
  int traced = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      traced += image.pixel(x, y) == RgbOf(Stroke::FirstTrace);
    }
  }
  EXPECT_GT(traced, image.width());
}

// Periods in double arithmetic, all from z = 0: c = -1.6314169028171361 54 800, found at
// iteration 120 352; c = -1.512512085347558 45 228, found at 110 784; c = -1.5906133081366143
// 246 818, found as 493 636 at 1 017 944; c = -0.7499999734027508 + 0.0001917475742593132i
// 32 768, the longest the run keeps, found at 65 552; c = -0.74999997341563207 +
// 0.00019170079653342648i 32 776, found at 294 936. On the
// window's columns the counts below give each column more than a period; the column where
// the cycle is found, and the stretch of each column after a question to the monitor, hold
// less, and are iterated.
const LongCycleCase kLongCycleCases[] = {
    {{"real_axis_period_54800",
      {"30000000", "0", "0", "-1.6314169028171361", "0", false},
      kWindow,
      kFullHeight}},
    {{"real_axis_period_54800_dpr1_5",
      {"30000000", "0", "0", "-1.6314169028171361", "0", false},
      kWindowDpr15,
      kFullHeight}},
    // Rows near the orbit's greatest value, which few segments reach.
    {{"real_axis_period_54800_near_its_top",
      {"30000000", "0", "0", "-1.6314169028171361", "0", false},
      kWindow,
      {{0, 1.0302, 415.5, -0.004}, "near_the_top"}}},
    {{"period_45228",
      {"20000000", "0", "0", "-1.512512085347558", "0", false},
      kWindow,
      kFullHeight}},
    {{"period_246818_found_twice_over",
      {"80000000", "0", "0", "-1.5906133081366143", "0", false},
      kWindow,
      kFullHeight}},
    {{"period_32768_at_the_table_limit",
      {"12000000", "0", "0", "-0.7499999734027508", "0.0001917475742593132", false},
      kWindow,
      {{0, 0.5, 415.5, -1.5}, "around_-0.75"}},
     std::numeric_limits<double>::infinity(),
     false},
    {{"period_32776_just_above_the_table_limit",
      {"12000000", "0", "0", "-0.74999997341563207", "0.00019170079653342648", false},
      kWindow,
      {{0, 0.5, 415.5, -1.5}, "around_-0.75"}}},
    {{"cancelled_in_the_long_cycle",
      {"30000000", "0", "0", "-1.6314169028171361", "0", false},
      kWindow,
      kFullHeight},
     15000000},
};

void PrintTo(const LongCycleCase& c, std::ostream* out) {
  *out << c.run.name;
}

INSTANTIATE_TEST_SUITE_P(Orbits, LongCycleTest, testing::ValuesIn(kLongCycleCases),
                         [](const testing::TestParamInfo<LongCycleCase>& test) {
                           return std::string(test.param.run.name);
                         });

TEST(RepeatingOrbit, LargestCountOfAFixedPointDrawsItsLine) {
  // z = 0, c = 0 stays at 0: at the largest count both traces lie along the axis, the second
  // covering it, as one segment across the area would.
  const calc::RunInputs inputs{"9007199254740991", "0", "0", "0", "0", false};
  const UserCoordinates start = kStart.value;
  PlotImage image(kWindow.innerSize, 1.0, kBackground);
  image.SetCoordinates(start);
  EXPECT_EQ(calc::Calculate(inputs, image), (calc::RunOutcome{calc::RunOutcome::Status::Completed,
                                                              calc::Entry::N, 9007199254740991.0}));
  ReferenceImage expected = InOrder(kWindow.innerSize, 1.0, start);
  const float width = 9007199254740991.0f;
  expected.SetWidth(width);
  expected.Line(0, 0, width, 0, Stroke::Axis);
  expected.Line(0, 0, width, 0, Stroke::SecondTrace);
  EXPECT_EQ(Differences(image.Image(), expected.Image()), "");
}

// Cycles whose period fills the kept table, or nearly, all from z = 0: c = -0.7499999734027508 +
// 0.0001917475742593132i has a period of 32768, found by iteration 65 552;
// c = -0.7500002865267295 + 0.0003903563785014344i one of 32192, found by 163 280; and
// c = -0.7499996190441406 + 0.000767174775683018i one of 4095, found as 16380 by 32 784 (the
// search looks at every eighth iteration). A fold of such a period needs nearly the whole store.
struct LongPeriod {
  const char* name;
  const char* q1;
  const char* q2;
};

const LongPeriod kLongPeriods[] = {
    {"period 32768", "-0.7499999734027508", "0.0001917475742593132"},
    {"period 32192", "-0.7500002865267295", "0.0003903563785014344"},
    {"period 4095 found as 16380", "-0.7499996190441406", "0.000767174775683018"},
};

// Counts the points a run hands over, the work of drawing them.
template <class Image>
struct CountingPoints : Image {
  using Image::Image;
  std::int64_t handedOver = 0;
  void TakeTraces(std::int64_t count, float lastX, const kernels::PlottedRange& range) {
    handedOver += count;
    Image::TakeTraces(count, lastX, range);
  }
};

// Never asks for the picture, as a window's progress does until it shows, or asks for it at
// every question; cancels once the run has taken a minute of processor time, which only a run
// that stalls does.
struct GuardedMonitor {
  PlotImage* composited = nullptr;
  std::clock_t deadline = std::clock() + 60 * CLOCKS_PER_SEC;
  bool Continue(double, double) {
    if (composited) composited->Image();
    return std::clock() < deadline;
  }
};

TEST(RepeatingOrbit, LongPeriodsEndAtAnyCount) {
  for (const LongPeriod& orbit : kLongPeriods) {
    for (const char* n : {"9007199254740991", "1000000000000"}) {
      for (const bool fractional : {false, true}) {
        SCOPED_TRACE(std::string(orbit.name) + ", N = " + n + (fractional ? ", fractional" : ""));
        const calc::RunInputs inputs{n, "0", "0", orbit.q1, orbit.q2, fractional};
        const calc::RunOutcome completed{calc::RunOutcome::Status::Completed, calc::Entry::N,
                                         std::stod(n)};
        QImage images[2];
        for (const bool composite : {false, true}) {
          CountingPoints<PlotImage> image(kWindow.innerSize, 1.0, kBackground);
          image.SetCoordinates(kFullHeight.value);
          GuardedMonitor monitor;
          if (composite) monitor.composited = &image;
          ASSERT_EQ(calc::Calculate(inputs, image, monitor), completed)
              << (composite ? "composited at every question" : "never composited");
          // Drawn from the period: a few of its lengths to a column.
          EXPECT_LT(image.handedOver, kWindow.innerSize.width() * 4 * 32768);
          images[composite] = image.Image();
        }
        EXPECT_EQ(Differences(images[0], images[1]), "");
      }
    }
  }
}

TEST(RepeatingOrbit, LongPeriodsDrawWhatIteratingEveryStepDraws) {
  // A column of the window's, some 361 000 of 100 000 000 iterations, holds eleven periods: a
  // run that stalls hands over every point. The area shows the first 30 000 000 iterations.
  const UserCoordinates coordinates{0, 2, 1e8, -4};
  for (const LongPeriod& orbit : kLongPeriods) {
    for (const bool fractional : {false, true}) {
      SCOPED_TRACE(std::string(orbit.name) + (fractional ? ", fractional" : ""));
      const calc::RunInputs inputs{"30000000", "0", "0", orbit.q1, orbit.q2, fractional};
      CountingPoints<KeptCoordinates<PlotImage>> image(kWindow.innerSize, 1.0, kBackground);
      image.SetCoordinates(coordinates);
      const calc::RunOutcome outcome = calc::Calculate(inputs, image, GuardedMonitor{});
      EXPECT_LT(image.handedOver, 30000000 / 2);
      KeptCoordinates<PlotImage> stepped(kWindow.innerSize, 1.0, kBackground);
      stepped.SetCoordinates(coordinates);
      EXPECT_EQ(calc::Calculate(inputs, stepped, GuardedMonitor{}, calc::CycleSearch::Off),
                outcome);
      EXPECT_EQ(outcome.status, calc::RunOutcome::Status::Completed);
      EXPECT_EQ(Differences(image.Image(), stepped.Image()), "");
    }
  }
}

// Hands the image points at x, x + step, ... in as few blocks as it takes, as a run does.
void TakePoints(PlotImage& image, float x, float step,
                const std::vector<kernels::PlottedPoint>& ys) {
  std::size_t next = 0;
  while (next < ys.size()) {
    const calc::TraceBlock block = image.NextTraces(x);
    std::int64_t count = 0;
    kernels::PlottedRange range;
    for (; count < block.room && next < ys.size() && x <= block.lastX; ++count, ++next) {
      block.points[count] = ys[next];
      range.Add(ys[next]);
      x += step;
    }
    image.TakeTraces(count, x - step, range);
  }
}

TEST(BufferedDrawing, FollowsCoordinatesChangedBetweenBlocks) {
  // The buffered image keeps segments it has not painted yet and the current column's bounds;
  // both must follow new coordinates, including a new width in the middle of a column.
  const UserCoordinates start{0, 2, 1000, -4};
  PlotImage buffered(kWindowInnerSize, 1.0, kBackground);
  buffered.SetCoordinates(start);
  ReferenceImage reference = InOrder(kWindowInnerSize, 1.0, start);
  const auto draw = [&](float x1, float y1, float x2, float y2) {
    reference.Line(x1, y1, x2, y2, Stroke::FirstTrace);
    reference.Line(x1, -y1, x2, -y2, Stroke::SecondTrace);
  };
  buffered.StartTraces(100.0f, {0.5f, -0.5f});
  TakePoints(buffered, 100.25f, 0.25f, {{1.0f, -1.0f}, {0.75f, -0.75f}});
  draw(100.0f, 0.5f, 100.25f, 1.0f);
  draw(100.25f, 1.0f, 100.5f, 0.75f);
  buffered.SetCoordinates({0, 1, 1000, -2});
  reference.SetCoordinates({0, 1, 1000, -2});
  TakePoints(buffered, 100.7f, 0.1f, {{-0.5f, 0.5f}, {0.25f, -0.25f}});
  draw(100.5f, 0.75f, 100.7f, -0.5f);
  draw(100.7f, -0.5f, 100.8f, 0.25f);
  ASSERT_TRUE(buffered.SetWidth(500.0f));
  ASSERT_TRUE(reference.SetWidth(500.0f));
  TakePoints(buffered, 100.9f, 0.1f, {{0.9f, -0.9f}, {-0.9f, 0.9f}});
  draw(100.8f, 0.25f, 100.9f, 0.9f);
  draw(100.9f, 0.9f, 101.0f, -0.9f);
  EXPECT_EQ(Differences(buffered.Image(), reference.Image()), "");
}

// --- The rasteriser's rule --------------------------------------------------------------------

using Pixel = std::pair<int, int>;  // column, row

std::set<Pixel> PaintedPixels(const QImage& image) {
  std::set<Pixel> painted;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != kBackground.rgb()) painted.insert({x, y});
    }
  }
  return painted;
}

std::set<Pixel> Column(int column, int firstRow, int lastRow) {
  std::set<Pixel> pixels;
  for (int row = firstRow; row <= lastRow; ++row) pixels.insert({column, row});
  return pixels;
}

std::set<Pixel> Row(int row, int firstColumn, int lastColumn) {
  std::set<Pixel> pixels;
  for (int column = firstColumn; column <= lastColumn; ++column) pixels.insert({column, row});
  return pixels;
}

std::set<Pixel> Union(std::set<Pixel> a, const std::set<Pixel>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// A diagonal run of columns: column c, for c from `first` to `last`, paints rows
// firstRow + slope * (c - first) to that plus `span`.
std::set<Pixel> Staircase(int first, int last, int firstRow, int slope, int span) {
  std::set<Pixel> pixels;
  for (int c = first; c <= last; ++c) {
    const int row = firstRow + slope * (c - first);
    pixels.merge(Column(c, std::min(row, row + span), std::max(row, row + span)));
  }
  return pixels;
}

struct RuleCase {
  const char* name;
  float x1, y1, x2, y2;
  std::set<Pixel> expected;
};

constexpr float kInf = std::numeric_limits<float>::infinity();

// On a 10 x 10 area whose user coordinates are its pixels: pixel (c, r) covers [c, c + 1) x
// [r, r + 1).
const RuleCase kRuleCases[] = {
    {"horizontal", 1.5f, 2.5f, 6.5f, 2.5f, Row(2, 1, 6)},
    {"vertical", 3.5f, 1.2f, 3.5f, 7.9f, Column(3, 1, 7)},
    {"steep, split at the column edge", 2.2f, 0.5f, 3.8f, 8.5f,
     Union(Column(2, 0, 4), Column(3, 4, 8))},
    {"backwards and upwards", 6.5f, 8.5f, 4.5f, 6.5f,
     Union(Union(Column(6, 8, 8), Column(5, 7, 8)), Column(4, 6, 7))},
    {"single point", 4.25f, 4.75f, 4.25f, 4.75f, {{4, 4}}},
    // Segments through pixel corners: the y where they cross a column edge is a whole number, the
    // top of the next row down, and both columns beside the edge reach that row.
    {"diagonal between pixel centres", 0.5f, 0.5f, 7.5f, 7.5f,
     Union(Staircase(0, 6, 0, 1, 1), Column(7, 7, 7))},
    {"diagonal between pixel centres, backwards", 7.5f, 7.5f, 0.5f, 0.5f,
     Union(Staircase(0, 6, 0, 1, 1), Column(7, 7, 7))},
    {"rising diagonal across the area", 0.5f, 9.5f, 9.5f, 0.5f,
     Union(Column(0, 9, 9), Staircase(1, 9, 9, -1, -1))},
    {"steep through pixel corners", 0.75f, 0.5f, 4.25f, 7.5f,
     Union(Union(Column(0, 0, 1), Staircase(1, 3, 1, 2, 2)), Column(4, 7, 7))},
    {"diagonal clipped at both corners", -1.5f, -1.5f, 11.5f, 11.5f,
     Union(Staircase(0, 8, 0, 1, 1), Column(9, 9, 9))},
    {"end on a column edge touches the next column", 1.5f, 5.5f, 3.0f, 5.5f, Row(5, 1, 3)},
    {"across the whole area from far above to far below", 0.5f, 1e30f, 9.0f, -1e30f,
     Column(4, 0, 9)},
    {"from beyond single precision to the middle", 3e38f, 5.5f, 5.5f, 5.5f, Row(5, 5, 9)},
    {"clipped at both sides", -5.0f, 5.5f, 15.0f, 5.5f, Row(5, 0, 9)},
    {"on the right and bottom edges", 10.0f, 10.0f, 10.0f, 8.5f, Column(9, 8, 9)},
    {"wholly left", -3.0f, 1.0f, -0.5f, 9.0f, {}},
    {"wholly below", 1.0f, 12.0f, 9.0f, 10.5f, {}},
    {"past the corner", -5.0f, 3.0f, 3.0f, -5.0f, {}},
    {"infinite end", 1.0f, 1.0f, kInf, 1.0f, {}},
    {"not a number", 1.0f, std::numeric_limits<float>::quiet_NaN(), 2.0f, 1.0f, {}},
};

class RasteriserRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(RasteriserRuleTest, PaintsThePixelsTheRulePredicts) {
  const RuleCase& c = GetParam();
  const UserCoordinates pixels{0, 0, 10, 10};
  // Both drawing paths: the buffered image, and the in-order painting.
  PlotImage buffered({10, 10}, 1.0, kBackground);
  buffered.SetCoordinates(pixels);
  buffered.Line(c.x1, c.y1, c.x2, c.y2, Stroke::FirstTrace);
  EXPECT_EQ(PaintedPixels(buffered.Image()), c.expected);
  ReferenceImage reference = InOrder({10, 10}, 1.0, pixels);
  reference.Line(c.x1, c.y1, c.x2, c.y2, Stroke::FirstTrace);
  EXPECT_EQ(PaintedPixels(reference.Image()), c.expected);
}

void PrintTo(const RuleCase& c, std::ostream* out) {
  *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(Segments, RasteriserRuleTest, testing::ValuesIn(kRuleCases),
                         [](const testing::TestParamInfo<RuleCase>& test) {
                           std::string name = test.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(Rasteriser, FarAwaySegmentsCrossTheAreaWhereTheyShould) {
  // Ends near the largest double, on device coordinates: the differences between them overflow,
  // yet the segments cross the 10 x 10 area at y = 6 and at x = 6, as their midpoints do.
  const auto painted = [](double x1, double y1, double x2, double y2) {
    std::set<Pixel> pixels;
    plot::raster::RasteriseSegment(x1, y1, x2, y2, 10, 10,
                                   [&](int column, plot::raster::RowRun rows) {
                                     pixels.merge(Column(column, rows.first, rows.last));
                                   });
    return pixels;
  };
  EXPECT_EQ(painted(-1e308, 5.5, 1e308, 6.5), Row(6, 0, 9));
  EXPECT_EQ(painted(5.5, 1e308, 6.5, -1e308), Column(6, 0, 9));
}

// --- The surface operations ------------------------------------------------------------------

TEST(PlotImageTest, ImageHasTheDeviceSizeAndRatio) {
  // Odd sides, whose device pixels at 1.5 end in halves.
  PlotImage image({7, 5}, 1.5, kBackground);
  EXPECT_EQ(image.Image().size(), QSize(11, 8));
  EXPECT_EQ(image.Image().devicePixelRatio(), 1.5);
}

TEST(PlotImageTest, UserCoordinatesMapToDevicePixels) {
  // Top 2, height -4 on 20 device rows: y = 0 lies on row 10; x = 25 of width 100 on 40 device
  // columns lies in column 10. At ratio 2 the 20 x 10 inner area has 40 x 20 device pixels.
  PlotImage image({20, 10}, 2.0, kBackground);
  image.SetCoordinates({0, 2, 100, -4});
  image.Line(25.1f, 0.0f, 25.1f, 0.0f, Stroke::SecondTrace);
  EXPECT_EQ(PaintedPixels(image.Image()), (std::set<Pixel>{{10, 10}}));
}

TEST(PlotImageTest, NegativeWidthMirrorsHorizontally) {
  PlotImage image({10, 10}, 1.0, kBackground);
  image.SetCoordinates({0, 0, -10, 10});
  image.Line(-1.5f, 2.5f, -1.5f, 2.5f, Stroke::FirstTrace);
  EXPECT_EQ(PaintedPixels(image.Image()), (std::set<Pixel>{{1, 2}}));
}

TEST(PlotImageTest, ZeroWidthIsRefusedAndChangesNothing) {
  PlotImage image({10, 10}, 1.0, kBackground);
  image.SetCoordinates({0, 0, 10, 10});
  EXPECT_FALSE(image.SetWidth(0.0f));
  EXPECT_EQ(image.Coordinates().width, 10);
  image.Line(2.5f, 2.5f, 2.5f, 2.5f, Stroke::FirstTrace);
  EXPECT_EQ(PaintedPixels(image.Image()), (std::set<Pixel>{{2, 2}}));
  EXPECT_TRUE(image.SetWidth(5.0f));
  EXPECT_EQ(image.Coordinates().left, 0);
  EXPECT_EQ(image.Coordinates().height, 10);
}

TEST(PlotImageTest, ClearDiscardsBufferedDrawing) {
  PlotImage image({10, 10}, 1.0, kBackground);
  image.SetCoordinates({0, 0, 10, 10});
  image.StartTraces(4.0f, {1.5f, 2.5f});
  TakePoints(image, 4.01f, 0.001f, std::vector<kernels::PlottedPoint>(100, {8.5f, 7.5f}));
  image.Clear();
  EXPECT_TRUE(PaintedPixels(image.Image()).empty());
}

TEST(BufferedDrawing, StoreFullOfPointsGoesOnFromTheLastOne) {
  // More points in one column than the image stores at once: after compositing a full store,
  // the next segments start at its last point. Only the first segment of the second trace is
  // drawn; a store that went on from anywhere else would draw over it.
  const UserCoordinates pixels{0, 0, 10, 10};
  std::vector<TracePoint> points{{1.0f, {0.5f, 3.5f}, false, 0}, {1.1f, {9.5f, 3.5f}, false, 0}};
  for (int i = 0; i < 40000; ++i) {
    points.push_back({1.2f, {9.5f, std::numeric_limits<float>::quiet_NaN()}, false, 0});
  }
  PlotImage buffered({10, 10}, 1.0, kBackground);
  buffered.SetCoordinates(pixels);
  ReferenceImage reference = InOrder({10, 10}, 1.0, pixels);
  DrawTraces(buffered, reference, points, pixels, 1, 1 << 20);
  EXPECT_EQ(Differences(buffered.Image(), reference.Image()), "");
  EXPECT_EQ(buffered.Image().pixel(1, 3), RgbOf(Stroke::SecondTrace));
}

TEST(PlotImageTest, LaterDrawingCoversEarlier) {
  // Many segments in one column, more than the image stores at once: the last one to reach a
  // row decides, the second trace's segment of a point coming after the first's.
  PlotImage image({4, 100}, 1.0, kBackground);
  image.SetCoordinates({0, 0, 4, 100});
  image.StartTraces(1.0f, {0.5f, 20.5f});
  std::vector<kernels::PlottedPoint> ys;
  for (int i = 0; i < 20000; ++i) {
    ys.push_back(i % 2 == 0 ? kernels::PlottedPoint{99.5f, 79.5f}
                            : kernels::PlottedPoint{0.5f, 20.5f});
  }
  TakePoints(image, 1.0f, 0.00004f, ys);
  image.Line(1.5f, 40.5f, 1.5f, 40.5f, Stroke::Axis);
  const QImage& result = image.Image();
  EXPECT_EQ(result.pixel(1, 0), RgbOf(Stroke::FirstTrace));
  EXPECT_EQ(result.pixel(1, 20), RgbOf(Stroke::SecondTrace));
  EXPECT_EQ(result.pixel(1, 40), RgbOf(Stroke::Axis));
  EXPECT_EQ(result.pixel(1, 79), RgbOf(Stroke::SecondTrace));
  EXPECT_EQ(result.pixel(1, 80), RgbOf(Stroke::FirstTrace));
}

}  // namespace
