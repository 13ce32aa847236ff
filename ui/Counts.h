#pragma once

#include <QString>

namespace ui {

// A count as the program's Russian texts write it, whatever the locale: its digits grouped by
// threes with a no-break space, as Russian groups them («9 007 199 254 740 991»). The group
// separator of another locale would read wrongly in a Russian sentence: the C and English
// locales' comma is a decimal comma to a Russian reader. The space never breaks a line.
QString CountText(qint64 count);

}  // namespace ui
