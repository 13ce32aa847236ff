#pragma once

#include <QLocale>
#include <QTest>
#include <memory>

#include "frmMandelbrot.h"

// The program's window, opened afresh for each test function, and its controls by name.
class WindowFixture {
 protected:
  static void PinLocale() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

  // Opens the window and waits until it has the focus; returns whether it did.
  bool OpenWindow() {
    window_ = std::make_unique<ui::frmMandelbrot>();
    window_->show();
    window_->activateWindow();
    return QTest::qWaitForWindowActive(window_.get());
  }
  void CloseWindow() { window_.reset(); }

  template <class T>
  T* Child(const char* name) const {
    T* child = window_->findChild<T*>(QString::fromLatin1(name));
    if (!child) qFatal("no control %s", name);
    return child;
  }

  std::unique_ptr<ui::frmMandelbrot> window_;
};
