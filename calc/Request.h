#pragma once

// Reading the five entries into what a run is asked to do: each text converted to a number, the
// count checked against what the run can count and draw. A refusal names the entry at fault;
// reading touches no surface. What a run comes to, refusals included, is a RunOutcome.

#include <QLocale>
#include <QString>
#include <variant>

#include "PlottedPoint.h"

namespace calc {

// The entry fields, in the order the run reads them.
enum class Entry { N, X1, X2, Q1, Q2 };

// What a run is handed: the five entry texts as typed, whether the fractional view is on, and the
// locale the texts are read in.
struct RunInputs {
  QString N;
  QString X1;
  QString X2;
  QString Q1;
  QString Q2;
  bool fractionalView = false;
  QLocale locale = QLocale::c();

  // The text of entry `e`.
  const QString& Text(Entry e) const;
  QString& Text(Entry e);
};

// From this count on the counter, a double, could no longer grow by one.
inline constexpr double kCountLimit = 0x1p53;

struct RunOutcome {
  enum class Status {
    Completed,
    Cancelled,          // the monitor asked to stop; what was drawn stays
    UnreadableEntry,    // `entry` failed both conversions; the surface is untouched
    CountTooLarge,      // N >= 2^53; the surface is untouched
    CountBeyondSingle,  // |N| beyond single precision; the surface is untouched
    ZeroCount,          // N is 0 in single precision and the surface refused it as a width
  };
  Status status = Status::Completed;
  Entry entry = Entry::N;  // the entry at fault, N for the count failures
  double iterations = 0;   // the iterations drawn: floor(N) when completed, fewer when cancelled

  friend bool operator==(const RunOutcome&, const RunOutcome&) = default;
};

// The count, the starting point z = X1 + i X2 and the parameter c = Q1 + i Q2, as read. N is below
// kCountLimit and fits single precision.
struct Request {
  double N;
  double X1;
  double X2;
  double Q1;
  double Q2;
};

// Reads the entries in the order of Entry, in the inputs' locale (StrToVal). Returns the request,
// or the refusal of the first entry that fails: UnreadableEntry, CountTooLarge or
// CountBeyondSingle.
std::variant<Request, RunOutcome> ReadRequest(const RunInputs& inputs);

}  // namespace calc
