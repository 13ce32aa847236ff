#include "ui/WindowInputBlock.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>

namespace ui {

WindowInputBlock::WindowInputBlock(QWidget* window, QWidget* dialog, QObject* parent)
    : QObject(parent), window_(window->window()->windowHandle()), dialog_(dialog) {
  if (window_) window_->installEventFilter(this);
}

WindowInputBlock::~WindowInputBlock() {
  if (window_) window_->removeEventFilter(this);
}

bool WindowInputBlock::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    // Text dragged onto an entry would change it as typing does.
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    case QEvent::FocusIn:
      // Handed on from the event loop, once Qt has finished making the window the active one.
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (dialog_ && dialog_->isVisible()) dialog_->activateWindow();
          },
          Qt::QueuedConnection);
      return false;
    default:
      // Keys, the mouse, the wheel, touch and tablets; the window's own events pass.
      return event->isInputEvent();
  }
}

}  // namespace ui
