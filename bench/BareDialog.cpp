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

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QDialog dialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  dialog.setWindowTitle(QStringLiteral("Модель Б.Мандельброта"));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(10);
  dialog.setFont(font);
  // The window's places, in pixels at 15 twips each.
  dialog.setFixedSize(297, 305);
  (new QLabel(QStringLiteral("Начальное значение"), &dialog))->setGeometry(8, 16, 121, 17);
  (new QLineEdit(QStringLiteral("0,6"), &dialog))->setGeometry(136, 13, 73, 19);
  (new QLineEdit(QStringLiteral("0,6"), &dialog))->setGeometry(216, 13, 73, 19);
  (new QLabel(QStringLiteral("Параметр"), &dialog))->setGeometry(8, 40, 121, 17);
  (new QLineEdit(QStringLiteral("0,7"), &dialog))->setGeometry(136, 37, 73, 19);
  (new QLineEdit(QStringLiteral("0,3"), &dialog))->setGeometry(216, 37, 73, 19);
  (new QLabel(QStringLiteral("Количество итераций"), &dialog))->setGeometry(8, 64, 121, 17);
  (new QLineEdit(QStringLiteral("10"), &dialog))->setGeometry(136, 61, 73, 19);
  auto* button = new QPushButton(QStringLiteral("Вычислить"), &dialog);
  button->setGeometry(216, 61, 73, 20);
  button->setDefault(true);
  auto* plot = new QFrame(&dialog);
  plot->setFrameStyle(QFrame::Box | QFrame::Plain);
  plot->setGeometry(8, 96, 281, 177);
  (new QCheckBox(QStringLiteral("Отображать только дробную часть"), &dialog))
      ->setGeometry(8, 280, 281, 17);
  dialog.show();
  return app.exec();
}
