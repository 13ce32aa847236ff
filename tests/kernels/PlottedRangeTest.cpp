#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "PlottedPoint.h"

namespace {

using kernels::PlottedPoint;
using kernels::PlottedRange;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

PlottedRange RangeOf(const std::vector<PlottedPoint>& points) {
  PlottedRange range;
  for (const PlottedPoint& p : points) range.Add(p);
  return range;
}

// Taking in the range of some points is taking in those points, also when it holds none: a range
// empty in a trace must not widen that trace to everything.
TEST(PlottedRange, TakingInARangeTakesInItsPoints) {
  struct Case {
    const char* name;
    std::vector<PlottedPoint> points;
    std::vector<PlottedPoint> more;
  };
  const Case cases[] = {
      {"both empty", {}, {}},
      {"an empty range into one with points", {{1, -2}, {3, 4}}, {}},
      {"a range of values beyond single precision", {{1, -2}}, {{kNaN, kNaN}}},
      {"a range with points into an empty one", {}, {{1, -2}, {3, 4}}},
      {"one trace empty in the range taken in", {{1, -2}}, {{kNaN, 5}, {kNaN, 7}}},
      {"overlapping", {{1, -2}, {3, 4}}, {{2, -5}, {6, 0}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    PlottedRange merged = RangeOf(test.points);
    merged.Add(RangeOf(test.more));
    std::vector<PlottedPoint> all = test.points;
    all.insert(all.end(), test.more.begin(), test.more.end());
    const PlottedRange expected = RangeOf(all);
    EXPECT_EQ(merged.low.first, expected.low.first);
    EXPECT_EQ(merged.low.second, expected.low.second);
    EXPECT_EQ(merged.high.first, expected.high.first);
    EXPECT_EQ(merged.high.second, expected.high.second);
  }
}

}  // namespace
