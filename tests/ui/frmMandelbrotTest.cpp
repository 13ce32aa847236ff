#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <optional>
#include <utility>

#include "Calculate.h"
#include "EntryLengthLimit.h"
#include "PlotArea.h"
#include "RunProgress.h"
#include "StrToVal.h"
#include "WindowFixture.h"
#include "frmMandelbrot.h"

namespace {

const QString kCaption = QStringLiteral("Модель Б.Мандельброта");
const QColor kAxis(170, 170, 170);
const QColor kBlack(0, 0, 0);
const QColor kDarkBlue(0, 0, 127);
// Stands for the plot area's background, the palette's Base colour.
const QColor kBackground;

// A pixel of the inner area of the plot, at one logical pixel per device pixel.
struct ExpectedPixel {
  QPoint at;
  QColor colour;
  const char* what;
};

// What a run with the default entries leaves in the 277 x 173 inner area. With x spanning 0 to
// 10 (27.7 pixels a unit) and y from 1 down to -2543.118 (0.068 pixels a unit), every value
// between -13.7 and 1 lies in the top row. The pixels are chosen away from the ends of segments,
// where only the rasteriser's rounding would decide.
const ExpectedPixel kDefaultRun[] = {
    {{265, 0}, kAxis, "axis beyond the last segment (x = 9.57)"},
    {{265, 1}, kBackground, "nothing below the one-pixel axis"},
    {{10, 0}, kDarkBlue, "second trace, 0.6 to 1.02, over the first"},
    {{50, 0}, kBlack, "first trace, 0.7 to 0.1496, where the second lies above the area"},
    {{90, 0}, kDarkBlue, "second trace, 0.817 to -3.399"},
    {{50, 3}, kBackground, "background under the top row"},
    {{152, 32}, kBlack, "first trace, 15.74 to -959.306, rows 31 to 33 of its column"},
    {{152, 38}, kDarkBlue, "second trace, -34.75 to -1093.42, rows 37 to 40 of its column"},
    {{166, 30}, kDarkBlue, "second trace rising from -1093.42 at x = 6 off the top"},
    {{166, 120}, kBlack, "first trace falling from -959.306 at x = 6 off the bottom"},
    {{100, 100}, kBackground, "background left of the steep segments"},
    {{180, 60}, kBackground, "background between x = 6 and x = 7"},
    {{193, 100}, kDarkBlue, "second trace crossing the whole height at x = 7"},
    {{221, 150}, kDarkBlue, "second trace over the first, both crossing at x = 8"},
    {{240, 100}, kBackground, "background past x = 9, where no trace is drawn"},
};

QString Describe(const QColor& c) {
  return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

QAccessibleInterface* Accessible(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  if (!accessible) qFatal("no accessible interface for %s", qPrintable(widget->objectName()));
  return accessible;
}

QString AccessibleDescription(QWidget* widget) {
  return Accessible(widget)->text(QAccessible::Description);
}

// A control's place within the window, as the program lays it out.
QRect Place(const char* name) {
  for (const ui::frmMandelbrot::Placed& control : ui::frmMandelbrot::Layout())
    if (qstrcmp(control.objectName, name) == 0) return control.place;
  qFatal("no place for %s", name);
}

}  // namespace

class frmMandelbrotTest : public QObject, public WindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void windowSettings();
  void controls_data();
  void controls();
  void layoutFitsTheClientArea();
  void textsFitTheirControls_data();
  void textsFitTheirControls();
  void tabGoesRoundInFocusOrder();
  void entriesReadByTheirRowAndPart_data();
  void entriesReadByTheirRowAndPart();
  void plotAreaIsAGraphicDescribedAfterEachRun_data();
  void plotAreaIsAGraphicDescribedAfterEachRun();
  void plotBackgroundFollowsThePalette_data();
  void plotBackgroundFollowsThePalette();
  void enterRunsTheCalculation_data();
  void enterRunsTheCalculation();
  void defaultRunDrawsAxisAndTraces();
  void defaultsReadAsTheirValuesInEveryLocale_data();
  void defaultsReadAsTheirValuesInEveryLocale();
  void countLimitStaysOnOneLine_data();
  void countLimitStaysOnOneLine();
  void escapeLeavesTheWindowOpen();
  void preparationFailureIsReported_data();
  void preparationFailureIsReported();
  void togglingTheOptionKeepsThePlot();
  void longRunShowsProgressAndCanBeCancelled_data();
  void longRunShowsProgressAndCanBeCancelled();
  void pressDuringARunStartsNoOther_data();
  void pressDuringARunStartsNoOther();

 private:
  QImage Plot() const;
  void RunWithEnter();
  void EnterLongRun();
  bool PlotIsBlank() const;
  void VerifyDefaultRun(const QImage& plot) const;
};

void frmMandelbrotTest::initTestCase() {
  PinLocale();
  if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
    QFAIL("the window's font DejaVu Sans is missing (package fonts-dejavu-core)");
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(10);
  QApplication::setFont(font);
}

