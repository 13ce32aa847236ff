#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

class QEvent;
class QWidget;

namespace ui {

// Keeps the user's input from a window while one of its dialogs stands in for it, as a
// window-modal dialog would. Qt's modality would also drop the window system's requests to close
// the blocked window, and closing the window must end the program at any moment; this block lets
// them through. It lasts as long as the object, or as long as its parent when it has one.
class WindowInputBlock : public QObject {
 public:
  explicit WindowInputBlock(QWidget* window, QObject* parent = nullptr);
  ~WindowInputBlock() override;

  WindowInputBlock(const WindowInputBlock&) = delete;
  WindowInputBlock& operator=(const WindowInputBlock&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWindow> window_;
};

}  // namespace ui
