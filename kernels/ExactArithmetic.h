#pragma once

// Every value the program computes is exact to the last bit of IEEE double arithmetic: each
// operation rounded once to double precision, in the order the code writes it. That depends on
// how the compiler is told to translate the arithmetic, and the build files say so for each
// compiler and processor (kernels/CMakeLists.txt). This header refuses a build whose settings
// would make the results differ wherever the compiler lets that be seen; fused multiply-adds under
// GCC and Clang cannot be seen, and the tests of the orbit's values catch them.

#include <cfloat>
#include <limits>

static_assert(std::numeric_limits<double>::is_iec559, "double must be the IEEE 754 double format");

#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error \
    "Double arithmetic is evaluated in a wider format (FLT_EVAL_METHOD != 0), as the x87 unit of 32-bit x86 does, which rounds differently. Build with SSE2 arithmetic: -msse2 -mfpmath=sse (GCC, Clang) or /arch:SSE2 (MSVC)."
#endif

#if defined(__FAST_MATH__) || defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__ || \
    defined(__ASSOCIATIVE_MATH__) || defined(__RECIPROCAL_MATH__) || defined(__NO_SIGNED_ZEROS__)
#error \
    "Fast-math options change the results of double arithmetic. Build without -ffast-math (and without -ffinite-math-only, -fassociative-math, -freciprocal-math, -fno-signed-zeros); build with -ffp-contract=off."
#endif

#if defined(_MSC_VER)
#if defined(_M_FP_FAST) || defined(_M_FP_CONTRACT)
#error "/fp:fast and /fp:contract change the results of double arithmetic. Build with /fp:precise."
#endif
#if defined(_M_IX86) && (!defined(_M_IX86_FP) || _M_IX86_FP < 2)
#error \
    "Double arithmetic on the x87 unit rounds differently. Build with /arch:SSE2 and /fp:precise."
#endif
#endif
