#pragma once

#include <QMargins>
#include <QObject>

class QWidget;
class QWindow;

namespace ui {

// Places a dialog, each time it shows, with its frame centred on its window's frame and kept
// within the screen's available area, before the window system shows it. The dialog's frame is
// taken to have the window's margins: both get their title bar and border from the same window
// manager, and the dialog's own margins are known only once it shows. Once they are, the dialog is
// placed again where they differ, or where the window manager took the place for the frame's.
// Where the window system reports no frame, the margins are zero; a Wayland compositor places
// windows itself.
//
// Qt's own placement of a dialog counts the whole frame's height above the dialog, not half of
// it, so that the dialog stands above the window's centre; and it keeps the dialog's client area
// within the screen, not its frame.
class DialogPlacement : public QObject {
  Q_OBJECT

 public:
  // `dialog` is a top-level widget with a parent; it also owns the placement.
  explicit DialogPlacement(QWidget* dialog);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The dialog's window, while it shows, else null.
  QWidget* Window() const;
  // Places the dialog, taking its frame to have `margins`.
  void Place(const QMargins& margins);

  QWidget* dialog_;
  QWindow* handle_ = nullptr;
  // Shown, the dialog is to be placed again once its frame is known.
  bool checkPending_ = false;
};

}  // namespace ui
