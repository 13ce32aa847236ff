#include "Characters.h"

#include <QTextBoundaryFinder>

namespace ui {

QStringView FirstCharacters(QStringView text, qsizetype count) {
  QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
  qsizetype end = 0;
  for (qsizetype i = 0; i < count; ++i) {
    const qsizetype next = boundaries.toNextBoundary();
    if (next == -1) break;
    end = next;
  }
  return text.first(end);
}

}  // namespace ui
