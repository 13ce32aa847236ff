#pragma once

// What is specific to a processor, in one place. The orbit's step, its views and the drawing are
// written in plain C++ (Orbit.h, ViewX.h, plot/PlotRaster.h); that is what every build has.
// Beside it, where the processor has them, stand accelerators that give the very same bits
// faster: the SSE2 forms below. The build files decide which is compiled in
// (kernels/CMakeLists.txt defines KERNELS_SSE2), Dispatch.h compiles a loop of them for each kind
// of processor, and the tests hold each form the build has to the plain step of ReferenceStep.h.

#include <cmath>
#include <cstdint>
#include <limits>

#include "PlottedPoint.h"

#if KERNELS_SSE2
#include <immintrin.h>
// A function whose loop takes the fractional parts by the rounding instruction of SSE4.1: it is
// compiled for that processor feature, as the functions it inlines with that instruction are,
// and only ever run where HasRoundingInstruction(). The rest of the program is built for
// processors without it.
#define KERNELS_ROUNDING_TARGET [[gnu::target("sse4.1")]]
// A function whose loop is compiled in the processor's newer encoding of the same SSE
// instructions (VEX, which comes with AVX), only ever run where HasVexEncoding(); it has the
// rounding instruction of SSE4.1 as well. The arithmetic is the same, operation for operation,
// and rounds the same; an instruction of that encoding writes the whole vector register, so it
// escapes the wait that ZeroUpperHalves explains, even where clearing does not end it.
#define KERNELS_VEX_TARGET [[gnu::target("avx")]]
#else
#define KERNELS_ROUNDING_TARGET
#define KERNELS_VEX_TARGET
#endif

namespace kernels {

// How the fractional parts are found in the run's loop: by arithmetic, which every processor
// runs, or by the rounding instruction of SSE4.1, which is faster, where the processor has it,
// in the older encoding or in the VEX one (KERNELS_VEX_TARGET). All give x - floor(x) exactly.
enum class FloorBy { Arithmetic, Instruction, VexInstruction };

#if KERNELS_SSE2

// The rounding instruction itself, in the encoding `floorBy` names, rounding toward minus
// infinity as _mm_floor_pd does. Written as the instruction, it goes inline into any loop: the
// intrinsic's function, compiled for SSE4.1 alone, is not always inlined into the loops compiled
// for other targets, where a call per step costs more than the step.
template <FloorBy floorBy>
[[gnu::always_inline]] inline __m128d FloorByInstruction(__m128d x) {
  __m128d floor;
  if constexpr (floorBy == FloorBy::VexInstruction) {
    asm("vroundpd $1, %1, %0" : "=x"(floor) : "x"(x));
  } else {
    asm("roundpd $1, %1, %0" : "=x"(floor) : "x"(x));
  }
  return floor;
}

// x - floor(x) in double precision for both lanes of `x`, whose magnitudes are `magnitude`,
// without a library call or a branch on the values. Below 2^52, adding and taking away 2^52 with
// the value's sign rounds it to a whole number exactly; where that rounded up, the floor is one
// less. From 2^52 on every double is a whole number, whose fractional part is 0, so such lanes
// are worked on as 0. Adding x - x at the end turns the result into NaN for an infinite or NaN x,
// and -0 (the part of -0) into 0, as x - floor(x) gives.
template <FloorBy floorBy>
[[gnu::always_inline]] inline __m128d FractionalParts(__m128d x, __m128d magnitude) {
  if constexpr (floorBy != FloorBy::Arithmetic) {
    return _mm_sub_pd(x, FloorByInstruction<floorBy>(x));
  }
  const __m128d wholeFrom = _mm_set1_pd(0x1p52);
  const __m128d inRange = _mm_and_pd(x, _mm_cmplt_pd(magnitude, wholeFrom));
  const __m128d shift = _mm_or_pd(_mm_and_pd(inRange, _mm_set1_pd(-0.0)), wholeFrom);
  const __m128d rounded = _mm_sub_pd(_mm_add_pd(inRange, shift), shift);
  const __m128d roundedUp = _mm_and_pd(_mm_cmpgt_pd(rounded, inRange), _mm_set1_pd(1.0));
  const __m128d part = _mm_sub_pd(inRange, _mm_sub_pd(rounded, roundedUp));
  return _mm_add_pd(part, _mm_sub_pd(x, x));
}

inline bool HasRoundingInstruction() {
  return __builtin_cpu_supports("sse4.1");
}

inline bool HasVexEncoding() {
  return __builtin_cpu_supports("avx");
}

template <FloorBy floorBy>
[[gnu::always_inline]] inline double FractionalPart(double x) {
  const __m128d value = _mm_set_sd(x);
  return _mm_cvtsd_f64(FractionalParts<floorBy>(value, _mm_andnot_pd(_mm_set_sd(-0.0), value)));
}

inline constexpr bool kHasPlotPoint = true;

// Which of the two lanes of `both` are finite: bit 0 for the low one, bit 1 for the high one.
[[gnu::always_inline]] inline int FiniteLanes(__m128d both) {
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), both);
  return _mm_movemask_pd(_mm_cmple_pd(magnitude, _mm_set1_pd(std::numeric_limits<double>::max())));
}

