#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "EntryLengthLimit.h"
#include "PlotArea.h"
#include "WindowFixture.h"
#include "frmMandelbrot.h"

// The entries' length limit: a text that would make an entry longer is refused whole, however it
// comes in, and said so; a text at the limit is taken whole and read as its number. Characters
// are counted as a person sees them. (A drop or a middle click inserts its text the same way as
// these; a test cannot stage either here.)

namespace {

constexpr int kLimit = ui::EntryLengthLimit::kMaxLength;

// How a text comes into an entry.
enum class Way { CtrlV, ShiftInsert, ContextMenu, InputMethod };

// An edit made again and again.
enum class Edit {
  PasteAndClear,
  SamePasteOverAll,
  NearlySamePasteOverAll,
  InputMethodPutsBack,
  InputMethodPutsBackOverASelection
};

// The exact decimal form of the double nearest 0.6, padded with zeros to `length` characters:
// it reads as 0.6 exactly.
QString ExactSixTenths(qsizetype length) {
  QString text = QStringLiteral("0,59999999999999997779553950749686919152736663818359375");
  text.resize(length, QLatin1Char('0'));
  return text;
}

}  // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Edit)

class EntryLengthTest : public QObject, public WindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { PinLocale(); }
  void init() { QVERIFY(OpenWindow()); }
  void cleanup() { CloseWindow(); }

  void textBeyondTheLimitIsRefused_data();
  void textBeyondTheLimitIsRefused();
  void pasteAtTheLimitIsTakenWhole();
  void pasteOverASelectionCountsWhatStays();
  void typingAtTheLimitIsRefused();
  void charactersCountAsAPersonSeesThem_data();
  void charactersCountAsAPersonSeesThem();
  void textQtCutsIsRefusedWhole();
  void undoHistoryStaysBounded_data();
  void undoHistoryStaysBounded();
  void undoReachesEveryEditWithinTheBound();

 private:
  void Insert(QLineEdit* field, const QString& text, Way way);
  // The notice about `field`, once shown; dismisses it and checks that focus went back.
  void ExpectNotice(QLineEdit* field);
  QImage Plot() const;
};

void EntryLengthTest::Insert(QLineEdit* field, const QString& text, Way way) {
  switch (way) {
    case Way::CtrlV:
      QGuiApplication::clipboard()->setText(text);
      QTest::keySequence(field, QKeySequence::Paste);
      break;
    case Way::ShiftInsert:
      QGuiApplication::clipboard()->setText(text);
      QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
      break;
    case Way::ContextMenu: {
      QGuiApplication::clipboard()->setText(text);
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                              field->mapToGlobal(QPoint(5, 5)));
      QApplication::sendEvent(field, &event);
      QTRY_VERIFY(QApplication::activePopupWidget());
      // Qt's own menu, its items known by their (untranslated) texts.
      QAction* paste = nullptr;
      for (QAction* action : QApplication::activePopupWidget()->actions())
        if (action->text().startsWith(QLatin1String("&Paste"))) paste = action;
      QVERIFY(paste);
      paste->trigger();
      // The message box, once shown, has closed the menu.
      if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
      break;
    }
    case Way::InputMethod: {
      QInputMethodEvent event;
      event.setCommitString(text);
      QApplication::sendEvent(field, &event);
      break;
    }
  }
}

void EntryLengthTest::ExpectNotice(QLineEdit* field) {
  QPointer<QMessageBox> box = window_->findChild<QMessageBox*>(QStringLiteral("msgEntryTooLong"));
  QVERIFY(box);
  QTRY_VERIFY(box->isVisible());
  QCOMPARE(box->text(), QStringLiteral("Слишком длинный текст: в поле «%1» помещается не более "
                                       "2\u00a0000 знаков. Поле не изменено.")
                            .arg(field->accessibleName()));
  QCOMPARE(box->windowTitle(), QStringLiteral("Текст не помещается"));
  QCOMPARE(box->icon(), QMessageBox::Warning);
  QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  QTRY_VERIFY(!box);
  QTRY_COMPARE(window_->focusWidget(), field);
}

QImage EntryLengthTest::Plot() const {
  QCoreApplication::processEvents();
  return Child<ui::PlotArea>("pctGraph")->grab().toImage();
}

void EntryLengthTest::textBeyondTheLimitIsRefused_data() {
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<Way>("way");
  QTest::addColumn<int>("length");

  const struct {
    const char* tag;
    Way way;
  } ways[] = {
      {"Ctrl+V", Way::CtrlV},
      {"Shift+Insert", Way::ShiftInsert},
      {"context menu", Way::ContextMenu},
      {"input method", Way::InputMethod},
  };
  for (const auto& w : ways) {
    QTest::addRow("%s, one character too many", w.tag) << QByteArray("txtQ1") << w.way << kLimit;
    QTest::addRow("%s, ten million characters", w.tag) << QByteArray("txtN") << w.way << 10'000'000;
  }
}

