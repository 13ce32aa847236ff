#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

namespace ui {

// Keeps an entry at most kMaxLength characters long, counted as a person sees them (an emoji, a
// flag or an accented letter is one), since every repaint lays out the whole text and a pasted
// long text would keep the program busy. The limit holds a double's exact decimal form, the
// longest number a person can mean, with room for separators and an exponent.
//
// An edit that would make the text longer, however it comes in (typed, pasted, dropped, from an
// input method), is refused whole, never cut: the entry keeps its text and a message says why.
// The undo history is reset after enough edits, so that it stays bounded too.
class EntryLengthLimit : public QValidator {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 2000;
  // UTF-16 units inserted and removed before the undo history is reset: many full pastes and
  // clears.
  static constexpr qsizetype kHistoryLength = 64 * kMaxLength;

  // Applies the limit to `field`, which owns it.
  explicit EntryLengthLimit(QLineEdit* field);

  State validate(QString& text, int& pos) const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Refuse();
  void CountEdit(const QString& text);
  void ResetHistory();

  QLineEdit* field_;
  QString text_;
  // The units the next edit may replace whole: the selection, and what an input method replaces.
  qsizetype replaced_ = 0;
  qsizetype edited_ = 0;
};

}  // namespace ui