// Which of two values are finite: bit 0 for the first, bit 1 for the second.
[[gnu::always_inline]] inline int FiniteOnes(double first, double second) {
  return FiniteLanes(_mm_unpacklo_pd(_mm_set_sd(first), _mm_set_sd(second)));
}

// The plotted values of a point of finite components, the first in the low lane of `both`, the
// second in the high one, both viewed and converted together, without a branch: in the plain
// view a value beyond single precision becomes NaN by a mask.
template <bool Fractional, FloorBy floorBy>
[[gnu::always_inline]] inline __m128 ViewLanes(__m128d both) {
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), both);
  __m128d viewed = both;
  if constexpr (Fractional) {
    viewed = FractionalParts<floorBy>(both, magnitude);
  } else {
    // All ones, the mask, is a NaN, and converts to one.
    viewed = _mm_or_pd(
        both, _mm_cmpgt_pd(magnitude, _mm_set1_pd(double{std::numeric_limits<float>::max()})));
  }
  return _mm_cvtpd_ps(viewed);
}

// The same, stored at `plotted`.
template <bool Fractional, FloorBy floorBy>
[[gnu::always_inline]] inline __m128 PlotLanes(__m128d both, PlottedPoint& plotted) {
  const __m128 converted = ViewLanes<Fractional, floorBy>(both);
  _mm_storel_pi(reinterpret_cast<__m64*>(&plotted), converted);
  return converted;
}

template <bool Fractional, FloorBy floorBy>
[[gnu::always_inline]] inline void PlotPoint(double first, double second, PlottedPoint& plotted) {
  PlotLanes<Fractional, floorBy>(_mm_unpacklo_pd(_mm_set_sd(first), _mm_set_sd(second)), plotted);
}

// The orbit's point or parameter as the run's loop carries it from one iteration to the next:
// each component in the low lane of a vector register of its own, where the arithmetic takes it;
// the high lanes hold whatever is left there. A component held as a double is copied from the
// register its new value is computed in to the one the next iteration reads by an instruction
// that merges into the low lane and waits for its operand, on the orbit's chain; a whole register
// is copied when the processor renames it, at no cost.
struct Carried {
  __m128d first;
  __m128d second;
};

inline constexpr bool kCarriesInVectors = true;

[[gnu::always_inline]] inline Carried Carry(double first, double second) {
  return {_mm_set_sd(first), _mm_set_sd(second)};
}
[[gnu::always_inline]] inline double First(const Carried& c) {
  return _mm_cvtsd_f64(c.first);
}
[[gnu::always_inline]] inline double Second(const Carried& c) {
  return _mm_cvtsd_f64(c.second);
}

[[gnu::always_inline]] inline void KeepInRegister(__m128d& value) {
  asm volatile("" : "+x"(value));
}

