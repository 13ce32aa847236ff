#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "EntryLengthLimit.h"
#include "PlotArea.h"
#include "WindowFixture.h"
#include "frmMandelbrot.h"

// Texts a user may put into any entry field, each run through the window. Either the run draws
// what the same entry written plainly draws, or the window reports the failure; in both cases
// the next run with the default entries draws as usual. (Texts longer than an entry takes are
// refused before any run: EntryLengthTest.)

namespace {

// How the text gets into the field.
enum class Input { Typed, Set, Pasted };

// What the run does with the text.
enum class Outcome { Draws, Unreadable, ZeroCount };

struct HostileText {
  const char* tag;
  QString text;
  Input input;
  // The value the text reads as, written plainly in the Russian format; null when the text
  // cannot be read at all.
  QString plain;
};

struct Field {
  const char* name;
  QString defaultText;
};

const Field kFields[] = {
    {"txtN", QStringLiteral("10")},   {"txtX1", QStringLiteral("0,6")},
    {"txtX2", QStringLiteral("0,6")}, {"txtQ1", QStringLiteral("0,7")},
    {"txtQ2", QStringLiteral("0,3")},
};

constexpr int kLimit = ui::EntryLengthLimit::kMaxLength;

QString Repeated(int count, char c) {
  return QString(count, QLatin1Char(c));
}

QList<HostileText> HostileTexts() {
  const QString unreadable;
  return {
      {"empty", QString(), Input::Set, QStringLiteral("0")},
      {"blanks only", QStringLiteral("   "), Input::Typed, QStringLiteral("0")},
      {"lone minus", QStringLiteral("-"), Input::Typed, QStringLiteral("0")},
      {"lone plus", QStringLiteral("+"), Input::Typed, QStringLiteral("0")},
      {"double minus", QStringLiteral("--1"), Input::Typed, QStringLiteral("0")},
      {"exponent without digits", QStringLiteral("1e"), Input::Typed, QStringLiteral("1")},
      {"exponent sign without digits", QStringLiteral("1e+"), Input::Typed, QStringLiteral("1")},
      {"beyond the double range", QStringLiteral("1e400"), Input::Typed, unreadable},
      {"negative beyond the double range", QStringLiteral("-1e400"), Input::Typed, unreadable},
      {"below the smallest subnormal", QStringLiteral("1e-400"), Input::Typed, QStringLiteral("0")},
      {"decimal comma, beyond the double range", QStringLiteral("1,5e400"), Input::Typed,
       unreadable},
      {"decimal comma, below the smallest subnormal", QStringLiteral("-2,4e-324"), Input::Typed,
       QStringLiteral("0")},
      {"nan", QStringLiteral("nan"), Input::Typed, QStringLiteral("0")},
      {"inf", QStringLiteral("inf"), Input::Typed, QStringLiteral("0")},
      {"hexadecimal float", QStringLiteral("0x1p3"), Input::Typed, QStringLiteral("0")},
      {"basic hexadecimal prefix", QStringLiteral("&H10"), Input::Typed, QStringLiteral("0")},
      {"several commas", QStringLiteral("1,2,3"), Input::Typed, QStringLiteral("1")},
      {"grouped with blanks", QStringLiteral("1 000 000,5"), Input::Typed,
       QStringLiteral("1000000,5")},
      {"arabic-indic digits", QStringLiteral("\u0661\u0662\u0663"), Input::Set,
       QStringLiteral("0")},
      {"full-width digits", QStringLiteral("\uff11\uff12"), Input::Set, QStringLiteral("0")},
      {"minus sign", QStringLiteral("\u22125"), Input::Typed, QStringLiteral("-5")},
      // The longest texts an entry takes.
      {"digits beyond the double range, filling the entry",
       QLatin1Char('1') + Repeated(kLimit - 1, '0'), Input::Pasted, unreadable},
      {"digits of a fraction, filling the entry", QStringLiteral("0,") + Repeated(kLimit - 2, '3'),
       Input::Pasted, QStringLiteral("0,3333333333333333")},
      {"exponent after digits filling the entry",
       QLatin1Char('2') + Repeated(kLimit - 7, '0') + QStringLiteral("e-") +
           QString::number(kLimit - 7),
       Input::Pasted, QStringLiteral("2")},
      {"NUL inside", QStringLiteral("12") + QChar(0) + QStringLiteral("3"), Input::Set,
       QStringLiteral("12")},
      {"pasted lines", QStringLiteral("0,5\r\n0,7\r\n"), Input::Pasted, QStringLiteral("0")},
      {"pasted line with its line break", QStringLiteral("2,5\n"), Input::Pasted,
       QStringLiteral("2,5")},
  };
}

}  // namespace