void frmMandelbrotTest::init() {
  QVERIFY(OpenWindow());
}

void frmMandelbrotTest::cleanup() {
  CloseWindow();
  PinLocale();
  QApplication::setPalette(QPalette());
}

// What the screen shows of the inner area once the events pending after a handler are handled.
QImage frmMandelbrotTest::Plot() const {
  QCoreApplication::processEvents();
  auto* plot = Child<ui::PlotArea>("pctGraph");
  const QRect inner(plot->mapTo(window_.get(), plot->contentsRect().topLeft()),
                    plot->contentsRect().size());
  return window_->screen()
      ->grabWindow(window_->winId(), inner.x(), inner.y(), inner.width(), inner.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

void frmMandelbrotTest::RunWithEnter() {
  QTest::keyClick(Child<QLineEdit>("txtN"), Qt::Key_Return);
}

// A billion iterations of a bounded orbit that comes back to no point within billions (c on the
// edge of a Siegel disc; c = -1.9's cycle is found and drawn at once): minutes, unless cancelled.
void frmMandelbrotTest::EnterLongRun() {
  Child<QLineEdit>("txtX1")->setText(QStringLiteral("0"));
  Child<QLineEdit>("txtX2")->setText(QStringLiteral("0"));
  Child<QLineEdit>("txtQ1")->setText(QStringLiteral("-0,3905408702184"));
  Child<QLineEdit>("txtQ2")->setText(QStringLiteral("-0,5867879073469687"));
  Child<QLineEdit>("txtN")->setText(QStringLiteral("1000000000"));
}

bool frmMandelbrotTest::PlotIsBlank() const {
  const QImage plot = Plot();
  const QRgb background = window_->palette().color(QPalette::Base).rgb();
  for (int y = 0; y < plot.height(); ++y)
    for (int x = 0; x < plot.width(); ++x)
      if (plot.pixel(x, y) != background) return false;
  return true;
}

void frmMandelbrotTest::VerifyDefaultRun(const QImage& plot) const {
  QCOMPARE(plot.size(), QSize(277, 173));
  const QColor background = window_->palette().color(QPalette::Base);
  for (const ExpectedPixel& expected : kDefaultRun) {
    const QColor actual = plot.pixelColor(expected.at);
    const QColor colour = expected.colour.isValid() ? expected.colour : background;
    QVERIFY2(actual == colour, qPrintable(QStringLiteral("%1 at (%2, %3): %4, expected %5")
                                              .arg(QString::fromUtf8(expected.what))
                                              .arg(expected.at.x())
                                              .arg(expected.at.y())
                                              .arg(Describe(actual), Describe(colour))));
  }
}

void frmMandelbrotTest::windowSettings() {
  QCOMPARE(window_->windowTitle(), kCaption);
  QCOMPARE(window_->size(), ui::frmMandelbrot::ClientSize());
  QCOMPARE(window_->minimumSize(), window_->maximumSize());

  const Qt::WindowFlags flags = window_->windowFlags();
  QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                     Qt::WindowContextHelpButtonHint)));
  QVERIFY(window_->windowIcon().availableSizes().contains(QSize(32, 32)));

  QCOMPARE(window_->focusWidget(), Child<QLineEdit>("txtX1"));
  QVERIFY(Child<QPushButton>("cmdCalc")->isDefault());
  QVERIFY(!Child<QCheckBox>("chkView")->isChecked());
  // Within its 2-pixel border.
  QCOMPARE(Child<ui::PlotArea>("pctGraph")->contentsRect().size(),
           Place("pctGraph").size() - QSize(4, 4));
  QVERIFY2(PlotIsBlank(), "no axis before the first run");
}

void frmMandelbrotTest::controls_data() {
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<QByteArray>("kind");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("accessibleName");

  QTest::newRow("starting point label") << QByteArray("Label1") << QByteArray("QLabel")
                                        << QStringLiteral("Начальное значение") << QString();
  QTest::newRow("starting point, real part")
      << QByteArray("txtX1") << QByteArray("QLineEdit") << QStringLiteral("0,6")
      << QStringLiteral("Начальное значение, действительная часть");
  QTest::newRow("starting point, imaginary part")
      << QByteArray("txtX2") << QByteArray("QLineEdit") << QStringLiteral("0,6")
      << QStringLiteral("Начальное значение, мнимая часть");
  QTest::newRow("parameter label")
      << QByteArray("Label2") << QByteArray("QLabel") << QStringLiteral("Параметр") << QString();
  QTest::newRow("parameter, real part")
      << QByteArray("txtQ1") << QByteArray("QLineEdit") << QStringLiteral("0,7")
      << QStringLiteral("Параметр, действительная часть");
  QTest::newRow("parameter, imaginary part")
      << QByteArray("txtQ2") << QByteArray("QLineEdit") << QStringLiteral("0,3")
      << QStringLiteral("Параметр, мнимая часть");
  QTest::newRow("count label") << QByteArray("Label3") << QByteArray("QLabel")
                               << QStringLiteral("Количество итераций") << QString();
  QTest::newRow("count") << QByteArray("txtN") << QByteArray("QLineEdit") << QStringLiteral("10")
                         << QStringLiteral("Количество итераций");
  QTest::newRow("calculation button") << QByteArray("cmdCalc") << QByteArray("QPushButton")
                                      << QStringLiteral("Вычислить") << QString();
  QTest::newRow("plot area") << QByteArray("pctGraph") << QByteArray("ui::PlotArea") << QString()
                             << QStringLiteral("График компонент орбиты по номеру итерации");
  QTest::newRow("fractional part option")
      << QByteArray("chkView") << QByteArray("QCheckBox")
      << QStringLiteral("Отображать только дробную часть") << QString();
}

