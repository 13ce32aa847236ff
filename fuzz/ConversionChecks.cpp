#include "ConversionChecks.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "StrToVal.h"

namespace fuzz {

void Fail(const char* what, const QString& text) {
  std::fprintf(stderr, "invariant broken: %s [%s]\n", what, qPrintable(text));
  std::abort();
}

const std::array<QLocale, 4>& Locales() {
  static const std::array<QLocale, 4> locales{
      QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia),
      QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)};
  return locales;
}

QString Decode(const std::uint8_t* data, std::size_t size, int encoding) {
  const auto* chars = reinterpret_cast<const char*>(data);
  const auto length = static_cast<qsizetype>(size);
  switch (encoding) {
    case 1:
      return QString::fromLatin1(chars, length);
    case 2: {
      QString text(length / 2, Qt::Uninitialized);
      for (qsizetype i = 0; i < text.size(); ++i) {
        text[i] = QChar(static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
      }
      return text;
    }
    default:
      return QString::fromUtf8(chars, length);
  }
}

namespace {

// The number a text begins with, read independently by the C library: the extent the parse
// accepts (blanks, a sign, digits with one decimal point, an exponent with at least one digit)
// is cut out and handed to strtod. No value when it overflows.
std::optional<double> ReferenceLeadingNumber(const QString& s) {
  const auto digit = [&s](qsizetype i) { return i < s.size() && s[i] >= u'0' && s[i] <= u'9'; };
  qsizetype i = 0;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
  const qsizetype begin = i;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
  bool anyDigit = false;
  for (; digit(i); ++i) anyDigit = true;
  if (i < s.size() && s[i] == u'.') {
    for (++i; digit(i); ++i) anyDigit = true;
  }
  if (!anyDigit) return 0.0;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    qsizetype j = i + 1;
    if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) ++j;
    if (digit(j)) {
      for (i = j; digit(i); ++i) {
      }
    }
  }
  const std::string extent = s.mid(begin, i - begin).toStdString();
  errno = 0;
  const double value = std::strtod(extent.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

bool SameValue(double a, double b) {
  return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

void CheckConversion(const QString& text) {
  const std::optional<double> leading = calc::LeadingNumber(text);
  if (leading) Check(std::isfinite(*leading), "leading number not finite", text);
  const std::optional<double> reference = ReferenceLeadingNumber(text);
  Check(leading.has_value() == reference.has_value(), "leading number overflow disagrees", text);
  if (leading) Check(SameValue(*leading, *reference), "leading number differs from strtod", text);

  for (const QLocale& locale : Locales()) {
    const std::optional<double> value = calc::StrToVal(text, locale);
    if (!value) continue;
    Check(std::isfinite(*value), "StrToVal returned a non-finite number", text);
    const QString written = locale.toString(*value, 'g', QLocale::FloatingPointShortest);
    const std::optional<double> reread = calc::StrToVal(written, locale);
    Check(reread && *reread == *value, "a number as the locale writes it reads back otherwise",
          written);
    if (*value == 0) continue;
    const QString scientific = locale.toString(*value, 'e', QLocale::FloatingPointShortest);
    const QString mantissa =
        scientific.left(scientific.indexOf(locale.exponential())) + locale.exponential();
    const QString huge = mantissa + locale.toString(999);
    Check(!calc::StrToVal(huge, locale), "a number beyond the double range was read", huge);
    const QString tiny = mantissa + locale.toString(-999);
    const std::optional<double> zero = calc::StrToVal(tiny, locale);
    Check(zero && SameValue(*zero, std::copysign(0.0, *value)),
          "a number below the double range does not read as 0 with its sign", tiny);
  }
}

}  // namespace fuzz
