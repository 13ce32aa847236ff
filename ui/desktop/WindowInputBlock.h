#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

class QEvent;
class QWidget;

namespace ui {

// Keeps the user's input from a window while one of its dialogs shows, as a window-modal dialog
// would. Qt's modality would also drop the window system's requests to close the blocked window,
// and closing the window must end the program at any moment; this block lets them through.
// Activated all the same (a click on it, the window manager), the window hands the keyboard focus
// to the dialog, as a modal dialog's window would, so that Escape and Enter reach the dialog
// whatever was clicked; the dialog takes the keyboard as it shows over the window that had it, and
// gives it back as it goes, also where no window manager hands it over. The dialog owns the block.
class WindowInputBlock : public QObject {
  Q_OBJECT

 public:
  // `dialog` is a top-level child of the window it stands in for.
  explicit WindowInputBlock(QWidget* dialog);
  ~WindowInputBlock() override;

  WindowInputBlock(const WindowInputBlock&) = delete;
  WindowInputBlock& operator=(const WindowInputBlock&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FilterWindow(QEvent* event);
  void Block();
  void Release();

  QWidget* dialog_;
  // The blocked window's QWindow while the dialog shows, or null.
  QPointer<QWindow> window_;
};

}  // namespace ui