void frmMandelbrotTest::controls() {
  QFETCH(QByteArray, name);
  QFETCH(QByteArray, kind);
  QFETCH(QString, text);
  QFETCH(QString, accessibleName);

  auto* control = Child<QWidget>(name.constData());
  QVERIFY(control->inherits(kind.constData()));
  QCOMPARE(control->parentWidget(), window_.get());
  QCOMPARE(control->geometry(), Place(name.constData()));
  QCOMPARE(control->property("text").toString(), text);
  if (!accessibleName.isEmpty()) QCOMPARE(control->accessibleName(), accessibleName);
  if (kind == "QLabel") QCOMPARE(control->focusPolicy(), Qt::NoFocus);
}

// Every control in the window has its place in the layout, inside the client area, and no two
// overlap.
void frmMandelbrotTest::layoutFitsTheClientArea() {
  const QList<ui::frmMandelbrot::Placed> layout = ui::frmMandelbrot::Layout();
  const QRect client(QPoint(0, 0), ui::frmMandelbrot::ClientSize());
  int children = 0;
  for (QWidget* child : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow()) ++children;
  QCOMPARE(layout.size(), children);
  for (qsizetype i = 0; i < layout.size(); ++i) {
    const ui::frmMandelbrot::Placed& control = layout[i];
    QVERIFY2(client.contains(control.place), control.objectName);
    for (qsizetype j = 0; j < i; ++j)
      QVERIFY2(!control.place.intersects(layout[j].place),
               qPrintable(QStringLiteral("%1 and %2")
                              .arg(QLatin1String(control.objectName),
                                   QLatin1String(layout[j].objectName))));
  }
}

void frmMandelbrotTest::textsFitTheirControls_data() {
  QTest::addColumn<QByteArray>("name");
  for (const char* name : {"Label1", "Label2", "Label3", "txtX1", "txtX2", "txtQ1", "txtQ2", "txtN",
                           "cmdCalc", "chkView"})
    QTest::newRow(name) << QByteArray(name);
}

// Measures each text against the rectangle the style lays that kind of control's text in.
void frmMandelbrotTest::textsFitTheirControls() {
  QFETCH(QByteArray, name);
  auto* control = Child<QWidget>(name.constData());
  const QFontInfo info(control->font());
  QCOMPARE(info.family(), QStringLiteral("DejaVu Sans"));
  const QFontMetrics metrics(control->font());
  QStyle* style = control->style();

  QRect room;
  QString text;
  if (auto* label = qobject_cast<QLabel*>(control)) {
    room = label->contentsRect();
    text = label->text();
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    option.state |= QStyle::State_Sunken;
    // The line edit keeps 2 pixels beside its text and 1 above and below it.
    room = style->subElementRect(QStyle::SE_LineEditContents, &option, edit)
               .marginsRemoved(edit->textMargins())
               .adjusted(2, 1, -2, -1);
    text = edit->text();
  } else if (auto* button = qobject_cast<QPushButton*>(control)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    text = button->text();
  } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
    QStyleOptionButton option;
    option.initFrom(check);
    option.text = check->text();
    room = style->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    text = check->text();
  }
  QVERIFY(!text.isEmpty());
  const QSize needed(metrics.horizontalAdvance(text), metrics.height());
  QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
           qPrintable(QStringLiteral("«%1» needs %2 x %3, has %4 x %5")
                          .arg(text)
                          .arg(needed.width())
                          .arg(needed.height())
                          .arg(room.width())
                          .arg(room.height())));
}

void frmMandelbrotTest::tabGoesRoundInFocusOrder() {
  const QList<QByteArray> expected = {"txtX2",   "txtQ2",   "txtQ1", "txtN",
                                      "cmdCalc", "chkView", "txtX1"};
  QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>("txtX1"));
  QList<QByteArray> visited;
  for (qsizetype i = 0; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName().toLatin1();
  }
  QCOMPARE(visited, expected);
}