void EntryLengthTest::textBeyondTheLimitIsRefused() {
  QFETCH(QByteArray, name);
  QFETCH(Way, way);
  QFETCH(int, length);

  auto* field = Child<QLineEdit>(name.constData());
  const QString before = field->text();
  field->setFocus();
  field->setCursorPosition(1);
  // The text already there and the pasted one together exceed the limit.
  const QString text(length - before.size() + 1, QLatin1Char('7'));
  Insert(field, text, way);

  QCOMPARE(field->text(), before);
  QVERIFY(!field->isUndoAvailable());
  ExpectNotice(field);
}

void EntryLengthTest::pasteAtTheLimitIsTakenWhole() {
  QTest::keyClick(Child<QLineEdit>("txtN"), Qt::Key_Return);
  const QImage defaults = Plot();

  auto* field = Child<QLineEdit>("txtX1");
  field->setFocus();
  field->selectAll();
  const QString text = ExactSixTenths(kLimit);
  QGuiApplication::clipboard()->setText(text);
  QTest::keySequence(field, QKeySequence::Paste);
  QCOMPARE(field->text(), text);
  QVERIFY(!window_->findChild<QMessageBox*>());

  // It reads as 0.6, the default: the run draws the same.
  QTest::mouseClick(Child<QPushButton>("cmdCalc"), Qt::LeftButton);
  QVERIFY(!window_->findChild<QMessageBox*>());
  QCOMPARE(Plot(), defaults);
}

void EntryLengthTest::pasteOverASelectionCountsWhatStays() {
  auto* field = Child<QLineEdit>("txtX2");
  field->setText(ExactSixTenths(kLimit));
  field->setFocus();
  field->setSelection(2, kLimit - 2);
  const QString text(kLimit - 2, QLatin1Char('5'));
  QGuiApplication::clipboard()->setText(text);
  QTest::keySequence(field, QKeySequence::Paste);
  QCOMPARE(field->text(), QStringLiteral("0,") + text);
  QVERIFY(!window_->findChild<QMessageBox*>());
}

void EntryLengthTest::typingAtTheLimitIsRefused() {
  auto* field = Child<QLineEdit>("txtQ2");
  const QString full = ExactSixTenths(kLimit);
  field->setText(full);
  field->setFocus();
  field->setCursorPosition(kLimit);
  QTest::keyClick(field, Qt::Key_5);
  QCOMPARE(field->text(), full);
  ExpectNotice(field);

  // A key that replaces a selected character keeps the length, and is taken.
  field->setSelection(kLimit - 1, 1);
  QTest::keyClick(field, Qt::Key_5);
  QCOMPARE(field->text(), full.first(kLimit - 1) + QLatin1Char('5'));
  QVERIFY(!window_->findChild<QMessageBox*>());
}

void EntryLengthTest::charactersCountAsAPersonSeesThem_data() {
  QTest::addColumn<QString>("character");
  QTest::newRow("digit") << QStringLiteral("7");
  QTest::newRow("emoji beyond the Basic Multilingual Plane") << QStringLiteral("\U0001F600");
  QTest::newRow("flag of two regional indicators") << QStringLiteral("\U0001F1F7\U0001F1FA");
  QTest::newRow("letter with a combining accent") << QStringLiteral("e\u0301");
  QTest::newRow("family of three joined emoji")
      << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
}

void EntryLengthTest::charactersCountAsAPersonSeesThem() {
  QFETCH(QString, character);

  auto* field = Child<QLineEdit>("txtX2");
  field->setFocus();
  field->selectAll();
  const QString full = character.repeated(kLimit);
  QGuiApplication::clipboard()->setText(full);
  QTest::keySequence(field, QKeySequence::Paste);
  QCOMPARE(field->text(), full);
  QVERIFY(!window_->findChild<QMessageBox*>());

  field->selectAll();
  QGuiApplication::clipboard()->setText(character.repeated(kLimit + 1));
  QTest::keySequence(field, QKeySequence::Paste);
  QCOMPARE(field->text(), full);
  ExpectNotice(field);
}

// One character longer than Qt takes in: Qt cuts it before the limit sees it, which must not
// pass a part of it.
void EntryLengthTest::textQtCutsIsRefusedWhole() {
  auto* field = Child<QLineEdit>("txtQ1");
  const QString before = field->text();
  field->setFocus();
  QGuiApplication::clipboard()->setText(QLatin1Char('a') +
                                        QString(2 * field->maxLength(), QChar(0x0301)));
  QTest::keySequence(field, QKeySequence::Paste);
  QCOMPARE(field->text(), before);
  ExpectNotice(field);
}

