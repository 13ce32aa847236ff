// The start-up benchmark's yardstick: a dialog with the window's controls at the window's places,
// with its caption and font, and nothing else: no icon, no validators, no plot image.

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <iterator>

#include "frmMandelbrot.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QDialog dialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  dialog.setWindowTitle(QStringLiteral("Модель Б.Мандельброта"));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(10);
  dialog.setFont(font);
  auto* button = new QPushButton(QStringLiteral("Вычислить"), &dialog);
  button->setDefault(true);
  auto* plot = new QFrame(&dialog);
  plot->setFrameStyle(QFrame::Box | QFrame::Plain);
  // In the window's order, placed where the window lays its controls out.
  QWidget* const controls[] = {
      new QLabel(QStringLiteral("Начальное значение"), &dialog),
      new QLineEdit(QStringLiteral("0,6"), &dialog),
      new QLineEdit(QStringLiteral("0,6"), &dialog),
      new QLabel(QStringLiteral("Параметр"), &dialog),
      new QLineEdit(QStringLiteral("0,7"), &dialog),
      new QLineEdit(QStringLiteral("0,3"), &dialog),
      new QLabel(QStringLiteral("Количество итераций"), &dialog),
      new QLineEdit(QStringLiteral("10"), &dialog),
      button,
      plot,
      new QCheckBox(QStringLiteral("Отображать только дробную часть"), &dialog),
  };
  const QList<ui::frmMandelbrot::Placed> layout = ui::frmMandelbrot::Layout();
  Q_ASSERT(layout.size() == std::ssize(controls));
  for (qsizetype i = 0; i < layout.size(); ++i) controls[i]->setGeometry(layout[i].place);
  dialog.setFixedSize(ui::frmMandelbrot::ClientSize());
  dialog.show();
  return app.exec();
}
