#include "WindowDestroyedWatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>
#include <QWindow>

#include "Platform.h"

// The X protocol's event layout; a build without the XCB header has no X11 platform to watch.
#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define WATCH_X11 1
#endif

namespace ui {

WindowDestroyedWatch::WindowDestroyedWatch(QWidget* window) : QObject(window), window_(window) {
#ifdef WATCH_X11
  if (OnX11()) QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

#ifdef WATCH_X11

bool WindowDestroyedWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const int type = event->response_type & ~0x80;
  if (type == 0) {
    // An error: the vanished window named as the resource of a request that failed.
    const auto* error = static_cast<const xcb_generic_error_t*>(message);
    return destroyed_ != 0 && error->resource_id == destroyed_;
  }
  if (type != XCB_DESTROY_NOTIFY) return false;
  // internalWinId, not winId: the latter would create a window that does not exist yet; and a
  // window Qt destroys itself has no id any more once the notice arrives.
  const quintptr id = window_->internalWinId();
  if (id == 0 || static_cast<const xcb_destroy_notify_event_t*>(message)->window != id)
    return false;
  destroyed_ = id;
  // Closed from the event loop, not from inside Qt's reading of the event.
  QMetaObject::invokeMethod(
      window_,
      [window = window_] {
        if (QWindow* handle = window->windowHandle()) handle->close();
      },
      Qt::QueuedConnection);
  return false;
}
#else
bool WindowDestroyedWatch::nativeEventFilter(const QByteArray&, void*, qintptr*) {
  return false;
}
#endif

}  // namespace ui
