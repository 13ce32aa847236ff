#pragma once

#include <QObject>
#include <QSize>
#include <QTimer>
#include <Qt>

class QEvent;
class QWidget;

namespace ui {

// Holds a top-level window of fixed size (its minimum and maximum sizes the same) at that size,
// whatever the window manager or the compositor asks: made maximised or full screen, the window
// asks to be normal again and takes its size back once the system says it is one. A window that
// asks to be maximised itself (the maximise box Qt draws on Wayland) may have any size until
// then, or until kAnswerWithinMs pass without an answer. docs/desktop-notes.md tells which
// window systems need what.
// On X11 it only asks to be normal and sets its size once the window manager has had
// kAnswerWithinMs to give the place back, so that no place hint is written while the window
// stands full screen in the screen's corner.
class FixedWindowSize : public QObject {
  Q_OBJECT

 public:
  explicit FixedWindowSize(QWidget* window);

  static constexpr int kAnswerWithinMs = 1000;
  // weston ignores a request to be normal that comes before the maximised state is on screen,
  // so the request is repeated until the system answers.
  static constexpr int kAskEveryMs = 100;
  static constexpr int kAskTimes = 20;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WatchStateRequests();
  void StateRequested(Qt::WindowState state);
  bool TakeSize();
  void Hold();
  bool MayTakeSizeBack() const;
  // Asks the system kAskTimes to make the window normal, anew for each large state it puts the
  // window in.
  void StartAsking(Qt::WindowStates large);
  void AskNormal();
  // Fixes the size again and ends asking to be normal. `settled`: the system has had its time to
  // give the window its size back itself.
  void Fix(bool settled);

  QWidget* window_;
  // The window's fixed size, taken whenever the system changes the window's state or size, since
  // a window such as a message box sets it only as it shows; kept while the window may have any
  // size or asks to be normal again. Invalid while unknown.
  QSize size_;
  // X11: the window manager keeps the window's place and restores it.
  const bool placedByWindowManager_;
  bool watching_ = false;
  // Set while the window may have any size because it asked to be maximised.
  bool released_ = false;
  // Set while the window asks to be a normal window again, until the system says it is one and
  // the size is fixed again.
  bool restoring_ = false;
  // The large states the window asks to leave; none once the system says it is normal, so that a
  // large state that comes while the size settles is asked away too.
  Qt::WindowStates leaving_;
  int asksLeft_ = 0;
  QTimer askTimer_;
  // X11: the window manager's time to give the place back; one at a time, the last one counts.
  QTimer settleTimer_;
};

}  // namespace ui
