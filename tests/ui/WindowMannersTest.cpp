#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <utility>

#include "PlotArea.h"
#include "WindowFixture.h"

// How the window and its dialogs live with the window system, as far as Qt's offscreen platform
// shows it: a request to be maximised or full screen is answered at the fixed size, a window that
// a dialog stands in for takes no input until the dialog is gone, and activated meanwhile it hands
// the keyboard focus to the dialog; closing the window closes its dialog. What only a real window
// system shows is left to the tests under an X server and a compositor.

namespace {

enum class Which { Window, Progress, Message };

constexpr Qt::WindowStates kLargeStates = Qt::WindowMaximized | Qt::WindowFullScreen;

}  // namespace

Q_DECLARE_METATYPE(Which)

class WindowMannersTest : public QObject, public WindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { PinLocale(); }
  void init() { QVERIFY(OpenWindow()); }
  void cleanup() { CloseWindow(); }

  void largeStateIsAnsweredAtTheFixedSize_data();
  void largeStateIsAnsweredAtTheFixedSize();
  void dialogsOfferNeitherMaximiseNorMinimise_data();
  void dialogsOfferNeitherMaximiseNorMinimise();
  void windowTakesNoInputWhileADialogShows_data();
  void windowTakesNoInputWhileADialogShows();
  void activatedWindowHandsTheFocusToItsDialog_data();
  void activatedWindowHandsTheFocusToItsDialog();
  void closingTheWindowClosesItsDialog_data();
  void closingTheWindowClosesItsDialog();
  void dialogsShowCentredOnTheWindowWithinTheScreen_data();
  void dialogsShowCentredOnTheWindowWithinTheScreen();
  void windowIsPlacedByTheSystem();

 private:
  // Calls `use` with WHICH shown: the window itself, the progress dialog of a long run (from
  // inside the run, which is cancelled once `use` returns, unless it ended it already), or the
  // message box of a run with a zero count (left open).
  void WithShown(Which which, const std::function<void(QWidget*)>& use);
  static void AddDialogRows();
};

void WindowMannersTest::WithShown(Which which, const std::function<void(QWidget*)>& use) {
  auto* txtN = Child<QLineEdit>("txtN");
  switch (which) {
    case Which::Window:
      use(window_.get());
      return;
    case Which::Message: {
      txtN->setText(QStringLiteral("0"));
      QTest::keyClick(txtN, Qt::Key_Return);
      auto* box = window_->findChild<QMessageBox*>();
      QVERIFY(box && box->isVisible());
      use(box);
      return;
    }
    case Which::Progress: {
      // A billion iterations of a bounded orbit that comes back to no point within billions (c
      // on the edge of a Siegel disc): minutes, unless cancelled.
      Child<QLineEdit>("txtX1")->setText(QStringLiteral("0"));
      Child<QLineEdit>("txtX2")->setText(QStringLiteral("0"));
      Child<QLineEdit>("txtQ1")->setText(QStringLiteral("-0,3905408702184"));
      Child<QLineEdit>("txtQ2")->setText(QStringLiteral("-0,5867879073469687"));
      txtN->setText(QStringLiteral("1000000000"));
      bool used = false;
      QTimer watcher;
      watcher.setInterval(20);
      connect(&watcher, &QTimer::timeout, this, [&] {
        auto* dialog = window_->findChild<QProgressDialog*>();
        if (!dialog || !dialog->isVisible() || dialog->value() <= 0) return;
        watcher.stop();
        used = true;
        const QPointer<QProgressDialog> guard(dialog);
        use(dialog);
        if (guard) guard->cancel();
      });
      watcher.start();
      QTest::keyClick(txtN, Qt::Key_Return);
      QVERIFY(used);
      QVERIFY(!window_->findChild<QProgressDialog*>());
      return;
    }
  }
}

void WindowMannersTest::AddDialogRows() {
  QTest::addColumn<Which>("which");
  QTest::newRow("progress dialog") << Which::Progress;
  QTest::newRow("message box") << Which::Message;
}

