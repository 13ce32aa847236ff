#pragma once

#include <QDialog>

class frmMandelbrot : public QDialog {
  Q_OBJECT

 public:
  explicit frmMandelbrot(QWidget* parent = nullptr);
};
