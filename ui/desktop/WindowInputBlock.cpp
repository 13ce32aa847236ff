#include "WindowInputBlock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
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
  if (event->type() == QEvent::Show) {
    Block();
    // A window manager gives the keyboard to a dialog that shows over the window it was in; with
    // none, as on a bare X server, the keys would stay with the blocked window. So the dialog
    // asks for them, once shown: Qt's X11 platform activates a window once it is mapped.
    if (window_ && QGuiApplication::focusWindow() == window_)
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (window_ && dialog_->isVisible()) dialog_->activateWindow();
          },
          Qt::QueuedConnection);
  }
  if (event->type() == QEvent::Hide) {
    // However the dialog ends (its keys, the run's end, another client destroying it), the X
    // server hands the keys of a window that goes to the screen's root, not to the window the
    // dialog stood over: a window manager mends that, and with none the window would take no keys
    // until the user gave them to it. So a dialog that has the keys hands them back as it goes.
    if (window_ && QGuiApplication::focusWindow() == dialog_->windowHandle())
      QMetaObject::invokeMethod(
          window_,
          [window = window_.data()] {
            if (window->isVisible()) window->requestActivate();
          },
          Qt::QueuedConnection);
    Release();
  }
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
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      // Some Wayland compositors (sway, mutter, weston's kiosk shell) give the keyboard to the
      // window at a click and deny its request to hand it to the dialog: the keys meant for the
      // dialog, Escape and Enter among them, would be lost for as long as it shows. They go to
      // the dialog's focus widget, as if the dialog had the keyboard.
      if (QWindow* dialogWindow = dialog_->windowHandle(); dialogWindow && dialog_->isVisible())
        QCoreApplication::sendEvent(dialogWindow, event);
      return true;
    default:
      // The mouse, the wheel, touch and tablets; the window's own events pass.
      return event->isInputEvent();
  }
}

}  // namespace ui
