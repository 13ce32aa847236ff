#include "ui/WindowInputBlock.h"

#include <QEvent>
#include <QWidget>

namespace ui {

WindowInputBlock::WindowInputBlock(QWidget* window, QObject* parent)
    : QObject(parent), window_(window->window()->windowHandle()) {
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
    default:
      // Keys, the mouse, the wheel, touch and tablets; the window's own events pass.
      return event->isInputEvent();
  }
}

}  // namespace ui
