// Each form of the step that this build has and this processor runs, held bit for bit to the plain
// step of kernels/ReferenceStep.h, on the values where the forms could part: overflow of one
// component or both, infinities and NaN, subnormals, negative zeros, and whole numbers from 2^52
// on, in both views.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Dispatch.h"
#include "Orbit.h"
#include "PlottedPoint.h"
#include "Processor.h"
#include "ReferenceStep.h"

namespace {

using kernels::Carried;
using kernels::FloorBy;
using kernels::PlottedPoint;
using kernels::PlottedRange;
using kernels::PointRange;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::uint64_t Bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}

TEST(PlottedValues, FractionalPartIsXMinusItsFloor) {
  // The processor's forms bit for bit, the sign of a zero included, against the library's floor.
  std::vector<double> values;
  // Both signs of: zero, small and tiny values, the neighbourhood of 2^51 and 2^52 where the
  // rounding to whole numbers changes, and the largest values.
  for (const double v : {0.0, 1.0, 2.25, 2.75, 1e-20, 1e-300, 4.9e-324, 0x1p51 + 0.5, 0x1p52 - 0.5,
                         0x1p52, 0x1p53 + 2, 1e300, std::numeric_limits<double>::max()}) {
    values.push_back(v);
    values.push_back(-v);
  }
  std::mt19937_64 rng(11);
  std::uniform_int_distribution<std::uint64_t> anyBits;
  std::uniform_real_distribution<double> moderate(-1e6, 1e6);
  for (int i = 0; i < 100000; ++i) {
    const double any = std::bit_cast<double>(anyBits(rng));
    if (std::isfinite(any)) values.push_back(any);
    values.push_back(moderate(rng));
  }
  const auto check = [&values](auto fractionalPart) {
    for (const double x : values) {
      ASSERT_EQ(Bits(fractionalPart(x)), Bits(x - std::floor(x))) << std::hexfloat << x;
    }
    EXPECT_TRUE(std::isnan(fractionalPart(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(fractionalPart(std::numeric_limits<double>::quiet_NaN())));
  };
  {
    SCOPED_TRACE("by arithmetic");
    check(kernels::FractionalPart<kernels::FloorBy::Arithmetic>);
  }
  if (kernels::HasRoundingInstruction()) {
    SCOPED_TRACE("by the rounding instruction");
    check(kernels::FractionalPart<kernels::FloorBy::Instruction>);
  }
}

// Any iteration, as the run's loops take it, compiled for each processor.
template <bool Fractional>
struct AdvanceLoop {
  static constexpr bool kTakesFractionalParts = Fractional;
  template <FloorBy floorBy>
  [[gnu::always_inline]] static void Body(kernels::Orbit& orbit, PlottedPoint& plotted) {
    kernels::Advance<Fractional, floorBy>(orbit, plotted);
  }
};

TEST(PlottedValues, EachIterationPlotsItsPointInSinglePrecision) {
  // The run takes both components at once where it can; every point must plot as its
  // components do one by one: viewed, then in single precision, or NaN beyond it.
  const auto expected = [](double v, bool fractional) {
    const double viewed = fractional ? v - std::floor(v) : v;
    return std::abs(viewed) <= std::numeric_limits<float>::max()
               ? static_cast<float>(viewed)
               : std::numeric_limits<float>::quiet_NaN();
  };
  const auto same = [](float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
           (std::isnan(a) && std::isnan(b));
  };
  struct Case {
    const char* name;
    double x1, x2, q1, q2;
  };
  const Case cases[] = {
      {"defaults", 0.6, 0.6, 0.7, 0.3},
      {"chaotic", 0, 0, -1.9, 0},
      {"attracting cycle", 0, 0, -0.12, 0.75},
      {"escaping", 0, 0, 0.3, 0.5},
      {"overflow in the first iteration", 1e200, 0, 0, 0},
      {"tiny negative value", -1e-20, -3.5, -1, 0},
      {"beyond single precision", 3e38, 1e19, 0, 0},
      {"parameter beyond single precision", 1e10, -1e10, -2, 1e30},
  };
  // The plain C++ step, which every build has, and the accelerated one the run's loop takes, in
  // each form this processor runs, and with the rounding instruction called rather than inlined.
  using Step = void (*)(kernels::Orbit&, PlottedPoint&);
  struct View {
    std::string name;
    bool fractional;
    Step step;
    bool runs = true;
  };
  std::vector<View> views = {
      {"plain C++ step", false, kernels::reference::AdvancePlain<false>},
      {"plain C++ step, fractional", true, kernels::reference::AdvancePlain<true>},
      {"accelerated, fractional by the rounding instruction called", true,
       kernels::Advance<true, FloorBy::Instruction>, kernels::HasRoundingInstruction()}};
  for (const auto& form : kernels::Forms<AdvanceLoop<false>>()) {
    views.push_back({std::string("accelerated, ") + form.name, false, form.run, form.runs});
  }
  for (const auto& form : kernels::Forms<AdvanceLoop<true>>()) {
    views.push_back(
        {std::string("accelerated, fractional, ") + form.name, true, form.run, form.runs});
  }
  for (const Case& c : cases) {
    for (const auto& [viewName, fractional, step, runs] : views) {
      if (!runs) continue;
      SCOPED_TRACE(std::string(c.name) + ", " + viewName);
      kernels::Orbit orbit{c.x1, c.x2, c.q1, c.q2};
      double x1 = c.x1, x2 = c.x2, next1 = 0, next2 = 0;
      for (int i = 0; i < 2000; ++i) {
        PlottedPoint plotted{};
        step(orbit, plotted);
        kernels::reference::NextPoint(x1, x2, c.q1, c.q2, next1, next2);
        x1 = next1;
        x2 = next2;
        ASSERT_EQ(Bits(orbit.X1), Bits(x1)) << i;
        ASSERT_EQ(Bits(orbit.X2), Bits(x2)) << i;
        ASSERT_TRUE(same(plotted.first, expected(x1, fractional))) << i;
        ASSERT_TRUE(same(plotted.second, expected(x2, fractional))) << i;
      }
    }
  }
}

// The same plotted value: the same bits, or NaN both, whatever the NaN's bits.
bool SamePlotted(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}

// A form of the run's step as its loop takes it: one iteration or two from `point`, their
// plotted values stored from `points` on and taken into `range`.
using Steps = void (*)(Carried& point, const Carried& parameter, PlottedPoint* points,
                       PointRange& range);

// The run's step on carried values: one iteration, or two where `Pairs`.
template <bool Fractional, FloorBy floorBy, bool Pairs>
[[gnu::always_inline]] inline void CarriedSteps(Carried& point, const Carried& parameter,
                                                PlottedPoint* points, PointRange& range) {
  if constexpr (!Pairs) {
    kernels::AdvanceCarried<Fractional, floorBy>(point, parameter, points[0]);
    range.Add(points[0]);
  } else if constexpr (kernels::kAdvancesInPairs) {
    kernels::AdvanceTwo<Fractional, floorBy>(point, parameter, points, range);
  }
}

// The step as the point-by-point loop takes it, on the components as doubles.
template <bool Fractional, FloorBy floorBy>
[[gnu::always_inline]] inline void OneStepFromLast(Carried& point, const Carried& parameter,
                                                   PlottedPoint* points, PointRange& range) {
  double x1 = kernels::First(point), x2 = kernels::Second(point);
  kernels::AdvanceFromLast<Fractional, floorBy>(x1, x2, kernels::First(parameter),
                                                kernels::Second(parameter), points[0]);
  point = kernels::Carry(x1, x2);
  range.Add(points[0]);
}

// The forms as the run compiles them, for each processor (kernels/Dispatch.h): the steps on
// carried values, one at a time or in pairs, and point by point.
template <bool Fractional, bool Pairs>
struct CarriedLoop {
  static constexpr bool kTakesFractionalParts = Fractional;
  template <FloorBy floorBy>
  [[gnu::always_inline]] static void Body(Carried& point, const Carried& parameter,
                                          PlottedPoint* points, PointRange& range) {
    CarriedSteps<Fractional, floorBy, Pairs>(point, parameter, points, range);
  }
};
template <bool Fractional>
struct FromLastLoop {
  static constexpr bool kTakesFractionalParts = Fractional;
  template <FloorBy floorBy>
  [[gnu::always_inline]] static void Body(Carried& point, const Carried& parameter,
                                          PlottedPoint* points, PointRange& range) {
    OneStepFromLast<Fractional, floorBy>(point, parameter, points, range);
  }
};

// The rounding instruction called from code compiled for any processor, rather than inlined.
template <bool Fractional>
void RoundingCalled(Carried& point, const Carried& parameter, PlottedPoint* points,
                    PointRange& range) {
  CarriedSteps<Fractional, FloorBy::Instruction, false>(point, parameter, points, range);
}

struct Form {
  std::string name;
  Steps plain;       // in the plain view
  Steps fractional;  // in the fractional view
  int iterations;    // per call: 1, or 2 for the forms in pairs
  bool runs;         // on this processor
};

// Each form of a loop, in both views.
template <template <bool> class Loop>
void AddForms(std::vector<Form>& forms, const char* name, int iterations) {
  const auto plain = kernels::Forms<Loop<false>>();
  const auto fractional = kernels::Forms<Loop<true>>();
  for (std::size_t i = 0; i < plain.size(); ++i) {
    forms.push_back({std::string(name) + ", " + plain[i].name, plain[i].run, fractional[i].run,
                     iterations, plain[i].runs});
  }
}

template <bool Fractional>
using OneAtATime = CarriedLoop<Fractional, false>;
template <bool Fractional>
using InPairs = CarriedLoop<Fractional, true>;

// The forms this build has.
std::vector<Form> Forms() {
  std::vector<Form> forms = {{"carried, rounding instruction called", RoundingCalled<false>,
                              RoundingCalled<true>, 1, kernels::HasRoundingInstruction()}};
  AddForms<OneAtATime>(forms, "carried", 1);
  AddForms<FromLastLoop>(forms, "point by point", 1);
  if constexpr (kernels::kAdvancesInPairs) AddForms<InPairs>(forms, "in pairs", 2);
  return forms;
}

// Equal bounds, as values: a bound is a coordinate, where +0 and -0 are one. The forms that take
// points in pairs may keep a zero of the other sign than the plain range.
void ExpectSameRange(const PlottedRange& range, const PlottedRange& expected) {
  EXPECT_EQ(range.low.first, expected.low.first);
  EXPECT_EQ(range.low.second, expected.low.second);
  EXPECT_EQ(range.high.first, expected.high.first);
  EXPECT_EQ(range.high.second, expected.high.second);
}

TEST(ProcessorForms, EachFormStepsAsThePlainStepOnHardPoints) {
  struct Case {
    const char* name;
    double x1, x2, q1, q2;
  };
  const double largest = std::numeric_limits<double>::max();
  const Case cases[] = {
      {"first component overflows", 1e200, 0.5, 0, 0},
      {"second component overflows", 1e154, 1e154, 0.25, 0},
      {"both components overflow", 1e200, 1e200, 0, 0},
      {"a NaN component", kNaN, 0.5, -1, 0},
      {"an infinite component", kInf, 0, 0, 0},
      {"an infinite parameter", 0, 0, -kInf, 0},
      {"a NaN parameter", 0.5, 0.5, 0, kNaN},
      {"largest parameter", 0, 0, largest, -largest},
      {"subnormal point and parameter", 0x1p-1074, -0x1p-1074, 0x1p-1060, -0x1p-1073},
      {"subnormal in single precision", 0, 0, 1e-40, -1e-41},
      {"negative zeros", -0.0, 0.0, -0.0, -0.0},
      {"zeros of both signs in turn", -1, 0, -1, -0.0},
      {"whole numbers from 2^52 on", 0, 0, 0x1p52 + 1, -0x1p53},
      {"just below 2^52", 0, 0, 0x1p52 - 0.5, -(0x1p51 + 0.5)},
      {"fractional parts that round to one", 0, 0, -1e-20, -0x1p-54},
      {"beyond single precision", 0, 0, 3.5e38, -3.4028234e38},
      {"chaotic", 0, 0, -1.9, 0},
      {"escaping", 0, 0, 0.3, 0.5},
  };
  constexpr int kIterations = 200;
  for (const Form& form : Forms()) {
    if (!form.runs) continue;
    for (const Case& c : cases) {
      for (const bool fractional : {false, true}) {
        SCOPED_TRACE(form.name + ", " + c.name + (fractional ? ", fractional" : ""));
        // The forms step an orbit that has made an iteration: the point computed last is its
        // current one.
        kernels::Orbit orbit{c.x1, c.x2, c.q1, c.q2, c.x1, c.x2};
        Carried point = kernels::Carry(c.x1, c.x2);
        const Carried parameter = kernels::Carry(c.q1, c.q2);
        PointRange range;
        PlottedRange expectedRange;
        for (int i = 0; i < kIterations; i += form.iterations) {
          PlottedPoint points[2]{};
          (fractional ? form.fractional : form.plain)(point, parameter, points, range);
          for (int k = 0; k < form.iterations; ++k) {
            PlottedPoint expected{};
            if (fractional) {
              kernels::reference::AdvancePlain<true>(orbit, expected);
            } else {
              kernels::reference::AdvancePlain<false>(orbit, expected);
            }
            expectedRange.Add(expected);
            ASSERT_TRUE(SamePlotted(points[k].first, expected.first)) << i + k;
            ASSERT_TRUE(SamePlotted(points[k].second, expected.second)) << i + k;
          }
          ASSERT_EQ(Bits(kernels::First(point)), Bits(orbit.X1)) << i;
          ASSERT_EQ(Bits(kernels::Second(point)), Bits(orbit.X2)) << i;
        }
        ExpectSameRange(range.Range(), expectedRange);
      }
    }
  }
}

TEST(ProcessorForms, RangeOfStoredPointsPassesOverNaN) {
  // The range the loop takes after the fact, where it cannot take it along the way: every count,
  // odd and even, where pairs of points and a single one make it up.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::vector<PlottedPoint> points;
  };
  const Case cases[] = {
      {"none", {}},
      {"one", {{1, -2}}},
      {"NaN only in one trace", {{nan, 1}, {nan, -3}, {nan, 2}}},
      {"NaN among values", {{nan, 5}, {-1, nan}, {4, 6}, {nan, nan}, {2, -7}}},
      {"infinities", {{inf, -inf}, {0, 0}, {-inf, inf}}},
      {"extremes last", {{1, 1}, {2, 2}, {3, 3}, {-9, 9}}},
      {"extremes in the single one", {{1, 1}, {2, 2}, {-9, 9}}},
      {"subnormals", {{1e-45f, -1e-45f}, {-1e-40f, 1e-40f}}},
      {"zeros of both signs", {{1, -1}, {-0.0f, 0.0f}, {0.0f, -0.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlottedRange expected;
    for (const PlottedPoint& p : c.points) expected.Add(p);
    PointRange range;
    range.AddAll(c.points.data(), static_cast<std::int64_t>(c.points.size()));
    ExpectSameRange(range.Range(), expected);
  }
}

TEST(ProcessorForms, LargerAndSmallerAsTheComparisons) {
  // The drawing relies on the second operand coming back where the first is NaN or the two are
  // equal, as a > b ? a : b gives: the sign of a zero included.
  struct Case {
    double a, b;
  };
  const Case cases[] = {{1, 2},        {2, 1},        {-0.0, 0.0},
                        {0.0, -0.0},   {kNaN, 1},     {1, kNaN},
                        {kInf, -kInf}, {-kInf, kInf}, {0x1p-1074, -0x1p-1074},
                        {kNaN, kNaN}};
  const auto same = [](double a, double b) { return Bits(a) == Bits(b) || (a != a && b != b); };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
    EXPECT_TRUE(same(kernels::Larger(c.a, c.b), c.a > c.b ? c.a : c.b));
    EXPECT_TRUE(same(kernels::Smaller(c.a, c.b), c.a < c.b ? c.a : c.b));
    const float a = static_cast<float>(c.a), b = static_cast<float>(c.b);
    EXPECT_TRUE(same(kernels::Larger(a, b), a > b ? a : b));
    EXPECT_TRUE(same(kernels::Smaller(a, b), a < b ? a : b));
  }
}

}  // namespace
