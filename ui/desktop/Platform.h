#pragma once

// The one place that asks which window system the program runs on, and what the program does
// differently there. ui/desktop/README.md lists each accommodation with the test that needs it.

namespace ui {

// Qt's platform in use, once QGuiApplication stands.
bool OnWayland();
bool OnX11();

// Tells the window system which desktop entry the program's windows belong to, where it finds
// their icon and name. Called once, after QApplication is made.
void IntroduceProgram();

// Whether a run may show the busy cursor while it answers events (not on Wayland, QTBUG-117067).
bool BusyCursorAllowed();

// Whether the window system may show a window's buffer shrunk, at a scale it cannot tell the
// program (PlotRatio.h): on Wayland with Qt before 6.5.
bool BufferMayBeShrunk();

// Ends the program with `status`, the event loop's, once it has returned: returns `status` for
// main to return, except on Wayland, where the process ends here without taking Qt down.
int LeaveProgram(int status);

}  // namespace ui