void frmMandelbrotTest::entriesReadByTheirRowAndPart_data() {
  QTest::addColumn<QByteArray>("entry");
  QTest::addColumn<QString>("name");
  QTest::newRow("starting point, real part")
      << QByteArray("txtX1") << QStringLiteral("Начальное значение, действительная часть");
  QTest::newRow("starting point, imaginary part")
      << QByteArray("txtX2") << QStringLiteral("Начальное значение, мнимая часть");
  QTest::newRow("parameter, real part")
      << QByteArray("txtQ1") << QStringLiteral("Параметр, действительная часть");
  QTest::newRow("parameter, imaginary part")
      << QByteArray("txtQ2") << QStringLiteral("Параметр, мнимая часть");
  QTest::newRow("count") << QByteArray("txtN") << QStringLiteral("Количество итераций");
}

// A screen reader reads an entry by the label that labels it, if any: the row's label would hide
// the part. Each entry is read by its own name, its value as one run of attributes, whole.
void frmMandelbrotTest::entriesReadByTheirRowAndPart() {
  QFETCH(QByteArray, entry);
  QFETCH(QString, name);
  auto* field = Child<QLineEdit>(entry.constData());
  QAccessibleInterface* iface = Accessible(field);
  QCOMPARE(iface->text(QAccessible::Name), name);
  QCOMPARE(iface->role(), QAccessible::EditableText);
  QVERIFY(iface->relations(QAccessible::Label).isEmpty());
  QAccessibleTextInterface* text = iface->textInterface();
  QVERIFY(text);
  QCOMPARE(text->text(0, text->characterCount()), field->text());
  int start = -1, end = -1;
  text->attributes(text->characterCount() - 1, &start, &end);
  QCOMPARE(start, 0);
  QCOMPARE(end, text->characterCount());
  // The word at the caret after the last character is the last word.
  QCOMPARE(text->textAtOffset(-1, QAccessible::WordBoundary, &start, &end), field->text());
}

void frmMandelbrotTest::plotAreaIsAGraphicDescribedAfterEachRun_data() {
  QTest::addColumn<bool>("fractional");
  QTest::addColumn<QString>("count");
  QTest::addColumn<QString>("description");
  QTest::newRow("completed run") << false << QStringLiteral("10")
                                 << QStringLiteral("Нарисовано итераций: 10.");
  QTest::newRow("completed run in the fractional view")
      << true << QStringLiteral("10")
      << QStringLiteral("Нарисовано итераций: 10, только дробные части.");
  QTest::newRow("count with a fraction and group separators")
      << false << QStringLiteral("12 345,75")
      << QStringLiteral("Нарисовано итераций: 12\u00a0345.");
  QTest::newRow("count below one draws the axis only")
      << false << QStringLiteral("0,5") << QStringLiteral("Нарисовано итераций: 0.");
}

// The cancelled run's description is checked with the cancelling itself, further down.
void frmMandelbrotTest::plotAreaIsAGraphicDescribedAfterEachRun() {
  QFETCH(bool, fractional);
  QFETCH(QString, count);
  QFETCH(QString, description);
  auto* plot = Child<ui::PlotArea>("pctGraph");
  QAccessibleInterface* accessible = Accessible(plot);
  QCOMPARE(accessible->role(), QAccessible::Graphic);
  QCOMPARE(accessible->text(QAccessible::Name),
           QStringLiteral("График компонент орбиты по номеру итерации"));
  QCOMPARE(accessible->text(QAccessible::Description),
           QStringLiteral("Пока ничего не нарисовано."));

  Child<QCheckBox>("chkView")->setChecked(fractional);
  Child<QLineEdit>("txtN")->setText(count);
  RunWithEnter();
  QCOMPARE(AccessibleDescription(plot), description);

  // A run that fails before drawing leaves the plot and its description as they were.
  Child<QLineEdit>("txtX1")->setText(QStringLiteral("1e400"));
  RunWithEnter();
  QTRY_VERIFY(window_->findChild<QMessageBox*>());
  QCOMPARE(AccessibleDescription(plot), description);
}

void frmMandelbrotTest::plotBackgroundFollowsThePalette_data() {
  QTest::addColumn<bool>("ofTheApplication");
  QTest::addColumn<bool>("afterRun");
  QTest::newRow("application palette, empty area") << true << false;
  QTest::newRow("window palette, empty area") << false << false;
  QTest::newRow("application palette, after a run") << true << true;
}

// The background is the palette's, as the desktop's colour scheme changes it: an empty area
// shows the new one at once, and the next run draws on it.
void frmMandelbrotTest::plotBackgroundFollowsThePalette() {
  QFETCH(bool, ofTheApplication);
  QFETCH(bool, afterRun);
  if (afterRun) RunWithEnter();
  const QColor dark(32, 48, 64);
  QPalette palette = window_->palette();
  palette.setColor(QPalette::Base, dark);
  if (ofTheApplication)
    QApplication::setPalette(palette);
  else
    window_->setPalette(palette);
  QTRY_COMPARE(Child<ui::PlotArea>("pctGraph")->palette().color(QPalette::Base), dark);
  if (!afterRun) QVERIFY(PlotIsBlank());

  RunWithEnter();
  VerifyDefaultRun(Plot());
  QCOMPARE(Plot().pixelColor(50, 3), dark);
}

