#include "WindowManners.h"

#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include "DialogPlacement.h"
#include "FixedWindowSize.h"
#include "WindowDestroyedWatch.h"
#include "WindowInputBlock.h"

namespace ui {

namespace {

// A dialog's title bar with the close box alone: neither maximise nor minimise, nor resizing on
// Windows.
constexpr Qt::WindowFlags kWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Closes the window's dialogs as the window closes, so that a message or a run's progress never
// keeps the program from ending; a run stops at its next look at the window.
class DialogsCloseWithWindow : public QObject {
  Q_OBJECT

 public:
  explicit DialogsCloseWithWindow(QWidget* window) : QObject(window), window_(window) {
    window_->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close)
      for (QDialog* dialog : window_->findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        dialog->close();
    return false;
  }

 private:
  QWidget* window_;
};

}  // namespace

void KeepWindowManners(QWidget* window) {
  // Qt attaches a dialog with a parent to the parent's window as it shows.
  window->setWindowFlags(kWindowFlags);
  // Qt's modality would drop the window system's requests to close the window, and a
  // window-modal dialog is a sheet, which Qt draws without a title bar on Wayland. The input
  // block stands in for it.
  window->setWindowModality(Qt::NonModal);
  new FixedWindowSize(window);
  // Destroyed by another client, a dialog would keep the window's input blocked for good, and
  // the progress could no longer cancel its run.
  new WindowDestroyedWatch(window);
  if (window->parentWidget()) {
    new WindowInputBlock(window);
    new DialogPlacement(window);
  } else {
    new DialogsCloseWithWindow(window);
  }
}

}  // namespace ui

#include "WindowManners.moc"