void WindowMannersTest::largeStateIsAnsweredAtTheFixedSize_data() {
  QTest::addColumn<Which>("which");
  QTest::addColumn<Qt::WindowState>("state");
  QTest::newRow("window maximised") << Which::Window << Qt::WindowMaximized;
  QTest::newRow("window full screen") << Which::Window << Qt::WindowFullScreen;
  QTest::newRow("progress dialog maximised") << Which::Progress << Qt::WindowMaximized;
  QTest::newRow("progress dialog full screen") << Which::Progress << Qt::WindowFullScreen;
  QTest::newRow("message box maximised") << Which::Message << Qt::WindowMaximized;
  QTest::newRow("message box full screen") << Which::Message << Qt::WindowFullScreen;
}

// The offscreen platform grants the state at once, at the screen's size, as a window manager
// that insists would; the window asks to be normal again and takes its size back.
void WindowMannersTest::largeStateIsAnsweredAtTheFixedSize() {
  QFETCH(Which, which);
  QFETCH(Qt::WindowState, state);
  WithShown(which, [&](QWidget* shown) {
    const QSize size = shown->size();
    QCOMPARE(shown->minimumSize(), size);
    QCOMPARE(shown->maximumSize(), size);
    bool granted = false;
    QWindow* handle = shown->windowHandle();
    const QMetaObject::Connection watch =
        connect(handle, &QWindow::windowStateChanged, this,
                [&](Qt::WindowState now) { granted = granted || now == state; });
    handle->setWindowStates(state);
    const bool answered = QTest::qWaitFor([&] {
      return granted && !(shown->windowState() & kLargeStates) && shown->size() == size &&
             shown->maximumSize() == size;
    });
    disconnect(watch);
    QVERIFY2(granted, "the platform never granted the state");
    QVERIFY2(answered, qPrintable(QStringLiteral("state %1 at %2 x %3")
                                      .arg(int(shown->windowState()))
                                      .arg(shown->width())
                                      .arg(shown->height())));
  });
}

void WindowMannersTest::dialogsOfferNeitherMaximiseNorMinimise_data() {
  AddDialogRows();
}

void WindowMannersTest::dialogsOfferNeitherMaximiseNorMinimise() {
  QFETCH(Which, which);
  WithShown(which, [&](QWidget* dialog) {
    const Qt::WindowFlags flags = dialog->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    // Its title bar holds the window's caption as whole as the window's own does.
    if (which == Which::Progress) QVERIFY(dialog->width() >= window_->width());
  });
}

void WindowMannersTest::windowTakesNoInputWhileADialogShows_data() {
  AddDialogRows();
}

void WindowMannersTest::windowTakesNoInputWhileADialogShows() {
  QFETCH(Which, which);
  auto* chkView = Child<QCheckBox>("chkView");
  auto* txtX1 = Child<QLineEdit>("txtX1");
  QWindow* handle = window_->windowHandle();
  const QPoint option = chkView->mapTo(window_.get(), chkView->rect().center());
  WithShown(which, [&](QWidget* dialog) {
    const QString text = txtX1->text();
    QTest::mouseClick(handle, Qt::LeftButton, {}, option);
    QTest::keyClick(handle, Qt::Key_Backspace);
    QTest::keyClick(handle, Qt::Key_1);
    QVERIFY(!chkView->isChecked());
    QCOMPARE(txtX1->text(), text);
    if (which == Which::Message) dialog->close();
  });
  QTRY_VERIFY(!window_->findChild<QMessageBox*>());

  QTest::mouseClick(handle, Qt::LeftButton, {}, option);
  QVERIFY(chkView->isChecked());
  txtX1->setFocus();
  txtX1->selectAll();
  QTest::keyClick(handle, Qt::Key_1);
  QCOMPARE(txtX1->text(), QStringLiteral("1"));
}

void WindowMannersTest::activatedWindowHandsTheFocusToItsDialog_data() {
  AddDialogRows();
}

