// Feeds arbitrary entry texts to the conversion and to whole runs on a real plot image.
//
// Input layout: the first byte holds the options, the rest is split at 0x1F bytes into the texts
// of txtN, txtX1, txtX2, txtQ1 and txtQ2 (missing texts are empty; the last one takes any
// further separators). Option bits:
//   0     fractional view
//   1-2   how the texts' bytes are decoded: UTF-8, Latin-1, UTF-16LE code units, UTF-8
//   3-4   the locale of the run: C, Russian, English, German
//   5-6   the plot image: window size, window size at 1.25 and at 2 device pixels, a tiny one
//   7     a larger count limit, enough for the image's buffered runs to fill up
//
// What must always hold:
//   - StrToVal returns a finite number or no value, in every locale;
//   - the leading-number parse agrees with strtod on the number the text begins with;
//   - a number the locale writes reads back as that number, and written with an exponent far
//     beyond the double range it cannot be read, or far below it reads as 0 with its sign;
//   - the run completes or reports a preparation failure that matches the entries, and a
//     failing preparation leaves the previous drawing untouched;
//   - the image keeps its size and holds only the background, axis and trace colours;
//   - the image is the same whether the run hands the traces over in blocks or draws them
//     segment by segment.

#include <QColor>
#include <QImage>
#include <QLocale>
#include <QSize>
#include <QString>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "calc/CalculationRun.h"
#include "calc/StrToVal.h"
#include "ui/PlotImage.h"

namespace {

using calc::Entry;
using calc::RunOutcome;
using Status = RunOutcome::Status;

constexpr char kSeparator = 0x1F;
constexpr int kEntryCount = 5;

// Counts above the limit are replaced, so that one input stays cheap.
constexpr double kSmallCountLimit = 64;
constexpr double kLargeCountLimit = 5000;

// The plot area's background, a grey unlike any of the drawing colours.
const QColor kBackground(239, 239, 239);

[[noreturn]] void Fail(const char* what, const QString& text = {}) {
  std::fprintf(stderr, "invariant broken: %s [%s]\n", what, qPrintable(text));
  std::abort();
}

void Check(bool condition, const char* what, const QString& text = {}) {
  if (!condition) Fail(what, text);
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

struct FuzzWindow {
  std::array<QString, kEntryCount> texts;
  bool fractional = false;
  QLocale locale;

  QString EntryText(Entry e) const { return texts[static_cast<int>(e)]; }
  bool FractionalView() const { return fractional; }
  QLocale Locale() const { return locale; }
};

FuzzWindow DefaultWindow(const QLocale& locale) {
  return {{QStringLiteral("10"), QStringLiteral("0,6"), QStringLiteral("0,6"),
           QStringLiteral("0,7"), QStringLiteral("0,3")},
          false,
          locale};
}

struct Geometry {
  QSize innerSize;
  qreal devicePixelRatio;
};

// The window's inner plot area (4155 x 2595 twips) at several pixel ratios, and a tiny area.
constexpr std::array<Geometry, 4> kGeometries{{
    {{277, 173}, 1.0},
    {{277, 173}, 1.25},
    {{277, 173}, 2.0},
    {{3, 2}, 1.0},
}};

// Kept out of the coverage instrumentation: its comparisons tell the fuzzer nothing about the
// code under test and would otherwise dominate the time of each input.
__attribute__((no_sanitize("coverage"))) void CheckImage(ui::PlotImage& surface,
                                                         const Geometry& geometry) {
  const QImage& image = surface.Image();
  const QSize expected = geometry.innerSize * geometry.devicePixelRatio;
  Check(image.size() == expected, "the image changed its size");
  const QRgb allowed[] = {
      kBackground.rgb(),
      qRgb(calc::kAxisColour.r, calc::kAxisColour.g, calc::kAxisColour.b),
      qRgb(calc::kFirstTraceColour.r, calc::kFirstTraceColour.g, calc::kFirstTraceColour.b),
      qRgb(calc::kSecondTraceColour.r, calc::kSecondTraceColour.g, calc::kSecondTraceColour.b),
  };
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = line[x] | 0xFF000000u;
      bool known = false;
      for (const QRgb colour : allowed) known = known || pixel == colour;
      if (!known) {
        Fail("a pixel outside the background, axis and trace colours",
             QStringLiteral("%1,%2 = #%3").arg(x).arg(y).arg(pixel, 8, 16, QLatin1Char('0')));
      }
    }
  }
}

