#include "WindowInputBlock.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>

namespace ui {

WindowInputBlock::WindowInputBlock(QWidget* dialog) : QObject(dialog), dialog_(dialog) {
  dialog_->installEventFilter(this);
  if (dialog_->isVisible()) Block();
}

WindowInputBlock::~WindowInputBlock() {
  Release();
}

void WindowInputBlock::Block() {
  QWidget* parent = dialog_->parentWidget();
  QWindow* window = parent ? parent->window()->windowHandle() : nullptr;
  if (window_ == window) return;
  Release();
  window_ = window;
  if (window_) window_->installEventFilter(this);
}

void WindowInputBlock::Release() {
  if (window_) window_->removeEventFilter(this);
  window_ = nullptr;
}

bool WindowInputBlock::eventFilter(QObject* watched, QEvent* event) {
  if (watched != dialog_) return FilterWindow(event);
  if (event->type() == QEvent::Show) Block();
  if (event->type() == QEvent::Hide) Release();
  return false;
}

bool WindowInputBlock::FilterWindow(QEvent* event) {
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
            if (window_) dialog_->activateWindow();
          },
          Qt::QueuedConnection);
      return false;
    default:
      // Keys, the mouse, the wheel, touch and tablets; the window's own events pass.
      return event->isInputEvent();
  }
}

}  // namespace ui
