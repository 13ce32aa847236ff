#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

namespace ui {

// Closes a window that another X client destroys outright (XDestroyWindow, as
// `xdotool windowclose` does). Qt's X11 platform does not report that: it would keep a window it
// can no longer show, so the program would run on with nothing on the screen, or a dialog gone
// from the screen would go on standing in for its window. The watch reads
// the X server's DestroyNotify for the window and closes it the way a window manager's close
// request would, so the window's own closing rules apply; the X errors that Qt's last requests on
// the vanished window bring are left unreported.
//
// It acts only on Qt's X11 platform (xcb); elsewhere it does nothing.
class WindowDestroyedWatch : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  // `window` is a top-level widget; it also owns the watch.
  explicit WindowDestroyedWatch(QWidget* window);

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  QWidget* window_;
  // The X window that another client destroyed, or 0.
  quintptr destroyed_ = 0;
};

}  // namespace ui