Q_DECLARE_METATYPE(Input)
Q_DECLARE_METATYPE(Outcome)

class HostileEntriesTest : public QObject, public WindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void hostileText_data();
  void hostileText();

 private:
  QImage Plot() const;
  void Run();
  QPointer<QMessageBox> Message() const;
  void Enter(QLineEdit* field, const QString& text, Input input);
  // Runs with the default entries and checks that no message appears.
  QImage DefaultRun();
};

void HostileEntriesTest::initTestCase() {
  PinLocale();
}

void HostileEntriesTest::init() {
  QVERIFY(OpenWindow());
}

void HostileEntriesTest::cleanup() {
  CloseWindow();
}

QImage HostileEntriesTest::Plot() const {
  QCoreApplication::processEvents();
  return Child<ui::PlotArea>("pctGraph")->grab().toImage();
}

void HostileEntriesTest::Run() {
  QTest::mouseClick(Child<QPushButton>("cmdCalc"), Qt::LeftButton);
}

QPointer<QMessageBox> HostileEntriesTest::Message() const {
  QCoreApplication::processEvents();
  return window_->findChild<QMessageBox*>();
}

void HostileEntriesTest::Enter(QLineEdit* field, const QString& text, Input input) {
  field->clear();
  switch (input) {
    case Input::Typed:
      // keyClicks takes ASCII only; other characters come as the text of a key press, as from a
      // keyboard layout that has them.
      for (const QChar c : text) {
        if (c.unicode() < 0x80) {
          QTest::keyClick(field, c.toLatin1());
        } else {
          QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
      }
      break;
    case Input::Set:
      field->setText(text);
      break;
    case Input::Pasted:
      QGuiApplication::clipboard()->setText(text);
      QTest::keySequence(field, QKeySequence::Paste);
      break;
  }
}

QImage HostileEntriesTest::DefaultRun() {
  for (const Field& f : kFields) Child<QLineEdit>(f.name)->setText(f.defaultText);
  QTest::keyClick(Child<QLineEdit>("txtN"), Qt::Key_Return);
  if (QMessageBox* box = Message()) {
    qWarning("unexpected message: %s", qPrintable(box->text()));
    return {};
  }
  return Plot();
}

void HostileEntriesTest::hostileText_data() {
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<QString>("text");
  QTest::addColumn<Input>("input");
  QTest::addColumn<QString>("plain");
  QTest::addColumn<Outcome>("outcome");

  for (const Field& f : kFields) {
    for (const HostileText& h : HostileTexts()) {
      Outcome outcome = Outcome::Draws;
      if (h.plain.isNull()) {
        outcome = Outcome::Unreadable;
      } else if (qstrcmp(f.name, "txtN") == 0 && h.plain == QLatin1String("0")) {
        outcome = Outcome::ZeroCount;
      }
      QTest::addRow("%s: %s", f.name, h.tag)
          << QByteArray(f.name) << h.text << h.input << h.plain << outcome;
    }
  }
}

void HostileEntriesTest::hostileText() {
  QFETCH(QByteArray, name);
  QFETCH(QString, text);
  QFETCH(Input, input);
  QFETCH(QString, plain);
  QFETCH(Outcome, outcome);

  const QImage defaults = DefaultRun();
  QVERIFY(!defaults.isNull());

  auto* field = Child<QLineEdit>(name.constData());
  Enter(field, text, input);
  QCOMPARE(field->text(), text);
  Run();
  QPointer<QMessageBox> box = Message();
  QCOMPARE(field->text(), text);

  if (outcome == Outcome::Draws) {
    QVERIFY2(!box, box ? qPrintable(box->text()) : "");
    const QImage drawn = Plot();
    field->setText(plain);
    Run();
    QVERIFY(!Message());
    QCOMPARE(drawn, Plot());
  } else {
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    const QString message = box->text();
    // The failing run leaves the earlier drawing as it was.
    QCOMPARE(Plot(), defaults);
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(!box);
    QCOMPARE(window_->focusWidget(), field);

    if (outcome == Outcome::Unreadable) {
      // The message quotes the beginning of the text and stays short however long it is.
      QVERIFY2(message.contains(QStringLiteral("«") + text.left(20)), qPrintable(message));
      QVERIFY2(message.size() < 200, qPrintable(message));
    } else {
      // The same message as for a count written as 0.
      field->setText(plain);
      Run();
      box = Message();
      QVERIFY(box);
      QCOMPARE(message, box->text());
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
      QTRY_VERIFY(!box);
    }
  }

  // The program carries on with the defaults.
  QCOMPARE(DefaultRun(), defaults);
}

QTEST_MAIN(HostileEntriesTest)
#include "HostileEntriesTest.moc"
