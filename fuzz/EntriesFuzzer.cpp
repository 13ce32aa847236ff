// Feeds arbitrary entry texts to whole runs on a real plot image. (The checks of the conversion
// itself run in ConversionFuzzer.cpp, on the same texts, some twelve times faster an input.)
//
// Input layout: the first byte holds the options, the rest is split at 0x1F bytes into the texts
// of txtN, txtX1, txtX2, txtQ1 and txtQ2 (missing texts are empty; the last one takes any
// further separators). Option bits:
//   0     fractional view
//   1-2   how the texts' bytes are decoded: UTF-8, Latin-1, UTF-16LE code units, UTF-8
//   3-4   the locale of the run: C, Russian, English, German
//   5-6   the plot image: window size, window size at 1.25 and at 2 device pixels, a tiny one
//   7     a larger count limit (see kLargeCountLimit)
//
// What must always hold:
//   - the run completes or reports a preparation failure that matches the entries, and a
//     failing preparation leaves the previous drawing untouched;
//   - the image keeps its size and holds only the background, axis and trace colours;
//   - the image is the same as painting every segment of every step in order, also where the
//     orbit repeats and the run draws the rest from its period, and where it draws every cycle
//     from a record of it as it draws one too long to keep (on the tiny area, where columns hold
//     thousands of iterations, from a period of one on);
//   - an image reused from the inputs before shows the default run as a new image does.

#include <QColor>
#include <QImage>
#include <QLocale>
#include <QSize>
#include <QString>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>

#include "Calculate.h"
#include "ConversionChecks.h"
#include "Palette.h"
#include "PlotImage.h"
#include "ReferenceImage.h"
#include "StrToVal.h"
#include "frmMandelbrot.h"

namespace {

using calc::Entry;
using calc::RunOutcome;
using fuzz::Check;
using fuzz::Fail;
using Status = RunOutcome::Status;

constexpr char kSeparator = 0x1F;
constexpr int kEntryCount = 5;

// Counts above the limit are replaced, so that one input stays cheap. An iteration costs about
// the rows its segments cross, so the tiny area allows counts some thousands to a column, where
// the rest of a repeating orbit is drawn from its period also for periods in the thousands;
// on the window-sized areas some tens to a column reach the short periods.
constexpr double kSmallCountLimit = 64;
constexpr double kLargeCountLimit = 5000;
constexpr double kTinyAreaCountLimit = 20000;

// The plot area's background, a grey unlike any of the drawing colours.
const QColor kBackground(239, 239, 239);

// The window's default entries, read in `locale`.
calc::RunInputs Defaults(const QLocale& locale) {
  return {QStringLiteral("10"),
          QStringLiteral("0,6"),
          QStringLiteral("0,6"),
          QStringLiteral("0,7"),
          QStringLiteral("0,3"),
          false,
          locale};
}

struct Geometry {
  QSize innerSize;
  qreal devicePixelRatio;
};

// The window's inner plot area at several pixel ratios, and a tiny area.
const QSize kWindowInnerSize = ui::frmMandelbrot::PlotInnerArea().size();
const std::array<Geometry, 4> kGeometries{{
    {kWindowInnerSize, 1.0},
    {kWindowInnerSize, 1.25},
    {kWindowInnerSize, 2.0},
    {{3, 2}, 1.0},
}};

// Kept out of the coverage and address instrumentation: its comparisons tell the fuzzer nothing
// about the code under test, it reads only whole rows of the image, and instrumented it would
// dominate the time of each input.
__attribute__((no_sanitize("coverage", "address"))) void CheckImage(plot::PlotImage& surface,
                                                                    const Geometry& geometry) {
  const QImage& image = surface.Image();
  const QSize expected = geometry.innerSize * geometry.devicePixelRatio;
  Check(image.size() == expected, "the image changed its size");
  const QRgb allowed[] = {
      kBackground.rgb(),
      plot::kAxisRgb,
      plot::kFirstTraceRgb,
      plot::kSecondTraceRgb,
  };
  // A whole row is checked at once, without a branch per pixel; a row with a stranger in it is
  // searched for the report.
  const int width = image.width();
  const int height = image.height();
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    bool allKnown = true;
    for (int x = 0; x < width; ++x) {
      const QRgb pixel = line[x] | 0xFF000000u;
      allKnown &=
          pixel == allowed[0] || pixel == allowed[1] || pixel == allowed[2] || pixel == allowed[3];
    }
    if (allKnown) continue;
    for (int x = 0; x < width; ++x) {
      const QRgb pixel = line[x] | 0xFF000000u;
      if (std::find(std::begin(allowed), std::end(allowed), pixel) == std::end(allowed)) {
        Fail("a pixel outside the background, axis and trace colours",
             QStringLiteral("%1,%2 = #%3").arg(x).arg(y).arg(pixel, 8, 16, QLatin1Char('0')));
      }
    }
  }
}

