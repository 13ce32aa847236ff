#pragma once

class QWidget;

namespace ui {

// What the program does to live well with window systems, for each of its top-level windows
// alike: the window itself (one without a parent) and the dialogs that stand in for it (a message
// box, the progress of a run: top-level children of the window).
//
// - Its title bar offers the close box alone, and its fixed size (minimum and maximum sizes the
//   same, set by the caller or, for a message box, by the box as it shows) is held whatever the
//   window manager or the compositor asks: maximised and full screen are answered at that size.
// - It closes at any moment: another X client destroying it closes it as its close box would,
//   and closing the window closes its dialogs.
// - A dialog is attached to its window (the window system keeps it over the window), and while it
//   shows it keeps the user's input from the window, as a window-modal dialog would, without
//   Qt's modality, which would also keep the window from closing; activated meanwhile, the window
//   hands the keyboard focus to the dialog. Each time it shows, its frame is centred on the
//   window's and kept within the screen.
//
// Called once for a window, before it shows; what it sets up lasts as long as the window.
void KeepWindowManners(QWidget* window);

}  // namespace ui
