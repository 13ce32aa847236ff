#include "ui/frmMandelbrot.h"

frmMandelbrot::frmMandelbrot(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmMandelbrot"));
}
