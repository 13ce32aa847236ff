#pragma once

#include <cstdint>

namespace calc {

// A drawing colour as red, green and blue, 0 to 255 each.
struct Colour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  friend constexpr bool operator==(Colour, Colour) = default;
};

inline constexpr Colour kAxisColour{170, 170, 170};
inline constexpr Colour kFirstTraceColour{0, 0, 0};
inline constexpr Colour kSecondTraceColour{0, 0, 127};

}  // namespace calc
