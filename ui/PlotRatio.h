#pragma once

#include <QtGlobal>

namespace ui {

// The pixel ratio at which the plot's image is drawn for a window buffer of `bufferRatio`.
//
// Where the window system may show the buffer shrunk, every line of the image must stay at least
// one screen pixel wide. On Wayland a compositor at a fractional scale (sway at 1.5, say) that
// cannot tell the program so (Qt before 6.5 speaks no wp_fractional_scale_v1) asks for the next
// whole buffer scale and shrinks the buffer by up to a half: a line one device pixel wide would
// then fall between screen pixels now and then. From a ratio of 2 on, the image is drawn at half
// the buffer's ratio, two device pixels to each of its pixels, which any such shrinking keeps.
qreal PlotRatio(qreal bufferRatio);

}  // namespace ui
