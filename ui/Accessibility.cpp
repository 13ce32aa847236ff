#include "Accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace ui {

namespace {

// Puts `iface` in place of whatever interface Qt made or would make for its widget: the cache of
// interfaces answers every later request for the widget with it, and deletes it with the widget.
void Replace(QAccessibleInterface* iface) {
  if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(iface->object()))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
  QAccessible::registerAccessibleInterface(iface);
}

// The places between the text's items of `type`, from 0 to the text's length, both included.
// QTextBoundaryFinder is walked forward from the start alone: the text interface Qt gives a line
// edit walks it in loops that never end where the finder answers -1 at the text's end
// (QAccessibleTextInterface::textAtOffset and its siblings, Qt 6.4), which freezes the program on
// a screen reader's word request at the caret after the last character.
QList<int> Boundaries(const QString& text, QAccessible::TextBoundaryType type) {
  QList<int> places{0};
  if (text.isEmpty()) return places;
  if (type == QAccessible::CharBoundary || type == QAccessible::WordBoundary) {
    QTextBoundaryFinder finder(type == QAccessible::CharBoundary ? QTextBoundaryFinder::Grapheme
                                                                 : QTextBoundaryFinder::Word,
                               text);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at <= text.size();
         at = finder.toNextBoundary())
      places.append(static_cast<int>(at));
  }
  // A sentence, a line and a paragraph of a one-line entry are its whole text.
  if (places.last() != text.size()) places.append(static_cast<int>(text.size()));
  return places;
}

class EntryAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
 public:
  explicit EntryAccessible(QLineEdit* entry)
      : QAccessibleWidget(entry, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Entry()->text();
    // The entry's own name says its row and part; the row's label would say the row alone.
    if (t == QAccessible::Name) return Entry()->accessibleName();
    return QAccessibleWidget::text(t);
  }

  void setText(QAccessible::Text t, const QString& text) override {
    if (t != QAccessible::Value) return QAccessibleWidget::setText(t, text);
    Entry()->setText(text);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !Entry()->isReadOnly();
    state.selectableText = true;
    if (Entry()->hasSelectedText()) state.selected = true;
    if (DialogShowsOver(Entry()->window())) state.disabled = true;
    return state;
  }

  // Text.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !Entry()->hasSelectedText()) return;
    *start = static_cast<int>(Entry()->selectionStart());
    *end = *start + static_cast<int>(Entry()->selectedText().size());
  }
  int selectionCount() const override { return Entry()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0) Entry()->deselect();
  }
  void setSelection(int index, int start, int end) override {
    if (index != 0) return;
    const int count = characterCount();
    start = std::clamp(start, 0, count);
    end = std::clamp(end, 0, count);
    Entry()->setSelection(start, end - start);
  }
  int cursorPosition() const override { return Entry()->cursorPosition(); }
  void setCursorPosition(int position) override { Entry()->setCursorPosition(position); }
  QString text(int start, int end) const override {
    const QString all = Entry()->text();
    start = std::clamp(start, 0, static_cast<int>(all.size()));
    end = std::clamp(end, start, static_cast<int>(all.size()));
    return all.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Entry()->text().size()); }

  QRect characterRect(int offset) const override {
    const QString all = Entry()->text();
    if (offset < 0 || offset >= all.size()) return {};
    // Measured from the caret, which the entry places after its own scrolling.
    const QFontMetrics metrics = Entry()->fontMetrics();
    const QRect caret = Entry()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int caretX = caret.center().x();
    const int left = caretX + metrics.horizontalAdvance(all.left(offset)) -
                     metrics.horizontalAdvance(all.left(Entry()->cursorPosition()));
    const QRect local(left, caret.top(), metrics.horizontalAdvance(all.mid(offset, 1)),
                      caret.height());
    return QRect(Entry()->mapToGlobal(local.topLeft()), local.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = Entry()->mapFromGlobal(point);
    if (!Entry()->rect().contains(local)) return -1;
    return Entry()->cursorPositionAt(local);
  }
  void scrollToSubstring(int start, int) override { Entry()->setCursorPosition(start); }

  // One run of the entry's default attributes covers its whole text, so that a screen reader,
  // which reads a value run by run, reads it to its last character.
  QString attributes(int offset, int* start, int* end) const override {
    const int count = characterCount();
    offset = Resolved(offset);
    if (offset < 0 || offset > count) {
      *start = *end = -1;
      return {};
    }
    *start = 0;
    *end = count;
    return {};
  }

  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                       int* end) const override {
    return Item(offset, type, 0, start, end);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                           int* end) const override {
    return Item(offset, type, -1, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                          int* end) const override {
    return Item(offset, type, 1, start, end);
  }

  // Editable text.
  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    const int count = characterCount();
    start = std::clamp(start, 0, count);
    end = std::clamp(end, start, count);
    Entry()->setSelection(start, end - start);
    Entry()->insert(text);
  }

 private:
  QLineEdit* Entry() const { return static_cast<QLineEdit*>(widget()); }

  // The offset that -2 (the caret) and -1 (the end) stand for.
  int Resolved(int offset) const {
    if (offset == -2) return cursorPosition();
    if (offset == -1) return characterCount();
    return offset;
  }

  // The item of `type` that holds `offset` (step 0), or the one before (-1) or after it (1). At the
  // end of the text no character is there, but the last word is: a caret after the last word
  // stands at that word. Where there is no such item, the text between the offsets is empty.
  QString Item(int offset, QAccessible::TextBoundaryType type, int step, int* start,
               int* end) const {
    const QString all = Entry()->text();
    const int count = static_cast<int>(all.size());
    offset = Resolved(offset);
    if (offset < 0 || offset > count) {
      *start = *end = -1;
      return {};
    }
    const QList<int> places = Boundaries(all, type);
    // The item [places[i], places[i + 1]) holds the offset.
    qsizetype i = std::upper_bound(places.begin(), places.end(), offset) - places.begin() - 1;
    if (offset == count && type != QAccessible::CharBoundary) i = places.size() - 2;
    i += step;
    if (i < 0 || i + 1 >= places.size()) {
      *start = *end = (i < 0 ? 0 : count);
      return {};
    }
    *start = places[i];
    *end = places[i + 1];
    return all.mid(*start, *end - *start);
  }
};