// One iteration from the point computed last (AdvanceFromLast, Orbit.h), on carried values: each
// operation is the scalar one of the plain step, in its order. Returns the plotted values in the
// two low lanes.
template <bool Fractional, FloorBy floorBy>
[[gnu::always_inline]] inline __m128 AdvanceInVectors(Carried& point, const Carried& parameter,
                                                      PlottedPoint& plotted) {
  const __m128d x1 = point.first;
  const __m128d x2 = point.second;
  const __m128d first =
      _mm_add_sd(_mm_sub_sd(_mm_mul_sd(x1, x1), _mm_mul_sd(x2, x2)), parameter.first);
  const __m128d second =
      _mm_add_sd(_mm_mul_sd(_mm_mul_sd(_mm_set_sd(2), x1), x2), parameter.second);
  const __m128d both = _mm_unpacklo_pd(first, second);
  switch (FiniteLanes(both)) {
    case 3:
      [[likely]] point = {first, second};
      return PlotLanes<Fractional, floorBy>(both, plotted);
    case 1:
      point.first = first;
      KeepInRegister(point.second);
      break;
    case 2:
      KeepInRegister(point.first);
      point.second = second;
      break;
    default:
      KeepInRegister(point.first);
      KeepInRegister(point.second);
      break;
  }
  return PlotLanes<Fractional, floorBy>(_mm_unpacklo_pd(point.first, point.second), plotted);
}

// Whether a block's range is best taken along the way, point by point in the loop: not on
// 32-bit x86, whose eight vector registers cannot hold the range beside the step's values, so
// that it would go through memory every step; there it is taken in a pass after the loop.
inline constexpr bool kRangeInLoop = sizeof(void*) == 8;

// The range of the points of a block, taken in two instructions per point beside the orbit's
// chain, or per two points where the loop hands them over in pairs (AdvanceTwo). A point's two
// values are in the low lanes, a pair's in all four; a minimum or maximum instruction gives its
// second operand when the first is NaN, so NaN values are passed over.
class PointRange {
 public:
  [[gnu::always_inline]] void Add(const PlottedPoint& p) {
    const __m128 point = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p)));
    low_ = _mm_min_ps(point, low_);
    high_ = _mm_max_ps(point, high_);
  }
  // Two points, the first in the low lanes of `two`, the second in the high ones.
  [[gnu::always_inline]] void AddTwo(__m128 two) {
    pairLow_ = _mm_min_ps(two, pairLow_);
    pairHigh_ = _mm_max_ps(two, pairHigh_);
  }
  // The points of `count` of them at `points`, two at a time, in the four lanes.
  void AddAll(const PlottedPoint* points, std::int64_t count) {
    for (const PlottedPoint *p = points, *const end = points + (count & ~1); p != end; p += 2) {
      AddTwo(_mm_loadu_ps(&p->first));
    }
    if (count % 2 != 0) Add(points[count - 1]);
  }
  PlottedRange Range() const {
    const __m128 low = _mm_min_ps(_mm_min_ps(_mm_movehl_ps(pairLow_, pairLow_), pairLow_), low_);
    const __m128 high =
        _mm_max_ps(_mm_max_ps(_mm_movehl_ps(pairHigh_, pairHigh_), pairHigh_), high_);
    return {{_mm_cvtss_f32(low), _mm_cvtss_f32(_mm_shuffle_ps(low, low, 1))},
            {_mm_cvtss_f32(high), _mm_cvtss_f32(_mm_shuffle_ps(high, high, 1))}};
  }

 private:
  __m128 low_ = _mm_set1_ps(std::numeric_limits<float>::infinity());
  __m128 high_ = _mm_set1_ps(-std::numeric_limits<float>::infinity());
  __m128 pairLow_ = low_;
  __m128 pairHigh_ = high_;
};

// Whether the loop takes iterations two at a time where it takes the range along the way, so
// that the range costs two instructions per two points and one to pair them.
inline constexpr bool kAdvancesInPairs = kRangeInLoop;

// Two iterations, their plotted values stored at two[0] and two[1] and taken into `range`.
template <bool Fractional, FloorBy floorBy>
[[gnu::always_inline]] inline void AdvanceTwo(Carried& point, const Carried& parameter,
                                              PlottedPoint* two, PointRange& range) {
  const __m128 first = AdvanceInVectors<Fractional, floorBy>(point, parameter, two[0]);
  const __m128 second = AdvanceInVectors<Fractional, floorBy>(point, parameter, two[1]);
  range.AddTwo(_mm_movelh_ps(first, second));
}

