// What an entry's length costs the window: one repaint of a focused entry holding a text of the
// given length, at the window's entry size and font, as the blinking cursor asks for it twice a
// second. The window's length limit is chosen from these figures.
//
//   BM_EntryRepaint/<length>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QString>

namespace {

void BM_EntryRepaint(benchmark::State& state) {
  const auto length = static_cast<qsizetype>(state.range(0));
  QLineEdit field;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(10);
  field.setFont(font);
  field.setMaxLength(std::numeric_limits<int>::max());
  // An entry's size in the window: 1095 by 285 twips.
  field.resize(73, 19);
  QString text(length, QLatin1Char('3'));
  text[1] = QLatin1Char(',');
  field.setText(text);
  field.setCursorPosition(static_cast<int>(length / 2));
  field.show();
  field.setFocus();
  QImage image(field.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    field.render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_EntryRepaint)
    ->Arg(64)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Arg(32767)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
