#include "DisplayCheck.h"

#include <QByteArray>
#include <QList>
#include <QMessageLogContext>
#include <QMutex>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace ui {

namespace {

// A text of a message's context, kept as the message was logged: null where it was null, which
// Qt's format tells from an empty text.
class HeldText {
 public:
  explicit HeldText(const char* text) : text_(text) {}
  const char* Get() const { return text_.isNull() ? nullptr : text_.constData(); }

 private:
  QByteArray text_;
};

struct HeldMessage {
  QtMsgType type;
  int line;
  HeldText file;
  HeldText function;
  HeldText category;
  QString text;
};

QMutex mutex;
// Qt's handler before this one; it stays set, for a thread that logs while Release runs.
QtMessageHandler previous = nullptr;
bool holding = false;
QList<HeldMessage> held;

// What Qt's X11 and Wayland platforms say when their display cannot be reached.
bool SaysUnreachable(const QString& text) {
  return text.startsWith(QLatin1String("could not connect to display")) ||
         text.startsWith(QLatin1String("Failed to create wl_display"));
}

std::string Shown(const char* name) {
  const QByteArray value = qgetenv(name);
  return std::string(name) + (value.isEmpty() ? " не задан" : "=" + value.toStdString());
}

void PassOn(const HeldMessage& message) {
  const QMessageLogContext context(message.file.Get(), message.line, message.function.Get(),
                                   message.category.Get());
  previous(message.type, context, message.text);
}

void PassHeldOn() {
  for (const HeldMessage& message : held) PassOn(message);
  held.clear();
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  QMutexLocker lock(&mutex);
  // Qt may still call this in a thread that logs while Release puts the previous handler back.
  if (!holding) {
    lock.unlock();
    previous(type, context, text);
    return;
  }
  HeldMessage message{type,
                      context.line,
                      HeldText(context.file),
                      HeldText(context.function),
                      HeldText(context.category),
                      text};
  if (type != QtFatalMsg) {
    held.append(std::move(message));
    return;
  }
  for (const HeldMessage& earlier : held) {
    if (!SaysUnreachable(earlier.text)) continue;
    const bool none =
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const std::string line =
        "mandelbrot-model: " +
        (none ? std::string("нет графического сеанса: DISPLAY и WAYLAND_DISPLAY не заданы")
              : "графический сеанс недоступен (" + Shown("DISPLAY") + ", " +
                    Shown("WAYLAND_DISPLAY") + ")") +
        "; окну нужен работающий сеанс X11 (DISPLAY) или Wayland (WAYLAND_DISPLAY).\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // Qt is half started and aborts once this returns: nothing of it is to be taken down.
    std::_Exit(1);
  }
  PassHeldOn();
  PassOn(message);
}

}  // namespace

DisplayCheck::DisplayCheck() {
  // Asked to abort at a warning, Qt would abort at one held back here, unseen.
  if (qEnvironmentVariableIsSet("QT_FATAL_WARNINGS") ||
      qEnvironmentVariableIsSet("QT_FATAL_CRITICALS"))
    return;
  QMutexLocker lock(&mutex);
  previous = qInstallMessageHandler(Hold);
  holding = true;
}

void DisplayCheck::Release() {
  QMutexLocker lock(&mutex);
  if (!holding) return;
  qInstallMessageHandler(previous);
  PassHeldOn();
  holding = false;
}

}  // namespace ui
