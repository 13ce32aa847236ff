#include "Counts.h"

#include <QLocale>

namespace ui {

QString CountText(qint64 count) {
  return QLocale(QLocale::Russian, QLocale::Russia).toString(count);
}

}  // namespace ui