void frmMandelbrotTest::enterRunsTheCalculation_data() {
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

  for (const char* name : {"txtX1", "txtX2", "txtQ2", "txtQ1", "txtN"})
    QTest::addRow("Return in %s", name)
        << QByteArray(name) << int(Qt::Key_Return) << Qt::KeyboardModifiers();
  QTest::newRow("keypad Enter in txtN")
      << QByteArray("txtN") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
  QTest::newRow("Return on the option")
      << QByteArray("chkView") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
}

void frmMandelbrotTest::enterRunsTheCalculation() {
  QFETCH(QByteArray, name);
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);

  auto* control = Child<QWidget>(name.constData());
  control->setFocus();
  QVERIFY(PlotIsBlank());
  QTest::keyClick(control, Qt::Key(key), modifiers);
  VerifyDefaultRun(Plot());
  QVERIFY(window_->isVisible());
}

void frmMandelbrotTest::defaultRunDrawsAxisAndTraces() {
  QTest::mouseClick(Child<QPushButton>("cmdCalc"), Qt::LeftButton);
  VerifyDefaultRun(Plot());

  // The area keeps its drawing: painting the window again, as after being uncovered, shows it.
  const QImage first = Plot();
  window_->repaint();
  QCOMPARE(Plot(), first);
}

void frmMandelbrotTest::defaultsReadAsTheirValuesInEveryLocale_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<QString>("fraction");
  QTest::newRow("comma locale, Russian")
      << QLocale(QLocale::Russian, QLocale::Russia) << QStringLiteral("0,6");
  QTest::newRow("comma locale, German")
      << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("0,6");
  QTest::newRow("comma locale, French")
      << QLocale(QLocale::French, QLocale::France) << QStringLiteral("0,6");
  QTest::newRow("point locale, English")
      << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("0.6");
  QTest::newRow("point locale, Japanese")
      << QLocale(QLocale::Japanese, QLocale::Japan) << QStringLiteral("0.6");
  QTest::newRow("C locale") << QLocale::c() << QStringLiteral("0.6");
}

// The entries at start hold 0.6, 0.6, 0.7, 0.3 and 10 in the window's number format, and a run
// draws from them what it draws in a Russian window. Where no locale is set at all, Qt's is C;
// the program itself is run without one under an X server.
void frmMandelbrotTest::defaultsReadAsTheirValuesInEveryLocale() {
  QFETCH(QLocale, locale);
  QFETCH(QString, fraction);
  RunWithEnter();
  const QImage russian = Plot();
  VerifyDefaultRun(russian);

  CloseWindow();
  QLocale::setDefault(locale);
  QVERIFY(OpenWindow());
  QCOMPARE(window_->Locale(), locale);
  QCOMPARE(Child<QLineEdit>("txtX1")->text(), fraction);
  const struct {
    const char* name;
    double value;
  } defaults[] = {{"txtX1", 0.6}, {"txtX2", 0.6}, {"txtQ1", 0.7}, {"txtQ2", 0.3}, {"txtN", 10}};
  for (const auto& entry : defaults) {
    const QString text = Child<QLineEdit>(entry.name)->text();
    QCOMPARE(calc::StrToVal(text, locale), std::optional<double>(entry.value));
  }
  RunWithEnter();
  QCOMPARE(Plot(), russian);
}

void frmMandelbrotTest::countLimitStaysOnOneLine_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::newRow("Russian, no-break space") << QLocale(QLocale::Russian, QLocale::Russia);
  QTest::newRow("French, narrow no-break space") << QLocale(QLocale::French, QLocale::France);
  QTest::newRow("English, commas") << QLocale(QLocale::English, QLocale::UnitedStates);
  QTest::newRow("C, commas") << QLocale::c();
}

