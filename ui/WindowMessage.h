#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace ui {

// Shows `text` as a warning about `window` in a message box named `objectName`, under the
// window's caption. The text is plain, never markup: messages quote the user's entries. The box
// keeps input from the window until it is dismissed, lets the window close meanwhile, and is
// deleted once closed.
QMessageBox* ShowWarning(QWidget* window, const QString& objectName, const QString& text);

}  // namespace ui