// The processor's scalar maximum and minimum instructions, which compilers do not always choose
// for a > b ? a : b and a < b ? a : b themselves.
[[gnu::always_inline]] inline double Larger(double a, double b) {
  return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(a), _mm_set_sd(b)));
}
[[gnu::always_inline]] inline double Smaller(double a, double b) {
  return _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(a), _mm_set_sd(b)));
}
[[gnu::always_inline]] inline float Larger(float a, float b) {
  return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(a), _mm_set_ss(b)));
}
[[gnu::always_inline]] inline float Smaller(float a, float b) {
  return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(a), _mm_set_ss(b)));
}

// Makes the upper halves of the processor's vector registers clean. Code elsewhere in the
// process, such as the toolkit's routine that fills an image, uses the wider vector registers and
// may leave their upper halves in use. While they are, some processors make every instruction of
// the older SSE encoding, which writes the low part of its register alone, wait for the previous
// contents of its destination register, which chains the iterations together. Called before
// every stretch of iterations, as cheap as an instruction. In a 32-bit process some processors
// wait all the same; where the processor has the VEX encoding, the loop is built in it
// (KERNELS_VEX_TARGET) and needs no such care.
[[gnu::target("avx")]] inline void ZeroUpperHalves() {
  _mm256_zeroupper();
}

[[gnu::always_inline]] inline void CleanVectorState() {
  if (__builtin_cpu_supports("avx")) ZeroUpperHalves();
}

// Keeps a value in a vector register, as an instruction would that the compiler knows nothing of.
// No intrinsic says that: an empty assembly statement whose operand is the register is the
// compiler's own way to hide a value from its optimiser.
[[gnu::always_inline]] inline void KeepInRegister(double& value) {
  asm volatile("" : "+x"(value));
}

#else  // the plain C++ forms

inline bool HasRoundingInstruction() {
  return false;
}

inline bool HasVexEncoding() {
  return false;
}

template <FloorBy>
[[gnu::always_inline]] inline double FractionalPart(double x) {
  return x - std::floor(x);
}

[[gnu::always_inline]] inline int FiniteOnes(double first, double second) {
  return (std::isfinite(first) ? 1 : 0) | (std::isfinite(second) ? 2 : 0);
}

// No vector form: the plain C++ Plot of Orbit.h is used instead.
inline constexpr bool kHasPlotPoint = false;
template <bool Fractional, FloorBy>
void PlotPoint(double first, double second, PlottedPoint& plotted);

// The components carried as doubles, advanced by the plain C++ step (AdvanceCarried, Orbit.h).
struct Carried {
  double first;
  double second;
};

inline constexpr bool kCarriesInVectors = false;

[[gnu::always_inline]] inline Carried Carry(double first, double second) {
  return {first, second};
}
[[gnu::always_inline]] inline double First(const Carried& c) {
  return c.first;
}
[[gnu::always_inline]] inline double Second(const Carried& c) {
  return c.second;
}

template <bool Fractional, FloorBy>
void AdvanceInVectors(Carried& point, const Carried& parameter, PlottedPoint& plotted);

inline constexpr bool kRangeInLoop = true;

class PointRange {
 public:
  [[gnu::always_inline]] void Add(const PlottedPoint& p) { range_.Add(p); }
  void AddAll(const PlottedPoint* points, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) range_.Add(points[i]);
  }
  PlottedRange Range() const { return range_; }

 private:
  PlottedRange range_;
};

// No pairs: the loop takes one iteration at a time.
inline constexpr bool kAdvancesInPairs = false;
template <bool Fractional, FloorBy>
void AdvanceTwo(Carried& point, const Carried& parameter, PlottedPoint* two, PointRange& range);

template <class T>
[[gnu::always_inline]] inline T Larger(T a, T b) {
  return a > b ? a : b;
}
template <class T>
[[gnu::always_inline]] inline T Smaller(T a, T b) {
  return a < b ? a : b;
}

[[gnu::always_inline]] inline void CleanVectorState() {}

// As above, in a register of Arm's vector unit, where the compiler takes GCC's assembly
// statements.
[[gnu::always_inline]] inline void KeepInRegister([[maybe_unused]] double& value) {
#if defined(__GNUC__) && defined(__aarch64__)
  asm volatile("" : "+w"(value));
#endif
}

#endif

}  // namespace kernels
