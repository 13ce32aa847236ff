#include "FixedWindowSize.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "Platform.h"

namespace ui {

namespace {

constexpr Qt::WindowStates kLargeStates = Qt::WindowMaximized | Qt::WindowFullScreen;

}  // namespace

FixedWindowSize::FixedWindowSize(QWidget* window)
    : QObject(window), window_(window), placedByWindowManager_(OnX11()) {
  window_->installEventFilter(this);
  askTimer_.setSingleShot(true);
  askTimer_.setInterval(kAskEveryMs);
  connect(&askTimer_, &QTimer::timeout, this, &FixedWindowSize::AskNormal);
  settleTimer_.setSingleShot(true);
  settleTimer_.setInterval(kAnswerWithinMs);
  // A window the system made large again meanwhile is asked to be normal; its size is fixed once
  // it is.
  connect(&settleTimer_, &QTimer::timeout, this, [this] {
    if (restoring_ && !(window_->windowState() & kLargeStates)) Fix(true);
  });
}

bool FixedWindowSize::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      WatchStateRequests();
      break;
    case QEvent::WindowStateChange:
    case QEvent::Resize:
      Hold();
      break;
    default:
      break;
  }
  return false;
}

void FixedWindowSize::WatchStateRequests() {
  QWindow* handle = window_->windowHandle();
  if (watching_ || !handle) return;
  watching_ = true;
  // The title bar Qt draws on Wayland changes the state of the window's QWindow directly, which
  // sends the request to the compositor at once; its answer comes later, as a new state of the
  // widget. The window asks for states through the QWindow too, so that the widget's state stays
  // what the system last said.
  connect(handle, &QWindow::windowStateChanged, this, &FixedWindowSize::StateRequested);
}

bool FixedWindowSize::TakeSize() {
  if (!released_ && !restoring_ && window_->minimumSize() == window_->maximumSize())
    size_ = window_->maximumSize();
  return size_.isValid();
}

void FixedWindowSize::StateRequested(Qt::WindowState state) {
  if (placedByWindowManager_ || state != Qt::WindowMaximized || released_ || restoring_ ||
      !TakeSize())
    return;
  released_ = true;
  window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  QTimer::singleShot(kAnswerWithinMs, this, [this] {
    if (released_ && !restoring_ && !(window_->windowState() & kLargeStates)) Fix(true);
  });
}

void FixedWindowSize::Hold() {
  if (!TakeSize()) return;
  // Qt 6.7 and later give a window the size the compositor configures, past its maximum size. The
  // size goes back once Qt has taken the configuration in.
  if (MayTakeSizeBack())
    QTimer::singleShot(0, this, [this] {
      if (MayTakeSizeBack()) window_->resize(size_);
    });
  const Qt::WindowStates states = window_->windowState();
  if (states & kLargeStates) {
    // Even at its size a full-screen window has lost its border and close box. A system that
    // insists, as a kiosk does, is asked only so often; a new large state, even one that comes
    // while the window still settles after the last, is a new request and asked away anew.
    if (!restoring_ || (states & kLargeStates) != leaving_) StartAsking(states & kLargeStates);
    return;
  }
  // Normal again after asking. Otherwise nothing of this object's is to be undone: a window that
  // was asked to be maximised and has no answer yet would break the state to come if it shrank,
  // and a window that sets its own fixed size anew (a message box) is left to do so.
  if (restoring_) {
    leaving_ = {};
    Fix(false);
  }
}

bool FixedWindowSize::MayTakeSizeBack() const {
  if (placedByWindowManager_) return false;
  const Qt::WindowStates states = window_->windowState();
  // A maximised surface must have the configured size; a normal or full-screen one may be
  // smaller. A normal window that asked to be maximised waits for the answer, and one whose
  // fixed size is lifted has none to go back to.
  if (states & Qt::WindowMaximized) return false;
  if (!(states & Qt::WindowFullScreen) &&
      (released_ || window_->minimumSize() != window_->maximumSize()))
    return false;
  return size_.isValid() && window_->size() != size_;
}

void FixedWindowSize::StartAsking(Qt::WindowStates large) {
  restoring_ = true;
  leaving_ = large;
  asksLeft_ = kAskTimes;
  AskNormal();
}

void FixedWindowSize::AskNormal() {
  const Qt::WindowStates states = window_->windowState();
  QWindow* handle = window_->windowHandle();
  if (!restoring_ || !(states & kLargeStates) || !handle || asksLeft_ <= 0) return;
  handle->setWindowStates(states & ~kLargeStates);
  if (--asksLeft_ > 0) askTimer_.start();
}

void FixedWindowSize::Fix(bool settled) {
  // Until the window manager's answer comes, Qt may still hold the full-screen geometry, whose
  // corner a resize would name as the window's place.
  if (placedByWindowManager_ && !settled && window_->size() != size_) {
    settleTimer_.start();
    return;
  }
  settleTimer_.stop();
  askTimer_.stop();
  released_ = false;
  restoring_ = false;
  if (window_->maximumSize() != size_ || window_->size() != size_) window_->setFixedSize(size_);
}

}  // namespace ui
