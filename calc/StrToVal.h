#pragma once

#include <QLocale>
#include <QStringView>
#include <optional>

namespace calc {

// Reads an entry text as a number: first in the format of `locale`; failing that, the number the
// text begins with, written with a decimal point, or 0 when it begins with no number. Returns no
// value for a number beyond the double range, in the locale's format or as that leading number;
// one too small to be told from 0 reads as 0 with its sign.
std::optional<double> StrToVal(QStringView s, const QLocale& locale);

// The leading-number parse alone, independent of any locale.
std::optional<double> LeadingNumber(QStringView s);

}  // namespace calc
