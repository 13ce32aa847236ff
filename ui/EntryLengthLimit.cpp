#include "EntryLengthLimit.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <algorithm>

#include "Characters.h"
#include "Counts.h"
#include "WindowMessage.h"

namespace ui {

EntryLengthLimit::EntryLengthLimit(QLineEdit* field)
    : QValidator(field), field_(field), text_(field->text()) {
  field->setValidator(this);
  field->installEventFilter(this);
  connect(field, &QLineEdit::inputRejected, this, &EntryLengthLimit::Refuse);
  connect(field, &QLineEdit::textChanged, this, &EntryLengthLimit::CountEdit);
  // Qt reports a selection an edit removes only after the edit's textChanged.
  connect(field, &QLineEdit::selectionChanged, this,
          [this] { replaced_ = field_->selectionLength(); });
}

QValidator::State EntryLengthLimit::validate(QString& text, int&) const {
  // Every character takes at least one unit.
  if (text.size() <= kMaxLength) return Acceptable;
  if (text.size() >= field_->maxLength()) return Invalid;
  return FirstCharacters(text, kMaxLength).size() == text.size() ? Acceptable : Invalid;
}

// An input method may replace text beside the cursor with what it commits: Qt removes the
// selection first, then the range the input method replaces.
bool EntryLengthLimit::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::InputMethod) {
    replaced_ =
        field_->selectionLength() + static_cast<QInputMethodEvent*>(event)->replacementLength();
  }
  return false;
}

void EntryLengthLimit::Refuse() {
  QWidget* window = field_->window();
  if (window->findChild<QMessageBox*>(QStringLiteral("msgEntryTooLong"))) return;
  ShowWarning(
      window, QStringLiteral("msgEntryTooLong"), tr("Текст не помещается"),
      tr("Слишком длинный текст: в поле «%1» помещается не более %2 знаков. Поле не изменено.")
          .arg(field_->accessibleName(), CountText(kMaxLength)));
}

// Qt keeps one undo record for each UTF-16 unit an edit inserts or removes, for as long as the
// entry lives. An edit that replaces a selection removes all of it and inserts anew, even where
// it puts back the same text; any other edit records at least the part that differs between the
// text before and after, their common beginning and end left out. The larger of the two counts
// is never less than what Qt stores. An undo, or a redo with more left, moves through what Qt
// keeps and adds nothing.
void EntryLengthLimit::CountEdit(const QString& text) {
  const auto prefix = std::mismatch(text_.cbegin(), text_.cend(), text.cbegin(), text.cend());
  const qsizetype common = prefix.first - text_.cbegin();
  const auto suffix =
      std::mismatch(text_.crbegin(), text_.crend() - common, text.crbegin(), text.crend() - common);
  const qsizetype same = common + (suffix.first - text_.crbegin());
  const qsizetype differing = (text_.size() - same) + (text.size() - same);
  const qsizetype replacing = 2 * std::min(replaced_, text_.size()) + text.size() - text_.size();
  if (!field_->isRedoAvailable()) edited_ += std::max(differing, replacing);
  text_ = text;
  replaced_ = field_->selectionLength();
  if (edited_ > kHistoryLength)
    QMetaObject::invokeMethod(this, &EntryLengthLimit::ResetHistory, Qt::QueuedConnection);
}

// Setting the same text again empties the undo history; the cursor and the selection stay.
void EntryLengthLimit::ResetHistory() {
  if (edited_ <= kHistoryLength) return;
  const int cursor = field_->cursorPosition();
  const int start = field_->selectionStart();
  const int length = field_->selectionLength();
  field_->setText(field_->text());
  edited_ = 0;
  if (start < 0) {
    field_->setCursorPosition(cursor);
  } else if (cursor == start) {
    field_->setSelection(start + length, -length);
  } else {
    field_->setSelection(start, length);
  }
}

}  // namespace ui
