#pragma once

#include <QStringView>

namespace ui {

// The first `count` characters of `text` as a person counts them, or all of it where it has no
// more: an emoji, a flag or a letter with its accents is one character, however many code points
// and UTF-16 units it takes, and is never split.
QStringView FirstCharacters(QStringView text, qsizetype count);

}  // namespace ui
