#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace ui {

// Shows `text` as a warning about `window` in a message box named `objectName`, titled `title`:
// what happened, in a few words that a title bar at the window's width holds whole and that a
// screen reader says before the text. The text is plain, never markup: messages quote the
// user's entries. The box keeps input from the window until it is dismissed, lets the window
// close meanwhile, and is deleted once closed.
QMessageBox* ShowWarning(QWidget* window, const QString& objectName, const QString& title,
                         const QString& text);

}  // namespace ui
