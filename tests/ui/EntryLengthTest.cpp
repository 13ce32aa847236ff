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

#include "WindowFixture.h"
#include "ui/EntryLengthLimit.h"
#include "ui/PlotArea.h"
#include "ui/frmMandelbrot.h"

// The entries' length limit: a text that would make an entry longer is refused whole, however it
// comes in, and said so; a text at the limit is taken whole and read as its number. (A drop or a
// middle click inserts its text the same way as these; a test cannot stage either here.)

namespace {

constexpr int kLimit = ui::EntryLengthLimit::kMaxLength;

// How a text comes into an entry.
enum class Way { CtrlV, ShiftInsert, ContextMenu, InputMethod };

// The exact decimal form of the double nearest 0.6, padded with zeros to `length` characters:
// it reads as 0.6 exactly.
QString ExactSixTenths(qsizetype length) {
  QString text = QStringLiteral("0,59999999999999997779553950749686919152736663818359375");
  text.resize(length, QLatin1Char('0'));
  return text;
}

}  // namespace

Q_DECLARE_METATYPE(Way)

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
  void undoHistoryStaysBounded();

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

// Qt keeps an undo record for every character pasted or cleared; after enough of them the
// history starts afresh, so that pasting and clearing again and again cannot fill the memory.
void EntryLengthTest::undoHistoryStaysBounded() {
  auto* field = Child<QLineEdit>("txtX1");
  field->setFocus();
  const QString text = ExactSixTenths(kLimit);
  QGuiApplication::clipboard()->setText(text);
  constexpr int kCycles = 3 * ui::EntryLengthLimit::kHistoryLength / (2 * kLimit);
  for (int i = 0; i < kCycles; ++i) {
    QTest::keySequence(field, QKeySequence::Paste);
    QTest::keySequence(field, QKeySequence::SelectAll);
    QTest::keyClick(field, Qt::Key_Delete);
  }
  QCoreApplication::processEvents();
  QCOMPARE(field->text(), QString());

  int steps = 0;
  while (field->isUndoAvailable() && steps <= 2 * kCycles) {
    field->undo();
    ++steps;
  }
  QVERIFY2(steps < kCycles, qPrintable(QString::number(steps)));
}

QTEST_MAIN(EntryLengthTest)
#include "EntryLengthTest.moc"
