#include "TitleBarFont.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>

#include "Platform.h"

namespace ui {

namespace {

// Qt's title bar on Wayland (its "bradient" decoration, Qt 6.4 to 6.8): the caption in 14-pixel
// text, centred over the window and its 3-pixel frame, clipped 5 pixels before the first of three
// boxes 18 pixels wide, 5 apart, the last 8 from the frame's right edge. So a caption fits when
// it is no wider than the window less 148 pixels; 2 more keep its last letter off the edge.
constexpr int kCaptionPixelSize = 14;
constexpr int kTitleBarTaken = 150;
// Narrower than this the letters would crowd each other; a longer caption is cut instead.
constexpr int kNarrowestStretch = 60;

}  // namespace

void FitCaptionInTitleBars(const QString& caption, int windowWidth) {
  if (!OnWayland()) return;
  const qreal room = windowWidth - kTitleBarTaken;
  const QFont widgetFont = QApplication::font();
  QFont titleFont = widgetFont;
  titleFont.setPixelSize(kCaptionPixelSize);
  int stretch = QFont::Unstretched;
  // The width does not follow the stretch in proportion: from a stretch of 87 down the font's
  // condensed face is taken where it is installed, and narrowed further from there.
  while (stretch > kNarrowestStretch) {
    titleFont.setStretch(stretch);
    if (QFontMetricsF(titleFont).horizontalAdvance(caption) <= room) break;
    --stretch;
  }
  if (stretch == QFont::Unstretched) return;
  QFont applicationFont = widgetFont;
  applicationFont.setStretch(stretch);
  // Setting the application's font forgets the fonts of classes: the widgets' comes after it.
  QApplication::setFont(applicationFont);
  QApplication::setFont(widgetFont, "QWidget");
}

}  // namespace ui