// The message names the largest count a run takes, its digits grouped as Russian groups them
// whatever the locale groups them with (a comma would read as a decimal comma), and however it
// wraps, in its box, at the window's width or at any other, the number stays on one line.
void frmMandelbrotTest::countLimitStaysOnOneLine() {
  QFETCH(QLocale, locale);
  CloseWindow();
  QLocale::setDefault(locale);
  QVERIFY(OpenWindow());
  Child<QLineEdit>("txtN")->setText(QStringLiteral("1e300"));
  RunWithEnter();
  auto* box = window_->findChild<QMessageBox*>(QStringLiteral("msgRunFailure"));
  QVERIFY(box);
  QTRY_VERIFY(box->isVisible());

  const QString text = box->text();
  const QRegularExpressionMatch number =
      QRegularExpression(QStringLiteral("\\d(\\D?\\d)*")).match(text);
  QVERIFY2(number.hasMatch(), qPrintable(text));
  QCOMPARE(number.captured(), QStringLiteral("9\u00a0007\u00a0199\u00a0254\u00a0740\u00a0991"));
  QCOMPARE(static_cast<qlonglong>(calc::kCountLimit) - 1, 9'007'199'254'740'991);

  QLabel* label = nullptr;
  for (QLabel* candidate : box->findChildren<QLabel*>())
    if (candidate->text() == text) label = candidate;
  QVERIFY(label);
  // Where each line of the text begins and ends, laid out at `width` pixels.
  const auto linesAt = [&](int width) {
    QTextLayout layout(text, label->font());
    layout.beginLayout();
    QList<std::pair<qsizetype, qsizetype>> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      lines.append({line.textStart(), line.textStart() + line.textLength()});
    }
    layout.endLayout();
    return lines;
  };
  const int boxWidth = label->contentsRect().width();
  QVERIFY2(linesAt(boxWidth).size() > 1, "the message fits one line of its box");
  QVERIFY2(linesAt(window_->width()).size() > 1, "the message fits one line of the window");
  const QFontMetrics metrics(label->font());
  for (int width = metrics.horizontalAdvance(number.captured());
       width <= metrics.horizontalAdvance(text); ++width) {
    for (const auto& [start, end] : linesAt(width)) {
      QVERIFY2(end <= number.capturedStart() || end >= number.capturedEnd(),
               qPrintable(QStringLiteral("«%1» ends a line at %2 pixels")
                              .arg(text.mid(start, end - start))
                              .arg(width)));
    }
  }
}

void frmMandelbrotTest::escapeLeavesTheWindowOpen() {
  QSignalSpy rejected(window_.get(), &QDialog::rejected);
  QTest::keyClick(Child<QLineEdit>("txtX1"), Qt::Key_Escape);
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  QVERIFY(window_->isVisible());
  QCOMPARE(rejected.count(), 0);

  // The close box still closes it: the window system asks its window to close.
  QVERIFY(window_->windowHandle()->close());
  QVERIFY(!window_->isVisible());
}

void frmMandelbrotTest::preparationFailureIsReported_data() {
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("message");

  // The field is named by its accessible name.
  const QString unreadable = QStringLiteral(
      "Не удалось прочитать число «%1» в поле «%2»: оно выходит за пределы допустимого "
      "диапазона.");
  const QString zero = QStringLiteral("Количество итераций должно быть числом, отличным от нуля.");

  QTest::newRow("count beyond the double range")
      << QByteArray("txtN") << QStringLiteral("1e999")
      << unreadable.arg(QStringLiteral("1e999"), QStringLiteral("Количество итераций"));
  QTest::newRow("starting point beyond the double range")
      << QByteArray("txtX2") << QStringLiteral("-1e400")
      << unreadable.arg(QStringLiteral("-1e400"),
                        QStringLiteral("Начальное значение, мнимая часть"));
  QTest::newRow("parameter beyond the double range")
      << QByteArray("txtQ1") << QStringLiteral("1e400")
      << QStringLiteral(
             "Не удалось прочитать число «1e400» в поле «Параметр, действительная часть»: оно "
             "выходит за пределы допустимого диапазона.");
  QTest::newRow("placeholders in the text are quoted as typed")
      << QByteArray("txtX1") << QStringLiteral("1e400 %1 %2")
      << unreadable.arg(QStringLiteral("1e400 %1 %2"),
                        QStringLiteral("Начальное значение, действительная часть"));
  const QString nines(ui::EntryLengthLimit::kMaxLength, QLatin1Char('9'));
  QTest::newRow("long unreadable text cut at 40 characters")
      << QByteArray("txtQ1") << nines
      << unreadable.arg(QString(40, QLatin1Char('9')) + QChar(0x2026),
                        QStringLiteral("Параметр, действительная часть"));
  // Characters as a person counts them: the 40th of each text here takes more than one unit.
  const QString first39 = QStringLiteral("1e999") + QString(34, QLatin1Char('x'));
  QTest::newRow("an emoji as the 40th character is shown whole")
      << QByteArray("txtQ2") << first39 + QStringLiteral("😀 и далее")
      << unreadable.arg(first39 + QStringLiteral("😀") + QChar(0x2026),
                        QStringLiteral("Параметр, мнимая часть"));
  QTest::newRow("a letter with its accent as the 40th character is shown whole")
      << QByteArray("txtQ2") << first39 + QStringLiteral("e\u0301 и далее")
      << unreadable.arg(first39 + QStringLiteral("e\u0301") + QChar(0x2026),
                        QStringLiteral("Параметр, мнимая часть"));
  QString flags = QStringLiteral("1e999");
  for (int i = 0; i < 35; ++i) flags += QStringLiteral("🇷🇺");
  QTest::newRow("forty characters of many more units are not cut")
      << QByteArray("txtQ2") << flags
      << unreadable.arg(flags, QStringLiteral("Параметр, мнимая часть"));
  QTest::newRow("zero count") << QByteArray("txtN") << QStringLiteral("0") << zero;
  QTest::newRow("empty count reads as zero") << QByteArray("txtN") << QString() << zero;
  QTest::newRow("count that is zero in single precision")
      << QByteArray("txtN") << QStringLiteral("1e-50") << zero;
  QTest::newRow("count from 2^53 on")
      << QByteArray("txtN") << QStringLiteral("9007199254740992")
      << QStringLiteral(
             "Слишком большое количество итераций: допускается не более "
             "9\u00a0007\u00a0199\u00a0254\u00a0740\u00a0991.");
  QTest::newRow("negative count beyond single precision")
      << QByteArray("txtN") << QStringLiteral("-1e39")
      << QStringLiteral("Количество итераций выходит за пределы допустимого диапазона.");
}

