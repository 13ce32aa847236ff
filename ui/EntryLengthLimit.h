#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

namespace ui {

// Keeps an entry at most kMaxLength characters long. Every repaint of an entry lays out its
// whole text, about 0.19 µs a character: a full entry repaints in some 0.4 ms, where a pasted
// megabyte took 0.2 s at every blink of the cursor and kept the program busy for good. The
// longest number a person can mean, a double's exact decimal form, has 1 077 characters
// (−2^−1074 written out: a sign, "0," and 1 074 decimals); the limit leaves room beside it
// for group separators, blanks and an exponent.
//
// Characters are counted as a person sees them: an emoji, a flag or a letter with its accents
// is one, however many code points and UTF-16 units it takes. The message names that count.
//
// An edit that would make the text longer, typed, pasted (keys, context menu, middle click),
// dropped or committed by an input method, is refused whole, never cut: the entry keeps its
// text and a message says why. The entry's validator does it, which Qt consults after every
// edit and which makes Qt undo an edit it finds invalid. Qt's own maximum length, 32 767 UTF-16
// units, only bounds what Qt takes in of a longer text (it records every inserted unit for
// undo) before the validator refuses it; a text Qt has cut there is refused too. The undo
// history is reset after enough edits, so that it stays bounded too.
class EntryLengthLimit : public QValidator {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 2000;
  // UTF-16 units inserted and removed before the undo history is reset: many full pastes and
  // clears, a few megabytes at most.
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
