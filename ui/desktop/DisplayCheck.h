#pragma once

namespace ui {

// Where no window system can be reached, Qt's start aborts the program with advice to reinstall
// it; this says so in one line instead and exits with 1. From construction until Release, once
// QApplication stands, Qt's messages are held back: a fatal one that follows a platform's report
// of a display it could not reach ends the program so. Any other fatal message (a platform that
// is missing or broken) goes out with what was held back, as Qt wrote it, and Qt aborts.
class DisplayCheck {
 public:
  DisplayCheck();
  ~DisplayCheck() { Release(); }

  DisplayCheck(const DisplayCheck&) = delete;
  DisplayCheck& operator=(const DisplayCheck&) = delete;

  // Passes on the messages held back and lets Qt's messages through again.
  void Release();
};

}  // namespace ui
