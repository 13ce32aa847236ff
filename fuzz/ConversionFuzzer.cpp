// Feeds arbitrary texts to the entry conversion alone: StrToVal in every locale and the
// leading-number parse, with the checks of ConversionChecks.h. No window, no image, so that it
// tries tens of thousands of texts a second.
//
// Input layout: the first byte's low two bits say how the rest is decoded into the text: UTF-8,
// Latin-1, UTF-16LE code units, UTF-8.

#include <cstddef>
#include <cstdint>

#include "ConversionChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::CheckConversion(fuzz::Decode(data + 1, size - 1, data[0] & 3));
  return 0;
}
