#include <gtest/gtest.h>

#include <QLocale>
#include <QString>
#include <cmath>
#include <optional>

#include "calc/StrToVal.h"

namespace {

struct StrToValCase {
  const char* text;
  std::optional<double> russian;  // in a locale with the decimal comma
  std::optional<double> c;        // in the C locale
};

const StrToValCase kCases[] = {
    {"0,6", 0.6, 0.0},
    {"0.6", 0.6, 0.6},
    {"1 000,5", 1000.5, 1.0},
    {"1\u00a0000,5", 1000.5, 1.0},
    {"1,5e3", 1500.0, 1.0},
    {"-2", -2.0, -2.0},
    {"+2", 2.0, 2.0},
    {" 7", 7.0, 7.0},
    {"\t-.5x", -0.5, -0.5},
    {"12abc", 12.0, 12.0},
    {"3e", 3.0, 3.0},
    {"3e+", 3.0, 3.0},
    {"2.5E-1z", 0.25, 0.25},
    {"", 0.0, 0.0},
    {"abc", 0.0, 0.0},
    {"-", 0.0, 0.0},
    {"inf", 0.0, 0.0},
    {"-inf", 0.0, 0.0},
    {"nan", 0.0, 0.0},
    {"1e400", std::nullopt, std::nullopt},
    {"-1e400", std::nullopt, std::nullopt},
    {"1e99999999999999999999", std::nullopt, std::nullopt},
    {"1e-400", 0.0, 0.0},
    {"1e-99999999999999999999", 0.0, 0.0},
    {"1e-310", 1e-310, 1e-310},
    {"0x10", 0.0, 0.0},
};

TEST(StrToVal, ReadsEntriesInTheLocaleOrWithADecimalPoint) {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  const QLocale c = QLocale::c();
  for (const StrToValCase& test : kCases) {
    const QString text = QString::fromUtf8(test.text);
    SCOPED_TRACE(test.text);
    for (const auto& [locale, expected] : {std::pair{russian, test.russian}, {c, test.c}}) {
      SCOPED_TRACE(locale.name().toStdString());
      const std::optional<double> value = calc::StrToVal(text, locale);
      ASSERT_EQ(value.has_value(), expected.has_value());
      if (expected) {
        EXPECT_EQ(*value, *expected);
      }
    }
  }
}

TEST(StrToVal, LeavesTheTextUnchanged) {
  const QString text = QStringLiteral("12abc");
  const QString copy = text;
  calc::StrToVal(text, QLocale::c());
  EXPECT_EQ(text, copy);
}

TEST(LeadingNumber, ReadsTheExtremesOfTheDoubleRange) {
  EXPECT_EQ(calc::LeadingNumber(u"1.7976931348623157e308"), 0x1.fffffffffffffp+1023);
  EXPECT_EQ(calc::LeadingNumber(u"4.9406564584124654e-324"), 0x1p-1074);
  EXPECT_FALSE(calc::LeadingNumber(u"1.8e308").has_value());
  EXPECT_TRUE(std::signbit(*calc::LeadingNumber(u"-1e-400")));
  // The magnitude that tells an overflow from an underflow counts the zeros before the digits.
  const QString zeros = QStringLiteral("0.") + QString(5000, u'0');
  EXPECT_EQ(calc::LeadingNumber(zeros + QStringLiteral("1e5300")), 1e299);
  EXPECT_FALSE(calc::LeadingNumber(zeros + QStringLiteral("1e5400")).has_value());
  EXPECT_EQ(calc::LeadingNumber(QString(400, u'9') + QStringLiteral("e-500")), 1e-100);
  // So do very long runs of digits and exponents, in either direction.
  const QString millionZeros(1'500'000, u'0');
  EXPECT_FALSE(
      calc::LeadingNumber(QStringLiteral("1") + millionZeros + QStringLiteral("e-1000000")));
  EXPECT_FALSE(
      calc::LeadingNumber(QStringLiteral("0.") + millionZeros + QStringLiteral("1e1900000")));
  EXPECT_EQ(calc::LeadingNumber(QStringLiteral("1") + millionZeros + QStringLiteral("e-1500000")),
            1.0);
  EXPECT_EQ(calc::LeadingNumber(QStringLiteral("1e-99999999999999999999999")), 0.0);
}

}  // namespace
