#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

class QEvent;

namespace ui {

// Keeps the user's input from a window while one of its dialogs stands in for it, as a
// window-modal dialog would. Qt's modality would also drop the window system's requests to close
// the blocked window, and closing the window must end the program at any moment; this block lets
// them through. Activated all the same (a click on it, the window manager), the window hands the
// keyboard focus to the dialog, as a modal dialog's window would, so that Escape and Enter reach
// the dialog whatever was clicked. It lasts as long as the object, or as long as its parent when
// it has one.
class WindowInputBlock : public QObject {
 public:
  WindowInputBlock(QWidget* window, QWidget* dialog, QObject* parent = nullptr);
  ~WindowInputBlock() override;

  WindowInputBlock(const WindowInputBlock&) = delete;
  WindowInputBlock& operator=(const WindowInputBlock&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWindow> window_;
  QPointer<QWidget> dialog_;
};

}  // namespace ui
