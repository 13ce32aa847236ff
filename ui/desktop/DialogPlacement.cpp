#include "DialogPlacement.h"

#include <QEvent>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace ui {

namespace {

// The margins of a top-level widget's frame, as far as the window system has told them.
QMargins FrameMargins(const QWidget* widget) {
  const QRect frame = widget->frameGeometry();
  const QRect client = widget->geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

}  // namespace

DialogPlacement::DialogPlacement(QWidget* dialog) : QObject(dialog), dialog_(dialog) {
  dialog_->installEventFilter(this);
}

bool DialogPlacement::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dialog_) {
    if (event->type() == QEvent::Show) {
      // The widget's show comes before its own show handling, in which a message box takes its
      // final size; the window's show comes after it and before the window system maps it.
      QWindow* handle = dialog_->windowHandle();
      if (handle && handle != handle_) {
        if (handle_) handle_->removeEventFilter(this);
        handle_ = handle;
        handle_->installEventFilter(this);
      }
    } else if (event->type() == QEvent::WindowStateChange) {
      // Full screen or maximised is the window manager's to place; the holding of the dialog's
      // size brings it back where it stood.
      checkPending_ = false;
    } else if (event->type() == QEvent::Move && checkPending_ && dialog_->isVisible() &&
               !FrameMargins(dialog_).isNull()) {
      // Framed at last: placed again with the frame's own margins, where the window manager put
      // it elsewhere (i3 puts the frame, not the client area, at the place asked for). A window
      // manager that took the place as asked sends no move.
      checkPending_ = false;
      Place(FrameMargins(dialog_));
    }
  } else if (watched == handle_ && event->type() == QEvent::Show) {
    const QWidget* window = Window();
    if (window) {
      checkPending_ = true;
      Place(FrameMargins(window));
    }
  }
  return false;
}

QWidget* DialogPlacement::Window() const {
  QWidget* parent = dialog_->parentWidget();
  QWidget* window = parent ? parent->window() : nullptr;
  return window && window->isVisible() ? window : nullptr;
}

void DialogPlacement::Place(const QMargins& margins) {
  const QWidget* window = Window();
  if (!window) return;
  const QRect frame = window->frameGeometry();
  const QSize size = dialog_->size().grownBy(margins);
  QPoint place(frame.left() + (frame.width() - size.width()) / 2,
               frame.top() + (frame.height() - size.height()) / 2);
  if (const QScreen* screen = window->screen()) {
    const QRect area = screen->availableGeometry();
    // The top-left corner last, so that a dialog larger than the area shows its title bar.
    place.setX(std::max(std::min(place.x(), area.right() + 1 - size.width()), area.left()));
    place.setY(std::max(std::min(place.y(), area.bottom() + 1 - size.height()), area.top()));
  }
  // Not yet framed, a window's frame geometry is its client area's.
  if (!FrameMargins(dialog_).isNull() && dialog_->frameGeometry().topLeft() == place) return;
  // The client area's place: a window manager puts the frame around it.
  dialog_->setGeometry(QRect(place + QPoint(margins.left(), margins.top()), dialog_->size()));
}

}  // namespace ui
