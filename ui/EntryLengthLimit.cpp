#include "ui/EntryLengthLimit.h"

#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMetaObject>
#include <algorithm>

#include "ui/WindowMessage.h"

namespace ui {

EntryLengthLimit::EntryLengthLimit(QLineEdit* field)
    : QValidator(field), field_(field), text_(field->text()) {
  field->setValidator(this);
  connect(field, &QLineEdit::inputRejected, this, &EntryLengthLimit::Refuse);
  connect(field, &QLineEdit::textChanged, this, &EntryLengthLimit::CountEdit);
}

QValidator::State EntryLengthLimit::validate(QString& text, int&) const {
  return text.size() <= kMaxLength ? Acceptable : Invalid;
}

void EntryLengthLimit::Refuse() {
  QWidget* window = field_->window();
  if (window->findChild<QMessageBox*>(QStringLiteral("msgEntryTooLong"))) return;
  ShowWarning(
      window, QStringLiteral("msgEntryTooLong"),
      tr("Слишком длинный текст: в поле «%1» помещается не более %2 знаков. Поле не изменено.")
          .arg(field_->accessibleName(), QLocale().toString(kMaxLength)));
}

// Qt keeps one undo record for each character an edit inserts or removes, for as long as the
// entry lives. Counted here from the text before and after, the changed part between their
// common beginning and end.
void EntryLengthLimit::CountEdit(const QString& text) {
  const auto prefix = std::mismatch(text_.cbegin(), text_.cend(), text.cbegin(), text.cend());
  const qsizetype common = prefix.first - text_.cbegin();
  const auto suffix =
      std::mismatch(text_.crbegin(), text_.crend() - common, text.crbegin(), text.crend() - common);
  const qsizetype same = common + (suffix.first - text_.crbegin());
  edited_ += (text_.size() - same) + (text.size() - same);
  text_ = text;
  if (edited_ > kHistoryLength)
    QMetaObject::invokeMethod(this, &EntryLengthLimit::ResetHistory, Qt::QueuedConnection);
}

// Setting the same text again empties the undo history; the cursor and the selection stay.
void EntryLengthLimit::ResetHistory() {
  if (edited_ <= kHistoryLength) return;
  edited_ = 0;
  const int cursor = field_->cursorPosition();
  const int start = field_->selectionStart();
  const int length = field_->selectedText().size();
  field_->setText(field_->text());
  if (start < 0) {
    field_->setCursorPosition(cursor);
  } else if (cursor == start) {
    field_->setSelection(start + length, -length);
  } else {
    field_->setSelection(start, length);
  }
}

}  // namespace ui
