#include "Request.h"

#include <optional>

#include "StrToVal.h"

namespace calc {

const QString& RunInputs::Text(Entry e) const {
  switch (e) {
    case Entry::N:
      return N;
    case Entry::X1:
      return X1;
    case Entry::X2:
      return X2;
    case Entry::Q1:
      return Q1;
    case Entry::Q2:
      return Q2;
  }
  return N;
}

QString& RunInputs::Text(Entry e) {
  return const_cast<QString&>(static_cast<const RunInputs&>(*this).Text(e));
}

std::variant<Request, RunOutcome> ReadRequest(const RunInputs& inputs) {
  using Status = RunOutcome::Status;
  double values[5] = {};
  for (const Entry entry : {Entry::N, Entry::X1, Entry::X2, Entry::Q1, Entry::Q2}) {
    const std::optional<double> value = StrToVal(inputs.Text(entry), inputs.locale);
    if (!value) return RunOutcome{Status::UnreadableEntry, entry};
    values[static_cast<int>(entry)] = *value;
  }
  const Request request{values[static_cast<int>(Entry::N)], values[static_cast<int>(Entry::X1)],
                        values[static_cast<int>(Entry::X2)], values[static_cast<int>(Entry::Q1)],
                        values[static_cast<int>(Entry::Q2)]};
  if (request.N >= kCountLimit) return RunOutcome{Status::CountTooLarge, Entry::N};
  if (!kernels::FitsSingle(request.N)) return RunOutcome{Status::CountBeyondSingle, Entry::N};
  return request;
}

}  // namespace calc