// The preparation failure the entries call for, if any.
std::optional<RunOutcome> ExpectedFailure(const FuzzWindow& window) {
  std::array<double, kEntryCount> values{};
  for (const Entry entry : {Entry::N, Entry::X1, Entry::X2, Entry::Q1, Entry::Q2}) {
    const std::optional<double> value = calc::StrToVal(window.EntryText(entry), window.locale);
    if (!value) return RunOutcome{Status::UnreadableEntry, entry};
    values[static_cast<int>(entry)] = *value;
  }
  const double N = values[static_cast<int>(Entry::N)];
  if (N >= calc::kCountLimit) return RunOutcome{Status::CountTooLarge, Entry::N};
  if (!calc::FitsSingle(N)) return RunOutcome{Status::CountBeyondSingle, Entry::N};
  if (static_cast<float>(N) == 0) return RunOutcome{Status::ZeroCount, Entry::N};
  return std::nullopt;
}

// A plot surface that takes no blocks of points, so that the run draws every segment with Line,
// which the image paints at once.
struct SegmentBySegment {
  ui::PlotImage& image;

  bool SetWidth(float width) { return image.SetWidth(width); }
  void Clear() { image.Clear(); }
  void Refresh() { image.Refresh(); }
  void Line(float x1, float y1, float x2, float y2, calc::Colour colour) {
    image.Line(x1, y1, x2, y2, colour);
  }
};

void CheckRun(FuzzWindow& window, const Geometry& geometry, double countLimit) {
  // A count that would iterate long is replaced; failing and non-iterating counts are kept.
  const std::optional<double> count = calc::StrToVal(window.texts[0], window.locale);
  if (count && *count > countLimit && *count < calc::kCountLimit) {
    window.texts[0] = QString::number(countLimit);
  }

  ui::PlotImage surface(geometry.innerSize, geometry.devicePixelRatio, kBackground);
  const RunOutcome previous = calc::Calculate(DefaultWindow(window.locale), surface);
  Check(previous.status == Status::Completed, "the default run did not complete");
  const QImage before = surface.Image().copy();

  const RunOutcome outcome = calc::Calculate(window, surface);
  const std::optional<RunOutcome> failure = ExpectedFailure(window);
  if (failure) {
    Check(outcome == *failure, "the run reported another outcome than its entries call for");
    Check(surface.Image() == before, "a failing preparation changed the drawing");
  } else {
    Check(outcome.status == Status::Completed, "the run did not complete");
  }
  CheckImage(surface, geometry);

  ui::PlotImage reference(geometry.innerSize, geometry.devicePixelRatio, kBackground);
  SegmentBySegment oneByOne{reference};
  calc::Calculate(DefaultWindow(window.locale), oneByOne);
  calc::Calculate(window, oneByOne);
  Check(surface.Image() == reference.Image(),
        "drawing in blocks differs from drawing segment by segment");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  const int encoding = (options >> 1) & 3;

  FuzzWindow window;
  window.fractional = (options & 1) != 0;
  window.locale = Locales()[(options >> 3) & 3];
  std::size_t pos = 1;
  for (int entry = 0; entry < kEntryCount && pos <= size; ++entry) {
    std::size_t end = pos;
    if (entry + 1 < kEntryCount) {
      while (end < size && data[end] != kSeparator) ++end;
    } else {
      end = size;
    }
    window.texts[entry] = Decode(data + pos, end - pos, encoding);
    pos = end + 1;
  }

  for (const QString& text : window.texts) CheckConversion(text);
  CheckRun(window, kGeometries[(options >> 5) & 3],
           (options & 0x80) != 0 ? kLargeCountLimit : kSmallCountLimit);
  return 0;
}
