#pragma once

// One calculation as the window starts it: the entries read into a request (Request.h), the plot
// surface prepared, and the request run on it (Run.h). The calculation knows no widgets: it is
// handed the entry texts, the locale and the view as one RunInputs value, and draws through a
// PlotSurface, which the window provides and the tests record.

#include <variant>

#include "PlotSurface.h"
#include "Request.h"
#include "Run.h"

namespace calc {

// Reads the entries, prepares the surface (width N, cleared, the axis drawn) and runs the
// iterations. A refused entry or a width the surface refuses leaves the surface untouched. A
// surface that draws segment by segment is served through SegmentTraces, so there is one loop.
template <PlotSurface S, RunMonitor M = NoMonitor>
RunOutcome Calculate(const RunInputs& inputs, S& surface, M&& monitor = M{},
                     CycleSearch search = CycleSearch::On) {
  const std::variant<Request, RunOutcome> read = ReadRequest(inputs);
  if (const RunOutcome* refused = std::get_if<RunOutcome>(&read)) return *refused;
  const Request& request = std::get<Request>(read);

  const float width = static_cast<float>(request.N);
  if (!surface.SetWidth(width)) return {RunOutcome::Status::ZeroCount, Entry::N};
  surface.Clear();
  surface.Refresh();
  surface.Line(0.0f, 0.0f, width, 0.0f, Stroke::Axis);

  if constexpr (TraceSurface<S>) {
    return RunRequest(request, inputs.fractionalView, surface, monitor, search);
  } else {
    SegmentTraces<S> traces(surface);
    return RunRequest(request, inputs.fractionalView, traces, monitor, search);
  }
}

}  // namespace calc
