#pragma once

#include <QDialog>
#include <QList>
#include <QLocale>
#include <QRect>
#include <QSize>
#include <QString>
#include <span>

#include "Request.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QShowEvent;
class QPushButton;

namespace plot {
struct UserCoordinates;
}

namespace ui {

class PlotArea;

// The program's window: the starting point, the parameter and the count above the plot area,
// the fractional-part option below it. A dialog, so that Enter clicks the default button
// cmdCalc from any entry.
class frmMandelbrot : public QDialog {
  Q_OBJECT

 public:
  explicit frmMandelbrot(QWidget* parent = nullptr);

  QLocale Locale() const { return QLocale(); }

  // A control's object name and its place within the client area, in logical pixels.
  struct Placed {
    const char* objectName;
    QRect place;
  };
  // The client area's size and every control's place, as the window lays them out: what the
  // tests compare the shown window with.
  static QSize ClientSize();
  static QList<Placed> Layout();
  // The plot area's inner area within the client area, where the run draws.
  static QRect PlotInnerArea();
  // The plot area's user coordinates at start; each run replaces the width alone.
  static plot::UserCoordinates PlotCoordinates();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void cmdCalc_Click();
  // What a run is handed: the entries' texts, the fractional view and the locale, as they are now.
  calc::RunInputs Inputs() const;
  QString EntryText(calc::Entry e) const;
  // Says in the plot area's accessible description what a run that drew has left in it.
  void DescribePlot(const calc::RunOutcome& outcome, bool fractional);
  void ReportFailure(const calc::RunOutcome& outcome);
  QLineEdit* Field(calc::Entry e) const;

  struct Control;
  static std::span<const Control> Controls();

  QLabel* Label1;
  QLineEdit* txtX1;
  QLineEdit* txtX2;
  QLabel* Label2;
  QLineEdit* txtQ1;
  QLineEdit* txtQ2;
  QLabel* Label3;
  QLineEdit* txtN;
  QPushButton* cmdCalc;
  PlotArea* pctGraph;
  QCheckBox* chkView;

  // Set while cmdCalc_Click runs a calculation.
  bool running_ = false;
};

}  // namespace ui
