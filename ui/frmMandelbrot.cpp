#include "frmMandelbrot.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QFont>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QScopedValueRollback>
#include <algorithm>
#include <iterator>
#include <variant>

#include "Accessibility.h"
#include "Calculate.h"
#include "Characters.h"
#include "Counts.h"
#include "EntryLengthLimit.h"
#include "PlotArea.h"
#include "RunProgress.h"
#include "WindowManners.h"
#include "WindowMessage.h"

namespace {

// Twips in one logical pixel: the window is laid out for 96 dots per inch.
constexpr int kTwipsPerPixel = 15;

struct TwipRect {
  int left;
  int top;
  int width;
  int height;
};

// The client area, in twips.
constexpr TwipRect kClientArea{0, 0, 4455, 4575};

constexpr bool WholePixels(const TwipRect& r) {
  return r.left % kTwipsPerPixel == 0 && r.top % kTwipsPerPixel == 0 &&
         r.width % kTwipsPerPixel == 0 && r.height % kTwipsPerPixel == 0;
}
static_assert(WholePixels(kClientArea), "the client area converts to whole pixels");

// The plot area's scale at start: x from 0 at the left edge, one unit per iteration, y from 1 at
// the top edge down to -2543.118 at the bottom.
constexpr plot::UserCoordinates kPlotCoordinates{0, 1, 415.5, -2544.118};

QRect FromTwips(const TwipRect& r) {
  return QRect(r.left / kTwipsPerPixel, r.top / kTwipsPerPixel, r.width / kTwipsPerPixel,
               r.height / kTwipsPerPixel);
}

// The font of every control: at this size each text fits its control whole.
constexpr const char* kFontFamily = "DejaVu Sans";
constexpr int kFontPixelSize = 10;

// An entry's text at start: its value in the window's number format («0,6» where the decimal
// separator is a comma, «0.6» where it is a point), so that it reads as that value in any locale.
QString DefaultText(const QLocale& locale, double value) {
  return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

// An entry's text as quoted in a message: long texts are cut between two characters, so the
// message stays readable.
QString Quoted(const QString& text) {
  const QStringView shown = ui::FirstCharacters(text, 40);
  if (shown.size() == text.size()) return text;
  return shown.toString() + QChar(0x2026);
}

// The window icon in every size it is drawn in, so that it stays sharp at any scale. Read as PNG
// by Qt's own reader: left to find the format, Qt loads every image-format plugin to ask it.
QIcon ProgramIcon() {
  QIcon icon;
  QDirIterator sizes(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (sizes.hasNext()) {
    QImageReader reader(sizes.next(), "png");
    reader.setAutoDetectImageFormat(false);
    icon.addPixmap(QPixmap::fromImage(reader.read()));
  }
  return icon;
}

}  // namespace

namespace ui {

// One of the window's controls, stated once: its member, object name, place within the client
// area in twips, and accessible name (none where a label or the control's text names it).
struct frmMandelbrot::Control {
  using Member = std::variant<QLabel * frmMandelbrot::*, QLineEdit * frmMandelbrot::*,
                              QPushButton * frmMandelbrot::*, PlotArea * frmMandelbrot::*,
                              QCheckBox * frmMandelbrot::*>;
  Member member;
  const char* name;
  TwipRect place;
  const char* accessibleName;

  QWidget* In(const frmMandelbrot& window) const {
    return std::visit([&window](auto m) -> QWidget* { return window.*m; }, member);
  }
};

std::span<const frmMandelbrot::Control> frmMandelbrot::Controls() {
  // Laid out by hand, since the formatter would spread each control over four lines.
  // clang-format off
  static constexpr Control kControls[] = {
      {&frmMandelbrot::Label1,   "Label1",   {120, 240, 1815, 255},   nullptr},
      {&frmMandelbrot::txtX1,    "txtX1",    {2040, 195, 1095, 285},
       QT_TR_NOOP("Начальное значение, действительная часть")},
      {&frmMandelbrot::txtX2,    "txtX2",    {3240, 195, 1095, 285},
       QT_TR_NOOP("Начальное значение, мнимая часть")},
      {&frmMandelbrot::Label2,   "Label2",   {120, 600, 1815, 255},   nullptr},
      {&frmMandelbrot::txtQ1,    "txtQ1",    {2040, 555, 1095, 285},
       QT_TR_NOOP("Параметр, действительная часть")},
      {&frmMandelbrot::txtQ2,    "txtQ2",    {3240, 555, 1095, 285},
       QT_TR_NOOP("Параметр, мнимая часть")},
      {&frmMandelbrot::Label3,   "Label3",   {120, 960, 1815, 255},   nullptr},
      {&frmMandelbrot::txtN,     "txtN",     {2040, 915, 1095, 285},
       QT_TR_NOOP("Количество итераций")},
      {&frmMandelbrot::cmdCalc,  "cmdCalc",  {3240, 915, 1095, 300},  nullptr},
      {&frmMandelbrot::pctGraph, "pctGraph", {120, 1440, 4215, 2655},
       QT_TR_NOOP("График компонент орбиты по номеру итерации")},
      {&frmMandelbrot::chkView,  "chkView",  {120, 4200, 4215, 255},  nullptr},
  };
  // clang-format on
  static_assert(std::all_of(std::begin(kControls), std::end(kControls),
                            [](const Control& c) { return WholePixels(c.place); }),
                "every place converts to whole pixels");
  return kControls;
}

QSize frmMandelbrot::ClientSize() {
  return FromTwips(kClientArea).size();
}

QList<frmMandelbrot::Placed> frmMandelbrot::Layout() {
  QList<Placed> layout;
  for (const Control& control : Controls()) layout.append({control.name, FromTwips(control.place)});
  return layout;
}

QRect frmMandelbrot::PlotInnerArea() {
  const auto plot = std::find_if(Controls().begin(), Controls().end(), [](const Control& c) {
    const auto* member = std::get_if<PlotArea * frmMandelbrot::*>(&c.member);
    return member && *member == &frmMandelbrot::pctGraph;
  });
  return PlotArea::InnerArea(FromTwips(plot->place));
}

plot::UserCoordinates frmMandelbrot::PlotCoordinates() {
  return kPlotCoordinates;
}

frmMandelbrot::frmMandelbrot(QWidget* parent)
    : QDialog(parent),
      Label1(new QLabel(tr("Начальное значение"), this)),
      txtX1(new QLineEdit(DefaultText(Locale(), 0.6), this)),
      txtX2(new QLineEdit(DefaultText(Locale(), 0.6), this)),
      Label2(new QLabel(tr("Параметр"), this)),
      txtQ1(new QLineEdit(DefaultText(Locale(), 0.7), this)),
      txtQ2(new QLineEdit(DefaultText(Locale(), 0.3), this)),
      Label3(new QLabel(tr("Количество итераций"), this)),
      txtN(new QLineEdit(DefaultText(Locale(), 10), this)),
      cmdCalc(new QPushButton(tr("Вычислить"), this)),
      pctGraph(new PlotArea(this)),
      chkView(new QCheckBox(tr("Отображать только дробную часть"), this)) {
  setObjectName(QStringLiteral("frmMandelbrot"));
  setWindowTitle(tr("Модель Б.Мандельброта"));
  setWindowIcon(ProgramIcon());
  QFont font(QString::fromLatin1(kFontFamily));
  font.setPixelSize(kFontPixelSize);
  setFont(font);
  setFixedSize(ClientSize());
  KeepWindowManners(this);

  for (const Control& control : Controls()) {
    QWidget* widget = control.In(*this);
    widget->setObjectName(QLatin1String(control.name));
    widget->setGeometry(FromTwips(control.place));
    if (control.accessibleName) widget->setAccessibleName(tr(control.accessibleName));
  }
  pctGraph->setAccessibleDescription(tr("Пока ничего не нарисовано."));
  // No label is an entry's buddy: a screen reader would read the entry by its row alone, while
  // each entry's own name says its row and part.
  for (QLineEdit* field : {txtX1, txtX2, txtQ1, txtQ2, txtN}) MakeEntryAccessible(field);
  MakeButtonAccessible(cmdCalc);
  MakeButtonAccessible(chkView);
  PresentAsWindow(this);

  // An entry takes what a person can mean as a number, and refuses a longer text whole.
  for (QLineEdit* field : {txtX1, txtX2, txtQ1, txtQ2, txtN}) new EntryLengthLimit(field);

  pctGraph->SetCoordinates(kPlotCoordinates);
  pctGraph->setFocusPolicy(Qt::NoFocus);
  cmdCalc->setDefault(true);

  // The second parameter field comes before the first.
  setTabOrder(txtX1, txtX2);
  setTabOrder(txtX2, txtQ2);
  setTabOrder(txtQ2, txtQ1);
  setTabOrder(txtQ1, txtN);
  setTabOrder(txtN, cmdCalc);
  setTabOrder(cmdCalc, chkView);
  setTabOrder(chkView, txtX1);
  txtX1->setFocus(Qt::OtherFocusReason);

  connect(cmdCalc, &QPushButton::clicked, this, &frmMandelbrot::cmdCalc_Click);
}

QString frmMandelbrot::EntryText(calc::Entry e) const {
  return Field(e)->text();
}

calc::RunInputs frmMandelbrot::Inputs() const {
  return {.N = txtN->text(),
          .X1 = txtX1->text(),
          .X2 = txtX2->text(),
          .Q1 = txtQ1->text(),
          .Q2 = txtQ2->text(),
          .fractionalView = chkView->isChecked(),
          .locale = Locale()};
}

QLineEdit* frmMandelbrot::Field(calc::Entry e) const {
  switch (e) {
    case calc::Entry::N:
      return txtN;
    case calc::Entry::X1:
      return txtX1;
    case calc::Entry::X2:
      return txtX2;
    case calc::Entry::Q1:
      return txtQ1;
    case calc::Entry::Q2:
      return txtQ2;
  }
  return txtN;
}

void frmMandelbrot::keyPressEvent(QKeyEvent* event) {
  // A plain dialog closes on Escape; this window closes by its close box only.
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void frmMandelbrot::showEvent(QShowEvent* event) {
  // A dialog would centre itself; the program's window is placed by the system, like any main
  // window.
  QWidget::showEvent(event);
}

void frmMandelbrot::cmdCalc_Click() {
  // A run answers events while it lasts. The user's input is held back, but a press that comes
  // another way, such as a screen reader's action on the button, would start a second run inside
  // this one, on the same plot.
  if (running_) return;
  const QScopedValueRollback<bool> running(running_, true);
  RunProgress progress(this, pctGraph);
  const calc::RunInputs inputs = Inputs();
  const calc::RunOutcome outcome = calc::Calculate(inputs, *pctGraph, progress);
  // The run refreshes the area only before it draws; this shows what it drew.
  pctGraph->update();
  DescribePlot(outcome, inputs.fractionalView);
  ReportFailure(outcome);
}

void frmMandelbrot::DescribePlot(const calc::RunOutcome& outcome, bool fractional) {
  using Status = calc::RunOutcome::Status;
  if (outcome.status != Status::Completed && outcome.status != Status::Cancelled) return;
  const bool cancelled = outcome.status == Status::Cancelled;
  const QString text =
      cancelled
          ? (fractional ? tr("Вычисление отменено, нарисовано итераций: %1, только дробные части.")
                        : tr("Вычисление отменено, нарисовано итераций: %1."))
          : (fractional ? tr("Нарисовано итераций: %1, только дробные части.")
                        : tr("Нарисовано итераций: %1."));
  const QString said = CountText(static_cast<qint64>(outcome.iterations));
  pctGraph->Describe(text.arg(said));
  // The plot never has the keyboard, and a screen reader speaks its description only when asked.
  Announce(this, text.arg(said));
}

void frmMandelbrot::ReportFailure(const calc::RunOutcome& outcome) {
  using Status = calc::RunOutcome::Status;
  QString text;
  switch (outcome.status) {
    case Status::Completed:
    case Status::Cancelled:
      return;
    case Status::UnreadableEntry:
      // One arg() call, so that a "%2" in the user's text stays as typed.
      text = tr("Не удалось прочитать число «%1» в поле «%2»: оно выходит за пределы допустимого "
                "диапазона.")
                 .arg(Quoted(EntryText(outcome.entry)), Field(outcome.entry)->accessibleName());
      break;
    case Status::ZeroCount:
      text = tr("Количество итераций должно быть числом, отличным от нуля.");
      break;
    case Status::CountTooLarge:
      // Its digits are grouped with no-break spaces: the number stays on one line.
      text = tr("Слишком большое количество итераций: допускается не более %1.")
                 .arg(CountText(static_cast<qint64>(calc::kCountLimit) - 1));
      break;
    case Status::CountBeyondSingle:
      text = tr("Количество итераций выходит за пределы допустимого диапазона.");
      break;
  }
  // Focus goes back to the entry at fault once the message is dismissed.
  QLineEdit* field = Field(outcome.entry);
  field->setFocus(Qt::OtherFocusReason);
  field->selectAll();

  ShowWarning(this, QStringLiteral("msgRunFailure"), tr("Вычисление не начато"), text);
}

}  // namespace ui
