#include "RunProgress.h"

#include <QApplication>
#include <QCursor>
#include <QProgressBar>
#include <QWidget>
#include <algorithm>

#include "Accessibility.h"
#include "Platform.h"
#include "WindowManners.h"

namespace ui {

namespace {

// The progress bar counts in thousandths of the run, since a count can exceed an int.
constexpr int kSteps = 1000;

}  // namespace

RunProgress::RunProgress(QWidget* window, QWidget* plot)
    : window_(window), plot_(plot), busyCursor_(BusyCursorAllowed()) {
  if (busyCursor_) QApplication::setOverrideCursor(Qt::WaitCursor);
  clock_.start();
}

RunProgress::~RunProgress() {
  dialog_.reset();
  if (busyCursor_) QApplication::restoreOverrideCursor();
}

bool RunProgress::Continue(double i, double n) {
  const qint64 now = clock_.elapsed();
  if (!dialog_ && now < kShowAfterMs) {
    if (now - answeredAt_ < kPollEveryMs) return true;
    answeredAt_ = now;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return window_->isVisible();
  }
  if (now - answeredAt_ < kAnswerEveryMs) return true;
  answeredAt_ = now;
  if (!dialog_) {
    dialog_ = std::make_unique<QProgressDialog>(
        QCoreApplication::translate("RunProgress", "Вычисление…"),
        QCoreApplication::translate("RunProgress", "Отмена"), 0, kSteps, window_);
    dialog_->setObjectName(QStringLiteral("progressDialog"));
    // The title says what runs, and a screen reader says it first as the dialog shows. It is
    // shorter than the window's caption, so that the title bar holds it whole at the window's
    // width, whichever draws it.
    dialog_->setWindowTitle(QCoreApplication::translate("RunProgress", "Вычисление орбиты"));
    auto* bar = new QProgressBar(dialog_.get());
    bar->setAccessibleName(QCoreApplication::translate("RunProgress", "Ход вычисления"));
    dialog_->setBar(bar);
    dialog_->setRange(0, kSteps);
    // The title bar carries the title and boxes, which the window's width holds whole.
    // The size is fixed, as the window's is: a dialog that grows (maximised, or made full screen
    // by a kiosk) would push its bar and «Отмена» off the screen.
    dialog_->setFixedSize(std::max(dialog_->sizeHint().width(), window_->width()),
                          dialog_->sizeHint().height());
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    KeepWindowManners(dialog_.get());
    KeepScreenReaderKeysFrom(dialog_.get());
    dialog_->show();
    barMovedAt_ = now - kMoveBarEveryMs;
  }
  if (now - barMovedAt_ >= kMoveBarEveryMs) {
    barMovedAt_ = now;
    dialog_->setValue(static_cast<int>(i / n * kSteps));
  }
  if (now - repaintedAt_ >= kRepaintEveryMs) {
    repaintedAt_ = now;
    plot_->update();
  }
  QApplication::processEvents();
  return window_->isVisible() && dialog_->isVisible() && !dialog_->wasCanceled();
}

}  // namespace ui