// A push button or a check box as Qt presents it, reported not sensitive while a dialog of its
// window shows.
class ButtonAccessible : public QAccessibleWidget {
 public:
  explicit ButtonAccessible(QAbstractButton* button)
      : QAccessibleWidget(button,
                          button->isCheckable() ? QAccessible::CheckBox : QAccessible::Button) {}

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    const QString own = widget()->accessibleName();
    return own.isEmpty() ? QString(Button()->text()).remove(QLatin1Char('&')) : own;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (Button()->isCheckable()) {
      state.checkable = true;
      state.checked = Button()->isChecked();
    }
    if (Button()->isDown()) state.pressed = true;
    const auto* push = qobject_cast<const QPushButton*>(Button());
    if (push && push->isDefault()) state.defaultButton = true;
    if (DialogShowsOver(widget()->window())) state.disabled = true;
    return state;
  }

  QStringList actionNames() const override {
    QStringList names;
    if (widget()->isEnabled()) names << (Button()->isCheckable() ? toggleAction() : pressAction());
    return names + QAccessibleWidget::actionNames();
  }

  // Clicked from the event loop, as Qt's own button interface does: the screen reader's request
  // is answered at once, however long the run that the click starts.
  void doAction(const QString& name) override {
    if (!widget()->isEnabled()) return;
    if (name == pressAction() || name == toggleAction())
      Button()->animateClick();
    else
      QAccessibleWidget::doAction(name);
  }

 private:
  QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

class WindowAccessible : public QAccessibleWidget {
 public:
  explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
};

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// What the window has last told, as a notification of its own that shows as it is told: a screen
// reader speaks a notification as it shows, wherever the keyboard is. Qt before 6.8 has no
// announcement, and sends a change of a name or a description without the new text, which Orca
// cannot speak.
class NotificationAccessible : public QAccessibleInterface {
 public:
  explicit NotificationAccessible(QWidget* window) : window_(window) {}

  void Tell(const QString& text) { text_ = text; }

  bool isValid() const override { return !window_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
  QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation) const override {
    return {};
  }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return window_ ? QAccessible::queryAccessibleInterface(window_) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? text_ : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return {}; }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override { return {}; }

 private:
  QPointer<QWidget> window_;
  QString text_;
};

// Holds the window's notification for as long as the window lives.
class Notifier : public QObject {
 public:
  explicit Notifier(QWidget* window)
      : QObject(window),
        notification_(new NotificationAccessible(window)),
        id_(QAccessible::registerAccessibleInterface(notification_)) {}
  ~Notifier() override { QAccessible::deleteAccessibleInterface(id_); }

  void Tell(const QString& text) {
    notification_->Tell(text);
    QAccessibleEvent event(notification_, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
  }

 private:
  NotificationAccessible* notification_;
  QAccessible::Id id_;
};
#endif

// Drops the keys a screen reader's commands are made of before a dialog or its buttons take them.
class ScreenReaderKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
      return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Insert || key->key() == Qt::Key_CapsLock) {
      if (type == QEvent::KeyPress) modifierHeld_ = true;
      if (type == QEvent::KeyRelease) modifierHeld_ = false;
      return true;
    }
    if (modifierHeld_ || key->key() == Qt::Key_Enter) return true;
    const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
    return key->key() == Qt::Key_Return && held != Qt::NoModifier;
  }

 private:
  bool modifierHeld_ = false;
};

}  // namespace

void KeepScreenReaderKeysFrom(QDialog* dialog) {
  auto* filter = new ScreenReaderKeyFilter(dialog);
  dialog->installEventFilter(filter);
  for (QWidget* child : dialog->findChildren<QWidget*>()) child->installEventFilter(filter);
}

void MakeEntryAccessible(QLineEdit* entry) {
  Replace(new EntryAccessible(entry));
}

void MakeButtonAccessible(QAbstractButton* button) {
  Replace(new ButtonAccessible(button));
}

void PresentAsWindow(QWidget* window) {
  Replace(new WindowAccessible(window));
}

bool DialogShowsOver(const QWidget* window) {
  const auto dialogs = window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
  return std::any_of(dialogs.begin(), dialogs.end(),
                     [](const QDialog* d) { return d->isWindow() && d->isVisible(); });
}

void Announce(QWidget* window, const QString& text) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleAnnouncementEvent event(window, text);
  QAccessible::updateAccessibility(&event);
#else
  if (!QAccessible::isActive()) return;
  Notifier* notifier = nullptr;
  for (QObject* child : window->children())
    if ((notifier = dynamic_cast<Notifier*>(child))) break;
  if (!notifier) notifier = new Notifier(window);
  notifier->Tell(text);
#endif
}

}  // namespace ui
