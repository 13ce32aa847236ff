#include <gtest/gtest.h>

#include <QLocale>
#include <QString>
#include <cmath>
#include <optional>

#include "StrToVal.h"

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
    {"1,5e400", std::nullopt, 1.0},
    {"-1 000,5e400", std::nullopt, -1.0},
    {"1,5e-400", 0.0, 1.0},
    {"-2,4e-324", -0.0, -2.0},
    {"2,5e-324", 0x1p-1074, 2.0},
    {"1,5e400x", 1.0, 1.0},
    {"-1,5e-400x", -1.0, -1.0},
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
        EXPECT_EQ(std::signbit(*value), std::signbit(*expected));
      }
    }
  }
}

// Where the decimal separator is the point, numbers beyond the double range written with group
// separators are numbers in the locale's format, and read as such.
TEST(StrToVal, ReadsGroupedNumbersBeyondTheRangeInAPointLocale) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  EXPECT_FALSE(calc::StrToVal(u"1,000.5e400", english).has_value());
  const std::optional<double> tiny = calc::StrToVal(u"-1,000.5e-400", english);
  ASSERT_TRUE(tiny.has_value());
  EXPECT_EQ(*tiny, 0.0);
  EXPECT_TRUE(std::signbit(*tiny));
  EXPECT_EQ(calc::StrToVal(u"1,000.5e400x", english), 1.0);
}

TEST(StrToVal, LeavesTheTextUnchanged) {
  const QString text = QStringLiteral("12abc");
  const QString copy = text;
  calc::StrToVal(text, QLocale::c());
  EXPECT_EQ(text, copy);
}

// Exact decimal expansions of the values halfway between two neighbouring doubles, where only
// the last digit, or one far beyond the digits the conversion keeps, decides the rounding.
const QString kHalfwayAboveLargest = QStringLiteral(  // (2^1024 - 2^970), rounds to even: up
    "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901797"
    "7587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845"
    "8177115317644757302700698555713669596228429148198608349364752927190741684443655107043427115596"
    "99508093042880177904174497792");
const QString kHalfwayBelowSmallest = QStringLiteral(  // 2^-1075, rounds to even: down to 0
    "0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000002470328229206232720882843964341106861825299013071"
    "6238221279284125033775363510437593264991818081799618989828234772285886546332835517796989819938"
    "7398005390939063150356595155702263922908583924491051844359318028499365361525003193704576782492"
    "1936562366986365848075700158576926990370631192827955855133292783433840935197801553124659726357"
    "9574622766465272827220056374006485499977096599470454020828166226237857393450736339007967761930"
    "5775067401763246736009689513405355374585166611342237666786041621596804619144672918403005300575"
    "3084904876539171138659164623952491262365388187963623937328042389101867234849766823508986338858"
    "7925628302755995657524455507255189313690836254779186948667994968324049705821028513185451396213"
    "837722826145437693412532098591327667236328125");

struct RoundingCase {
  const char* name;
  QString text;
  std::optional<double> value;
};

TEST(LeadingNumber, RoundsLikeTheWholeTextCorrectly) {
  const QString farZeros(800, u'0');
  const RoundingCase cases[] = {
      {"2^53+1 ties to even, down", QStringLiteral("9007199254740993"), 0x1p53},
      {"2^53+3 ties to even, up", QStringLiteral("9007199254740995"), 0x1.0000000000002p53},
      {"2^53+1 and a digit past those kept",
       QStringLiteral("9007199254740993.") + farZeros + QStringLiteral("1"), 0x1.0000000000001p53},
      {"2^53+1 and zeros past those kept", QStringLiteral("9007199254740993.") + farZeros, 0x1p53},
      {"halfway above the largest double", kHalfwayAboveLargest, std::nullopt},
      {"just below that halfway", kHalfwayAboveLargest.chopped(1) + QStringLiteral("1"),
       0x1.fffffffffffffp1023},
      {"halfway below the smallest subnormal", kHalfwayBelowSmallest, 0.0},
      {"just above that halfway", kHalfwayBelowSmallest + QStringLiteral("1"), 0x1p-1074},
      {"just above it, far past the digits kept",
       kHalfwayBelowSmallest + farZeros + QStringLiteral("1"), 0x1p-1074},
      {"negative halfway below the smallest subnormal", QStringLiteral("-") + kHalfwayBelowSmallest,
       -0.0},
      {"an 800-digit mantissa", QString(800, u'3') + QStringLiteral("e-800"), 1.0 / 3},
  };
  for (const RoundingCase& test : cases) {
    SCOPED_TRACE(test.name);
    const std::optional<double> value = calc::LeadingNumber(test.text);
    ASSERT_EQ(value.has_value(), test.value.has_value());
    if (test.value) {
      EXPECT_EQ(*value, *test.value);
      EXPECT_EQ(std::signbit(*value), std::signbit(*test.value));
    }
  }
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
