#include "PlotRatio.h"

#include "Platform.h"

namespace ui {

qreal PlotRatio(qreal bufferRatio) {
  if (BufferMayBeShrunk() && bufferRatio >= 2) return bufferRatio / 2;
  return bufferRatio;
}

}  // namespace ui
