#include "StrToVal.h"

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

// Significant digits handed to the conversion. Telling which way a decimal number rounds to a
// double takes at most 767 of them once a dropped non-zero digit is remembered, so the value read
// from the kept ones, with a 1 appended for any non-zero digit left out, rounds like the whole.
constexpr std::size_t kKeptDigits = 800;

// Numbers of these decimal magnitudes lie wholly beyond the double range, or wholly below half
// the smallest subnormal number (about 2.5e-324), whatever their digits.
constexpr std::int64_t kOverflowMagnitude = 310;
constexpr std::int64_t kUnderflowMagnitude = -324;

// The text with every digit from 1 to 9, in ASCII and in the locale's own digits, replaced by
// that zero. Which digit stands where does not decide whether a text is a number in the locale's
// format, so a number stays one, now worth 0 with the sign it had, and anything else stays none.
QString WithDigitsZeroed(QStringView s, const QLocale& locale) {
  const QList<uint> zero = locale.zeroDigit().toUcs4();
  const uint localZero = zero.isEmpty() ? U'0' : zero.front();
  QList<uint> text = s.toUcs4();
  for (uint& c : text) {
    if (c > U'0' && c <= U'9') {
      c = U'0';
    } else if (c > localZero && c <= localZero + 9) {
      c = localZero;
    }
  }
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(text.constData()), text.size());
}

// The exponent that an «e» or «E» at `i` begins, with its sign and clamped; 0 where none stands
// there. An «e» with no digits after it is an exponent of 0.
std::int64_t ExponentAt(QStringView s, qsizetype i) {
  const qsizetype n = s.size();
  if (i >= n || (s[i] != u'e' && s[i] != u'E')) return 0;
  ++i;
  bool negative = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) {
    negative = s[i] == u'-';
    ++i;
  }
  std::int64_t exponent = 0;
  for (; i < n && IsDigit(s[i]); ++i) {
    if (exponent < kExponentClamp) exponent = exponent * 10 + (s[i].unicode() - u'0');
  }
  return negative ? -exponent : exponent;
}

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

  // The decimal magnitude of the number, counted alongside the scan: the value lies between
  // 10^(magnitude-1) and 10^magnitude, and equals 0.<digits> times 10^magnitude.
  std::int64_t magnitude = 0;
  bool anyDigit = false;
  std::string digits;
  bool droppedNonZero = false;
  const auto keep = [&](QChar c) {
    if (digits.size() < kKeptDigits) {
      digits += static_cast<char>(c.unicode());
    } else {
      droppedNonZero = droppedNonZero || c != u'0';
    }
  };
  for (; i < n && IsDigit(s[i]); ++i) {
    anyDigit = true;
    if (digits.empty() && s[i] == u'0') continue;
    keep(s[i]);
    ++magnitude;
  }
  if (i < n && s[i] == u'.') {
    ++i;
    for (; i < n && IsDigit(s[i]); ++i) {
      anyDigit = true;
      if (digits.empty() && s[i] == u'0') {
        --magnitude;
        continue;
      }
      keep(s[i]);
    }
  }
  if (!anyDigit) return 0.0;
  magnitude += ExponentAt(s, i);
  const double zero = negative ? -0.0 : 0.0;
  if (digits.empty() || magnitude <= kUnderflowMagnitude) return zero;
  if (magnitude >= kOverflowMagnitude) return std::nullopt;

  // What is left is a short text in the C locale's format, whose conversion Qt rounds correctly
  // and which fails only by leaving the double range: to an infinity above, to 0 below.
  if (droppedNonZero) digits += '1';
  const QString text = QStringLiteral("0.%1e%2").arg(QLatin1StringView(digits)).arg(magnitude);
  bool ok = false;
  const double value = QLocale::c().toDouble(text, &ok);
  if (!ok && std::isinf(value)) return std::nullopt;
  if (!ok) return zero;
  return negative ? -value : value;
}

std::optional<double> StrToVal(QStringView s, const QLocale& locale) {
  bool ok = false;
  const double value = locale.toDouble(s, &ok);
  if (ok && std::isfinite(value)) return value;
  // The locale's conversion also fails on a number in its format that lies beyond the double
  // range: too large, it answers with an infinity; too small, with 0, as for a text that is no
  // number at all. Such a number is not handed to the leading-number parse, which would read
  // only its digits before the decimal comma.
  if (!ok && std::isinf(value)) return std::nullopt;
  if (!ok) {
    const double zero = locale.toDouble(WithDigitsZeroed(s, locale), &ok);
    if (ok) return zero;
  }
  return LeadingNumber(s);
}

}  // namespace calc
