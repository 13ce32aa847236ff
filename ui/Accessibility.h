#pragma once

#include <QString>

class QAbstractButton;
class QDialog;
class QLineEdit;
class QWidget;

namespace ui {

// How the window's controls present themselves to assistive technology beyond what Qt's own
// interfaces give.

// Gives `entry` an accessible text interface of the program's own: every text request is answered
// for every boundary at any offset, also at the end and in an empty entry; the value reads as one
// run of attributes from its first character to its last; the entry is read by its own accessible
// name alone (its row and part), and reported not sensitive while a dialog of its window shows.
// Call it once, before the window shows.
void MakeEntryAccessible(QLineEdit* entry);

// Gives `button`, a push button or a check box, an accessible interface that reports it not
// sensitive while a dialog of its window shows, as its entries are. Call it once, before the
// window shows.
void MakeButtonAccessible(QAbstractButton* button);

// Presents `window` to assistive technology as a window rather than a dialog, whatever widget
// class holds it. Call it once, before the window shows.
void PresentAsWindow(QWidget* window);

// Whether a dialog of `window` shows, which holds the user's input from it: its controls are then
// reported not sensitive.
bool DialogShowsOver(const QWidget* window);

// Keeps a screen reader's own commands from being taken by `dialog` as a press of its buttons:
// only Escape, Enter and Space act there, keypad Enter and keys held with a screen reader's
// modifier (Insert, Caps Lock) are dropped, since a screen reader that falls behind lets its
// commands through to the program.
void KeepScreenReaderKeysFrom(QDialog* dialog);

// Tells the users of assistive technology `text` at once, without moving the keyboard focus, as a
// screen reader speaks it: the end of a run and what it drew. `window` is the program's window.
void Announce(QWidget* window, const QString& text);

}  // namespace ui