// The preparation failure the entries call for, if any.
std::optional<RunOutcome> ExpectedFailure(const calc::RunInputs& inputs) {
  std::array<double, kEntryCount> values{};
  for (const Entry entry : {Entry::N, Entry::X1, Entry::X2, Entry::Q1, Entry::Q2}) {
    const std::optional<double> value = calc::StrToVal(inputs.Text(entry), inputs.locale);
    if (!value) return RunOutcome{Status::UnreadableEntry, entry};
    values[static_cast<int>(entry)] = *value;
  }
  const double N = values[static_cast<int>(Entry::N)];
  if (N >= calc::kCountLimit) return RunOutcome{Status::CountTooLarge, Entry::N};
  if (!kernels::FitsSingle(N)) return RunOutcome{Status::CountBeyondSingle, Entry::N};
  if (static_cast<float>(N) == 0) return RunOutcome{Status::ZeroCount, Entry::N};
  return std::nullopt;
}

// The images of one geometry, kept from input to input, so that an input costs no allocation.
// Each input starts them with the default run, which clears them and sets the plot's width.
struct Images {
  plot::PlotImage surface;
  doubles::ReferenceImage reference;
  // The default run on a new image, by locale (the default entries read differently in each).
  std::array<QImage, 4> defaults;
};

Images& ImagesFor(const Geometry& geometry) {
  static std::array<std::unique_ptr<Images>, kGeometries.size()> images;
  auto& slot = images[&geometry - kGeometries.data()];
  if (!slot) {
    slot.reset(new Images{{geometry.innerSize, geometry.devicePixelRatio, kBackground},
                          {geometry.innerSize, geometry.devicePixelRatio, kBackground},
                          {}});
    slot->surface.SetCoordinates(ui::frmMandelbrot::PlotCoordinates());
    slot->reference.SetCoordinates(ui::frmMandelbrot::PlotCoordinates());
    for (std::size_t i = 0; i < slot->defaults.size(); ++i) {
      plot::PlotImage fresh(geometry.innerSize, geometry.devicePixelRatio, kBackground);
      fresh.SetCoordinates(ui::frmMandelbrot::PlotCoordinates());
      calc::Calculate(Defaults(fuzz::Locales()[i]), fresh);
      CheckImage(fresh, geometry);
      slot->defaults[i] = fresh.Image();
    }
  }
  return *slot;
}

void CheckRun(calc::RunInputs& inputs, int localeIndex, const Geometry& geometry,
              double countLimit) {
  // A count that would iterate long is replaced; failing and non-iterating counts are kept.
  const std::optional<double> count = calc::StrToVal(inputs.N, inputs.locale);
  if (count && *count > countLimit && *count < calc::kCountLimit) {
    inputs.N = QString::number(countLimit);
  }

  Images& images = ImagesFor(geometry);
  const QImage& defaults = images.defaults[localeIndex];
  plot::PlotImage& surface = images.surface;
  const RunOutcome previous = calc::Calculate(Defaults(inputs.locale), surface);
  Check(previous.status == Status::Completed, "the default run did not complete");
  Check(surface.Image() == defaults,
        "a reused image shows the default run otherwise than a new one");

  const RunOutcome outcome = calc::Calculate(inputs, surface);
  const std::optional<RunOutcome> failure = ExpectedFailure(inputs);
  if (failure) {
    Check(outcome == *failure, "the run reported another outcome than its entries call for");
    // The image is the default run's, checked above: the reference would draw it too.
    Check(surface.Image() == defaults, "a failing preparation changed the drawing");
    return;
  }
  Check(outcome.status == Status::Completed, "the run did not complete");
  CheckImage(surface, geometry);

  // The reference paints every segment in order, iterating every step, where the image composites
  // blocks and draws the rest of an orbit that repeats from its period.
  // A completed run sets the width and clears the image, so what the reference drew before
  // does not matter.
  doubles::ReferenceImage& reference = images.reference;
  calc::Calculate(inputs, reference, calc::NoMonitor{}, calc::CycleSearch::Off);
  Check(surface.Image() == reference.Image(),
        "the image differs from painting every segment of every step in order");

  Check(calc::Calculate(inputs, surface, calc::NoMonitor{}, calc::CycleSearch::Recorded) == outcome,
        "the run with every cycle drawn from a record reported another outcome");
  Check(surface.Image() == reference.Image(),
        "the image with every cycle drawn from a record differs from painting every segment");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  const int encoding = (options >> 1) & 3;

  calc::RunInputs inputs;
  inputs.fractionalView = (options & 1) != 0;
  const int localeIndex = (options >> 3) & 3;
  inputs.locale = fuzz::Locales()[localeIndex];
  std::size_t pos = 1;
  for (int entry = 0; entry < kEntryCount && pos <= size; ++entry) {
    std::size_t end = pos;
    if (entry + 1 < kEntryCount) {
      while (end < size && data[end] != kSeparator) ++end;
    } else {
      end = size;
    }
    inputs.Text(static_cast<Entry>(entry)) = fuzz::Decode(data + pos, end - pos, encoding);
    pos = end + 1;
  }

  const int geometry = (options >> 5) & 3;
  const double countLimit = (options & 0x80) == 0 ? kSmallCountLimit
                            : geometry == 3       ? kTinyAreaCountLimit
                                                  : kLargeCountLimit;
  CheckRun(inputs, localeIndex, kGeometries[geometry], countLimit);
  return 0;
}
