#include "ui/WindowMessage.h"

#include <QMessageBox>
#include <QWidget>

#include "ui/FixedWindowSize.h"
#include "ui/WindowDestroyedWatch.h"
#include "ui/WindowInputBlock.h"

namespace ui {

QMessageBox* ShowWarning(QWidget* window, const QString& objectName, const QString& text) {
  auto* box =
      new QMessageBox(QMessageBox::Warning, window->windowTitle(), text, QMessageBox::Ok, window);
  box->setObjectName(objectName);
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // A message box is modal, and a window-modal one a sheet, which Qt draws without a title bar
  // on Wayland; a modal box would keep the window from closing. The block stands in for it.
  box->setModal(false);
  new WindowInputBlock(window, box, box);
  new FixedWindowSize(box);
  // Destroyed by another client, the box would keep the window's input blocked for good.
  new WindowDestroyedWatch(box);
  box->show();
  return box;
}

}  // namespace ui
