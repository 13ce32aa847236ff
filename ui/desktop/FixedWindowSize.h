#pragma once

#include <QObject>
#include <QSize>
#include <Qt>

class QEvent;
class QWidget;

namespace ui {

// Holds a top-level window of fixed size (its minimum and maximum sizes the same) at that size,
// whatever the window manager or the compositor asks.
//
// Window managers offer no resizing for such a window; a few offer maximising or full screen
// anyway (xfwm4 grows such a window to the whole screen; openbox puts it in the corner of the
// screen without its border). Whenever the system makes the window maximised or full screen, the
// window asks to be a normal window again, and takes its size back once the system says it is one.
//
// On Wayland a maximised window must take the size the compositor configures: the title bar that
// Qt draws there has a maximise box whatever the window's flags say, weston grants the request,
// and Qt's Wayland plugin would answer at the fixed size, which weston ends as a protocol error.
// So once the window asks to be maximised it may have any size; its controls keep their places,
// and it asks to be normal again as above. A compositor that refuses the request says nothing:
// after kAnswerWithinMs the size is fixed again. Full screen needs nothing of the kind there: a
// full-screen surface may be smaller than the screen, so the window keeps its fixed size (Qt 6.4
// keeps it itself; Qt 6.7 and later take the size the compositor configures, for a normal window
// too, and the window is resized back); the window asks to be normal all the same.
//
// On X11 the window manager gives a window its place and size back as it leaves full screen or
// maximised, and every size Qt sets writes the window's current place into WM_NORMAL_HINTS as
// user-specified, once the window has been moved (QXcbWindow::propagateSizeHints; a dialog is
// moved as Qt centres it over its window): set while the window stands full screen in the
// screen's corner, it moves the window there for good (fluxbox, icewm, kwin_x11, i3). There the
// window only asks to be normal, and sets its size only once it is normal again and the window
// manager has had kAnswerWithinMs to give the size back; its fixed size is never lifted, since a
// window manager that maximises it at that size asks nothing of the client.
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
  void AskNormal(int times);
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
  // Set while the window asks to be a normal window again, until the system says it is one.
  bool restoring_ = false;
};

}  // namespace ui