void frmMandelbrotTest::preparationFailureIsReported() {
  QFETCH(QByteArray, name);
  QFETCH(QString, text);
  QFETCH(QString, message);

  // A plot from an earlier run, with the option on, which the failing run must leave alone.
  auto* chkView = Child<QCheckBox>("chkView");
  chkView->setChecked(true);
  RunWithEnter();
  chkView->setChecked(false);
  const QImage earlier = Plot();
  QVERIFY(!PlotIsBlank());

  auto* field = Child<QLineEdit>(name.constData());
  const QString original = field->text();
  field->setText(text);
  QTest::mouseClick(Child<QPushButton>("cmdCalc"), Qt::LeftButton);

  QPointer<QMessageBox> box = window_->findChild<QMessageBox*>(QStringLiteral("msgRunFailure"));
  QVERIFY(box);
  QTRY_VERIFY(box->isVisible());
  QCOMPARE(box->text(), message);
  QCOMPARE(box->windowTitle(), QStringLiteral("Вычисление не начато"));
  QCOMPARE(box->icon(), QMessageBox::Warning);
  QCOMPARE(Plot(), earlier);

  QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  QTRY_VERIFY(!box);
  QCOMPARE(window_->focusWidget(), field);
  QCOMPARE(field->selectedText().size(), text.size());
  QVERIFY(window_->isVisible());

  // The program carries on: the next run, with the entry put right, draws as usual.
  field->setText(original);
  RunWithEnter();
  QVERIFY(!window_->findChild<QMessageBox*>());
  VerifyDefaultRun(Plot());
}

void frmMandelbrotTest::togglingTheOptionKeepsThePlot() {
  RunWithEnter();
  const QImage plain = Plot();
  auto* chkView = Child<QCheckBox>("chkView");
  chkView->setFocus();
  QTest::keyClick(chkView, Qt::Key_Space);
  QVERIFY(chkView->isChecked());
  QCOMPARE(Plot(), plain);

  // The next run plots fractional parts, all of them in the top row.
  RunWithEnter();
  const QImage fractional = Plot();
  QVERIFY(fractional != plain);
  const QColor background = window_->palette().color(QPalette::Base);
  QCOMPARE(fractional.pixelColor(166, 120), background);
  QCOMPARE(fractional.pixelColor(166, 30), background);
}

void frmMandelbrotTest::longRunShowsProgressAndCanBeCancelled_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<bool>("fractional");
  QTest::newRow("cancel button") << QStringLiteral("button") << false;
  QTest::newRow("Escape") << QStringLiteral("escape") << false;
  QTest::newRow("close box") << QStringLiteral("close") << false;
  QTest::newRow("cancel button, fractional view") << QStringLiteral("button") << true;
}

