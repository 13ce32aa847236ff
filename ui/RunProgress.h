#pragma once

#include <QElapsedTimer>
#include <QProgressDialog>
#include <memory>

class QWidget;

namespace ui {

// Watches a calculation run for the window. A run that lasts longer than kShowAfterMs gets a
// progress dialog whose «Отмена», Escape or close box ends the run; while it shows, events are
// processed now and then so that the dialog answers and the plot shows as it grows, and the
// window itself takes no input. Before the dialog shows, only the window system's requests are
// answered, so that closing the window ends the run at once; the user's input is held back, and
// taken after a run that ends before then, or dropped with the window's other input once the
// dialog shows. Closing the window at any moment ends the run. The run asks Continue every
// calc::kCheckInterval iterations.
class RunProgress {
 public:
  // `window` is blocked while the dialog shows; `plot` is repainted as the run goes on.
  RunProgress(QWidget* window, QWidget* plot);
  ~RunProgress();

  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

  bool Continue(double i, double n);

  // How long a run may take before it shows its progress, how often it answers the window system
  // until then, and how often it answers once the dialog shows: often enough that a screen
  // reader's requests, each of which waits for the answer, are answered at once. The bar moves a
  // few times a second, since a screen reader takes in each of its moves; the plot is repainted
  // more often.
  static constexpr qint64 kShowAfterMs = 500;
  static constexpr qint64 kPollEveryMs = 100;
  static constexpr qint64 kAnswerEveryMs = 5;
  static constexpr qint64 kRepaintEveryMs = 30;
  static constexpr qint64 kMoveBarEveryMs = 250;

 private:
  QWidget* window_;
  QWidget* plot_;
  bool busyCursor_;
  QElapsedTimer clock_;
  qint64 answeredAt_ = 0;
  qint64 repaintedAt_ = 0;
  qint64 barMovedAt_ = 0;
  std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace ui
