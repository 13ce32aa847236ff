#pragma once

#include <QLocale>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

// What the fuzz targets share: their failure report, the locales they read texts in, the
// decoding of input bytes into a text, and the checks of the entry conversion.
namespace fuzz {

[[noreturn]] void Fail(const char* what, const QString& text = {});

inline void Check(bool condition, const char* what, const QString& text = {}) {
  if (!condition) Fail(what, text);
}

// C, Russian, English and German.
const std::array<QLocale, 4>& Locales();

// The bytes as UTF-8 (encodings 0 and 3), Latin-1 (1) or UTF-16LE code units (2).
QString Decode(const std::uint8_t* data, std::size_t size, int encoding);

// What must hold for any text:
//   - StrToVal returns a finite number or no value, in every locale;
//   - the leading-number parse agrees with strtod on the number the text begins with;
//   - a number the locale writes reads back as that number, and written with an exponent far
//     beyond the double range it cannot be read, or far below it reads as 0 with its sign.
void CheckConversion(const QString& text);

}  // namespace fuzz