void frmMandelbrotTest::longRunShowsProgressAndCanBeCancelled() {
  QFETCH(QString, how);
  QFETCH(bool, fractional);
  EnterLongRun();
  auto* chkView = Child<QCheckBox>("chkView");
  chkView->setChecked(fractional);

  // Looks at the dialog from inside the run, which answers events while the dialog shows.
  QString title, label, cancelText, barName;
  int progressed = -1;
  int dialogWidth = 0;
  bool optionChanged = false;
  QTimer watcher;
  watcher.setInterval(20);
  connect(&watcher, &QTimer::timeout, this, [&] {
    auto* dialog = window_->findChild<QProgressDialog*>(QStringLiteral("progressDialog"));
    if (!dialog || !dialog->isVisible() || dialog->value() <= 0) return;
    watcher.stop();
    title = dialog->windowTitle();
    label = dialog->labelText();
    progressed = dialog->value();
    cancelText = dialog->findChild<QPushButton*>()->text();
    barName = Accessible(dialog->findChild<QProgressBar*>())->text(QAccessible::Name);
    dialogWidth = dialog->width();
    // The window takes no input while the run lasts.
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {},
                      chkView->mapTo(window_.get(), chkView->rect().center()));
    optionChanged = chkView->isChecked() != fractional;
    if (how == QLatin1String("button")) {
      QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    } else if (how == QLatin1String("escape")) {
      QTest::keyClick(dialog, Qt::Key_Escape);
    } else {
      dialog->close();
    }
  });
  watcher.start();
  RunWithEnter();

  // The title says what runs.
  QCOMPARE(title, QStringLiteral("Вычисление орбиты"));
  QCOMPARE(label, QStringLiteral("Вычисление…"));
  QCOMPARE(cancelText, QStringLiteral("Отмена"));
  QVERIFY(progressed > 0 && progressed < 1000);
  QCOMPARE(barName, QStringLiteral("Ход вычисления"));
  // Its title bar holds the window's caption as whole as the window's own does.
  QVERIFY2(dialogWidth >= window_->width(), qPrintable(QString::number(dialogWidth)));
  QVERIFY(!optionChanged);
  QVERIFY(!window_->findChild<QProgressDialog*>());
  QVERIFY(!window_->findChild<QMessageBox*>());
  QVERIFY(!QApplication::overrideCursor());
  // What was drawn before the cancel stays: the orbit fills the top row from the left.
  const QImage cancelled = Plot();
  QCOMPARE(cancelled.pixelColor(0, 0), kDarkBlue);
  // The description says so, with the iterations drawn: those up to the question that the
  // cancel answered, asked every calc::kCheckInterval iterations.
  const QRegularExpression described(
      fractional
          ? QStringLiteral("^Вычисление отменено, нарисовано итераций: ([\\d\\x{a0}]+), только "
                           "дробные части\\.$")
          : QStringLiteral("^Вычисление отменено, нарисовано итераций: ([\\d\\x{a0}]+)\\.$"));
  const QString description = AccessibleDescription(Child<ui::PlotArea>("pctGraph"));
  const QRegularExpressionMatch match = described.match(description);
  QVERIFY2(match.hasMatch(), qPrintable(description));
  bool isNumber = false;
  const qlonglong drawn = QLocale().toLongLong(match.captured(1), &isNumber);
  QVERIFY2(isNumber, qPrintable(match.captured(1)));
  QVERIFY(drawn > 0 && drawn < 1000000000);
  QCOMPARE(drawn % calc::kCheckInterval, 0);

  // The window works normally afterwards.
  Child<QLineEdit>("txtX1")->setText(QStringLiteral("0,6"));
  Child<QLineEdit>("txtX2")->setText(QStringLiteral("0,6"));
  Child<QLineEdit>("txtQ1")->setText(QStringLiteral("0,7"));
  Child<QLineEdit>("txtQ2")->setText(QStringLiteral("0,3"));
  Child<QLineEdit>("txtN")->setText(QStringLiteral("10"));
  chkView->setChecked(false);
  RunWithEnter();
  VerifyDefaultRun(Plot());
}

void frmMandelbrotTest::pressDuringARunStartsNoOther_data() {
  QTest::addColumn<bool>("dialogShown");
  QTest::newRow("before the progress shows") << false;
  QTest::newRow("while the progress shows") << true;
}

// A screen reader presses the button through its accessible action, which no input block holds
// back: the run that lasts answers it as it answers the window system, from inside the run.
void frmMandelbrotTest::pressDuringARunStartsNoOther() {
  QFETCH(bool, dialogShown);
  EnterLongRun();
  QAccessibleActionInterface* button = Accessible(Child<QPushButton>("cmdCalc"))->actionInterface();
  QVERIFY(button);

  // Presses once the run has begun, then waits past the time a second run would take to show
  // its own progress, and cancels.
  int runsShown = 0;
  QElapsedTimer sincePress;
  QTimer watcher;
  watcher.setInterval(20);
  connect(&watcher, &QTimer::timeout, this, [&] {
    const auto dialogs = window_->findChildren<QProgressDialog*>(QStringLiteral("progressDialog"));
    if (!sincePress.isValid()) {
      if (!QApplication::overrideCursor() || (dialogShown && dialogs.isEmpty())) return;
      button->doAction(QAccessibleActionInterface::pressAction());
      sincePress.start();
      return;
    }
    if (sincePress.elapsed() < 2 * ui::RunProgress::kShowAfterMs + 200) return;
    watcher.stop();
    runsShown = static_cast<int>(dialogs.size());
    for (QProgressDialog* dialog : dialogs) dialog->cancel();
  });
  watcher.start();
  QTest::mouseClick(Child<QPushButton>("cmdCalc"), Qt::LeftButton);

  QVERIFY(!watcher.isActive());
  QCOMPARE(runsShown, 1);
  QVERIFY(!window_->findChild<QProgressDialog*>());
  QVERIFY(!QApplication::overrideCursor());
  const QString description = AccessibleDescription(Child<ui::PlotArea>("pctGraph"));
  QVERIFY2(description.startsWith(QStringLiteral("Вычисление отменено")), qPrintable(description));
}

QTEST_MAIN(frmMandelbrotTest)
#include "frmMandelbrotTest.moc"
