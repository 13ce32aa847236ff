#include "calc/StrToVal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace calc {

namespace {

constexpr bool IsDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// Exponents are clamped far beyond the double range and beyond any text's length, so that a
// long run of exponent digits cannot overflow the counter while the number's magnitude, digits
// counted and exponent added, is still decided rightly.
constexpr std::int64_t kExponentClamp = std::int64_t{1} << 59;

}  // namespace

std::optional<double> LeadingNumber(QStringView s) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n && (s[i] == u' ' || s[i] == u'\t')) ++i;
  bool negative = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) {
    negative = s[i] == u'-';
    ++i;
  }
  const qsizetype begin = i;

  // The decimal magnitude of the number, counted alongside the scan: the value lies between
  // 10^(magnitude-1) and 10^magnitude. It tells an overflow from an underflow below.
  std::int64_t magnitude = 0;
  bool seenNonZero = false;
  bool anyDigit = false;
  for (; i < n && IsDigit(s[i]); ++i) {
    anyDigit = true;
    seenNonZero = seenNonZero || s[i] != u'0';
    if (seenNonZero) ++magnitude;
  }
  if (i < n && s[i] == u'.') {
    ++i;
    for (; i < n && IsDigit(s[i]); ++i) {
      anyDigit = true;
      if (!seenNonZero && s[i] == u'0') --magnitude;
      seenNonZero = seenNonZero || s[i] != u'0';
    }
  }
  if (!anyDigit) return 0.0;
  qsizetype end = i;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    qsizetype j = i + 1;
    bool negativeExponent = false;
    if (j < n && (s[j] == u'+' || s[j] == u'-')) {
      negativeExponent = s[j] == u'-';
      ++j;
    }
    std::int64_t exponent = 0;
    const qsizetype exponentDigits = j;
    for (; j < n && IsDigit(s[j]); ++j) {
      if (exponent < kExponentClamp) exponent = exponent * 10 + (s[j].unicode() - u'0');
    }
    if (j > exponentDigits) {
      end = j;
      magnitude += negativeExponent ? -exponent : exponent;
    }
  }
  if (!seenNonZero) return negative ? -0.0 : 0.0;

  // The extent holds only ASCII characters, so a plain narrowing copy is exact.
  std::string ascii(static_cast<std::size_t>(end - begin), '\0');
  for (qsizetype k = begin; k < end; ++k) ascii[k - begin] = static_cast<char>(s[k].unicode());
  double value = 0;
  const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (ec == std::errc::result_out_of_range) {
    if (magnitude > 0) return std::nullopt;  // beyond the double range
    value = 0;                               // below the smallest subnormal number
  } else if (ec != std::errc{}) {
    return 0.0;
  }
  return negative ? -value : value;
}

std::optional<double> StrToVal(QStringView s, const QLocale& locale) {
  bool ok = false;
  const double value = locale.toDouble(s, &ok);
  if (ok && std::isfinite(value)) return value;
  return LeadingNumber(s);
}

}  // namespace calc