void EntryLengthTest::undoHistoryStaysBounded_data() {
  QTest::addColumn<Edit>("edit");
  QTest::newRow("paste, then clear") << Edit::PasteAndClear;
  QTest::newRow("the same text pasted over all of it") << Edit::SamePasteOverAll;
  QTest::newRow("a text one character apart pasted over all of it") << Edit::NearlySamePasteOverAll;
  QTest::newRow("an input method putting back the same text") << Edit::InputMethodPutsBack;
  QTest::newRow("an input method replacing a selection and the text after it with the same text")
      << Edit::InputMethodPutsBackOverASelection;
}

// Qt keeps an undo record for every character pasted, cleared or replaced, even by itself;
// after enough of them the history starts afresh, so that editing again and again cannot fill
// the memory. Events are processed after each edit, as the program's event loop does.
void EntryLengthTest::undoHistoryStaysBounded() {
  QFETCH(Edit, edit);

  auto* field = Child<QLineEdit>("txtX1");
  field->setFocus();
  const QString text = ExactSixTenths(kLimit);
  QString other = text;
  other[kLimit / 2] = QLatin1Char('1');
  if (edit != Edit::PasteAndClear) field->setText(text);
  // Each cycle here inserts a whole text of the limit's length and removes as much, a record for
  // every unit in Qt's history: the history may hold no more cycles than this.
  constexpr int kCyclesHeld = ui::EntryLengthLimit::kHistoryLength / (2 * kLimit);
  constexpr int kCycles = 900;
  int held = 0;
  int mostHeld = 0;
  for (int i = 0; i < kCycles; ++i) {
    switch (edit) {
      case Edit::PasteAndClear:
        QGuiApplication::clipboard()->setText(text);
        QTest::keySequence(field, QKeySequence::Paste);
        QTest::keySequence(field, QKeySequence::SelectAll);
        QTest::keyClick(field, Qt::Key_Delete);
        break;
      case Edit::SamePasteOverAll:
      case Edit::NearlySamePasteOverAll:
        QGuiApplication::clipboard()->setText(edit == Edit::SamePasteOverAll || i % 2 ? text
                                                                                      : other);
        QTest::keySequence(field, QKeySequence::SelectAll);
        QTest::keySequence(field, QKeySequence::Paste);
        break;
      case Edit::InputMethodPutsBack: {
        QInputMethodEvent event;
        event.setCommitString(text, -field->cursorPosition(), kLimit);
        QApplication::sendEvent(field, &event);
        break;
      }
      case Edit::InputMethodPutsBackOverASelection: {
        // Qt removes the selection, the first half, then the half that follows the cursor.
        field->setSelection(0, kLimit / 2);
        QInputMethodEvent event;
        event.setCommitString(text, 0, kLimit / 2);
        QApplication::sendEvent(field, &event);
        break;
      }
    }
    QCoreApplication::processEvents();
    // The history is empty just after it starts afresh.
    held = field->isUndoAvailable() ? held + 1 : 0;
    mostHeld = std::max(mostHeld, held);
  }
  QCOMPARE(field->text(), edit == Edit::PasteAndClear ? QString() : text);
  QVERIFY2(mostHeld <= kCyclesHeld,
           qPrintable(QStringLiteral("%1 cycles held, not more than %2 may be")
                          .arg(mostHeld)
                          .arg(kCyclesHeld)));
}

// Undoing moves through what Qt keeps without adding to it: every edit the history holds can be
// undone, and redone.
void EntryLengthTest::undoReachesEveryEditWithinTheBound() {
  auto* field = Child<QLineEdit>("txtX1");
  field->setFocus();
  const QString first = field->text();
  // Pastes of whole texts over all of it, half what the history holds.
  constexpr int kPastes = ui::EntryLengthLimit::kHistoryLength / (4 * kLimit);
  for (int i = 0; i < kPastes; ++i) {
    QGuiApplication::clipboard()->setText(ExactSixTenths(kLimit - i));
    QTest::keySequence(field, QKeySequence::SelectAll);
    QTest::keySequence(field, QKeySequence::Paste);
  }
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kPastes; ++i) {
      QVERIFY2(field->isUndoAvailable(), qPrintable(QString::number(i)));
      field->undo();
      QCoreApplication::processEvents();
    }
    QCOMPARE(field->text(), first);
    for (int i = 0; i < kPastes; ++i) {
      QVERIFY2(field->isRedoAvailable(), qPrintable(QString::number(i)));
      field->redo();
      QCoreApplication::processEvents();
    }
    QCOMPARE(field->text(), ExactSixTenths(kLimit - kPastes + 1));
  }
}

QTEST_MAIN(EntryLengthTest)
#include "EntryLengthTest.moc"
