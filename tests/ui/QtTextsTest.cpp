// Qt's own texts in the window, the entries' context menu and the standard buttons, in Russian as
// the rest of the interface.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "QtTranslations.h"
#include "WindowFixture.h"

class QtTextsTest : public QObject, WindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init() { QVERIFY(OpenWindow()); }
  void cleanup() { CloseWindow(); }
  void contextMenu_data();
  void contextMenu();
  void standardButton();
};

void QtTextsTest::initTestCase() {
  PinLocale();
  if (!ui::InstallQtTranslations(*qApp)) {
#ifdef MANDELBROT_REQUIRE_ALL_TESTS
    QFAIL("Qt's translations (qtbase_ru.qm) were not found");
#else
    const char reason[] =
        "not installed: Qt's translations, qtbase_ru.qm (Debian: apt install "
        "qt6-translations-l10n)";
    // ctest's summary names the reason from the file SKIP_REASON_FILE names.
    QFile file(qEnvironmentVariable("SKIP_REASON_FILE"));
    if (!file.fileName().isEmpty() && QDir().mkpath(QFileInfo(file).path()) &&
        file.open(QIODevice::WriteOnly))
      file.write(QByteArray(reason) + '\n');
    QSKIP(reason);
#endif
  }
}

void QtTextsTest::contextMenu_data() {
  QTest::addColumn<QString>("entry");
  QTest::newRow("point z, real part") << QStringLiteral("txtX1");
  QTest::newRow("iteration count") << QStringLiteral("txtN");
}

// The menu that a right click on the entry opens, as the user sees it, with text typed and
// selected so that every action is there.
void QtTextsTest::contextMenu() {
  QFETCH(QString, entry);
  auto* field = Child<QLineEdit>(qPrintable(entry));
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, QStringLiteral("1"));
  field->selectAll();
  QContextMenuEvent click(QContextMenuEvent::Mouse, field->rect().center(),
                          field->mapToGlobal(field->rect().center()));
  QApplication::sendEvent(field, &click);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  QVERIFY2(menu, "the right click opened no menu");
  QStringList texts;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) texts << action->text().section(QLatin1Char('\t'), 0, 0);
  }
  menu->close();
  const QStringList expected = {
      QStringLiteral("&Отменить действие"), QStringLiteral("&Повторить действие"),
      QStringLiteral("&Вырезать"),          QStringLiteral("&Копировать"),
      QStringLiteral("В&ставить"),          QStringLiteral("Удалить"),
      QStringLiteral("Выделить всё"),
  };
  QCOMPARE(texts, expected);
}

void QtTextsTest::standardButton() {
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
}

QTEST_MAIN(QtTextsTest)
#include "QtTextsTest.moc"