// The user clicks the window while its dialog shows, then presses the key that answers the
// dialog: Escape cancels the run, Enter dismisses the message.
void WindowMannersTest::activatedWindowHandsTheFocusToItsDialog() {
  QFETCH(Which, which);
  WithShown(which, [&](QWidget* dialog) {
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    bool windowActivated = false;
    const QMetaObject::Connection watch =
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [&](QWindow* focus) {
          windowActivated = windowActivated || focus == window_->windowHandle();
        });
    window_->activateWindow();
    const bool handedBack = QTest::qWaitFor([&] {
      return windowActivated && QGuiApplication::focusWindow() == dialog->windowHandle();
    });
    disconnect(watch);
    QVERIFY2(windowActivated, "the window was never activated");
    QVERIFY(handedBack);
    const QPointer<QWidget> guard(dialog);
    QTest::keyClick(QGuiApplication::focusWindow(),
                    which == Which::Progress ? Qt::Key_Escape : Qt::Key_Return);
    QTRY_VERIFY(!guard || !guard->isVisible());
  });
  QVERIFY(!window_->findChild<QMessageBox*>());
  QVERIFY(!window_->findChild<QProgressDialog*>());
}

void WindowMannersTest::closingTheWindowClosesItsDialog_data() {
  AddDialogRows();
}

// As the window system's close request would, at any moment: the program ends with the window.
void WindowMannersTest::closingTheWindowClosesItsDialog() {
  QFETCH(Which, which);
  QPointer<QWidget> shown;
  WithShown(which, [&](QWidget* dialog) {
    shown = dialog;
    QVERIFY(window_->close());
  });
  QVERIFY(!window_->isVisible());
  QTRY_VERIFY(!shown || !shown->isVisible());
}

enum class Edge { None, Left, BottomRight };
Q_DECLARE_METATYPE(Edge)

void WindowMannersTest::dialogsShowCentredOnTheWindowWithinTheScreen_data() {
  QTest::addColumn<Which>("which");
  QTest::addColumn<Edge>("edge");
  for (const auto& [which, name] :
       {std::pair{Which::Progress, "progress dialog"}, std::pair{Which::Message, "message box"}}) {
    QTest::addRow("%s, window within the screen", name) << which << Edge::None;
    QTest::addRow("%s, window beyond the left edge", name) << which << Edge::Left;
    QTest::addRow("%s, window beyond the bottom right", name) << which << Edge::BottomRight;
  }
}

// Centred on the window, the dialog stands as far from each of its sides; where the window
// stands partly beyond the screen, the dialog comes within it, as near the middle as it can.
void WindowMannersTest::dialogsShowCentredOnTheWindowWithinTheScreen() {
  QFETCH(Which, which);
  QFETCH(Edge, edge);
  const QRect area = window_->screen()->availableGeometry();
  QRect frame = window_->frameGeometry();
  switch (edge) {
    case Edge::None:
      frame.moveCenter(area.center());
      break;
    case Edge::Left:
      frame.moveTopLeft({area.left() - frame.width() / 3, area.top() + 20});
      break;
    case Edge::BottomRight:
      frame.moveBottomRight(area.bottomRight() + QPoint(frame.width() / 3, frame.height() / 3));
      break;
  }
  window_->move(frame.topLeft());
  QTRY_COMPARE(window_->frameGeometry(), frame);
  WithShown(which, [&](QWidget* dialog) {
    const QRect shown = dialog->frameGeometry();
    QVERIFY2(area.contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                  .arg(shown.x())
                                                  .arg(shown.y())
                                                  .arg(shown.width())
                                                  .arg(shown.height())));
    // Along each axis, centred where the screen leaves room.
    const auto centred = [](int start, int size, int windowStart, int windowSize, int areaStart,
                            int areaSize) {
      const int want = windowStart + (windowSize - size) / 2;
      return std::clamp(want, areaStart, areaStart + areaSize - size) == start;
    };
    QVERIFY(centred(shown.x(), shown.width(), frame.x(), frame.width(), area.x(), area.width()));
    QVERIFY(centred(shown.y(), shown.height(), frame.y(), frame.height(), area.y(), area.height()));
  });
}

void WindowMannersTest::windowIsPlacedByTheSystem() {
  // A dialog moves itself to the middle of the screen as it shows, a place the window system then
  // takes as the program's own; the window stands where the system puts a plain window.
  QWidget plain;
  plain.setFixedSize(window_->size());
  plain.show();
  QVERIFY(QTest::qWaitForWindowExposed(&plain));
  QCOMPARE(window_->pos(), plain.pos());
}

QTEST_MAIN(WindowMannersTest)
#include "WindowMannersTest.moc"
