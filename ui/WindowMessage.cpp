#include "WindowMessage.h"

#include <QMessageBox>
#include <QWidget>

#include "WindowManners.h"

namespace ui {

QMessageBox* ShowWarning(QWidget* window, const QString& objectName, const QString& title,
                         const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, window);
  box->setObjectName(objectName);
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  KeepWindowManners(box);
  box->show();
  return box;
}

}  // namespace ui
