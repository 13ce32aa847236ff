#pragma once

#include <QString>

namespace ui {

// On Wayland, where the compositor leaves the title bar to the program (weston, mutter), Qt draws
// it and writes the caption in the application's font at 14 pixels, centred over the whole bar
// and cut where its boxes begin: «Модель Б.Мандельброта» would lose its last letters in the
// window's width. There the application's font is narrowed until `caption` fits a window
// `windowWidth` wide, while every widget keeps the font it had. Called once, before the window
// shows.
void FitCaptionInTitleBars(const QString& caption, int windowWidth);

}  // namespace ui
