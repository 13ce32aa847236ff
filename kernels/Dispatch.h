#pragma once

// A loop of the step compiled once for each kind of processor that runs it faster, and the form
// this processor runs chosen at run time: for any processor the build targets; for one with the
// rounding instruction of SSE4.1 (KERNELS_ROUNDING_TARGET), which finds fractional parts in one
// instruction; and in the VEX encoding that comes with AVX (KERNELS_VEX_TARGET). The step's forms
// are inlined into each, so each is compiled for its processor as a whole.
//
// A loop is a class with
//   static constexpr bool kTakesFractionalParts;       whether it finds fractional parts
//   template <FloorBy floorBy>
//   [[gnu::always_inline]] static R Body(Args... args);  the loop, finding them as floorBy says
// Compiled<Loop>::Plain, ::Rounding and ::Vex are its forms, each a function R(Args...);
// Choose<Loop>() gives the one for this processor, Forms<Loop>() all of them for the tests.

#include <array>

#include "Processor.h"

namespace kernels {

template <class Loop, class Signature = decltype(Loop::template Body<FloorBy::Arithmetic>)>
struct Compiled;

template <class Loop, class R, class... Args>
struct Compiled<Loop, R(Args...)> {
  using Pointer = R (*)(Args...);

  // Out of line, so that each loop has the registers to itself.
  [[gnu::noinline]] static R Plain(Args... args) {
    return Loop::template Body<FloorBy::Arithmetic>(static_cast<Args&&>(args)...);
  }
  [[gnu::noinline]] KERNELS_ROUNDING_TARGET static R Rounding(Args... args) {
    return Loop::template Body<FloorBy::Instruction>(static_cast<Args&&>(args)...);
  }
  [[gnu::noinline]] KERNELS_VEX_TARGET static R Vex(Args... args) {
    return Loop::template Body<FloorBy::VexInstruction>(static_cast<Args&&>(args)...);
  }
};

// The form of `Loop` for this processor: the VEX encoding where it has it, the rounding
// instruction where the loop finds fractional parts and the processor has that, else the plain
// form.
template <class Loop>
typename Compiled<Loop>::Pointer Choose() {
  if (HasVexEncoding()) return &Compiled<Loop>::Vex;
  if (Loop::kTakesFractionalParts && HasRoundingInstruction()) return &Compiled<Loop>::Rounding;
  return &Compiled<Loop>::Plain;
}

// One form of a loop, and whether this processor runs it.
template <class Loop>
struct Form {
  const char* name;
  typename Compiled<Loop>::Pointer run;
  bool runs;
};

// Every form of `Loop`, those this processor cannot run included.
template <class Loop>
std::array<Form<Loop>, 3> Forms() {
  return {{{"plain", &Compiled<Loop>::Plain, true},
           {"rounding instruction", &Compiled<Loop>::Rounding, HasRoundingInstruction()},
           {"VEX encoding", &Compiled<Loop>::Vex, HasVexEncoding()}}};
}

}  // namespace kernels
