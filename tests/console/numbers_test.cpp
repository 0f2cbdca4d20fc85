#include "console/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace dubsort {
namespace {

TEST(NumberTextTest, TableOfExamples) {
  EXPECT_EQ(NumberText(5), " 5");
  EXPECT_EQ(NumberText(12), " 12");
  EXPECT_EQ(NumberText(-3), "-3");
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(22.5f), " 22.5");
  EXPECT_EQ(NumberText(0.5f), " .5");
  EXPECT_EQ(NumberText(2.0f / 3.0f), " .6666667");
  EXPECT_EQ(NumberText(10000000), " 1E+07");
}

TEST(NumberItemTest, TableOfExamples) {
  EXPECT_EQ(NumberItem(5), " 5 ");
  EXPECT_EQ(NumberItem(12), " 12 ");
  EXPECT_EQ(NumberItem(-3), "-3 ");
  EXPECT_EQ(NumberItem(0), " 0 ");
  EXPECT_EQ(NumberItem(22.5f), " 22.5 ");
  EXPECT_EQ(NumberItem(0.5f), " .5 ");
  EXPECT_EQ(NumberItem(2.0f / 3.0f), " .6666667 ");
  EXPECT_EQ(NumberItem(10000000), " 1E+07 ");
}

TEST(NumberTextTest, CutsTheExactValueToSevenDigitsRoundingUpOnAFive) {
  // A dropped 5 rounds up even where the kept digit is even; "%.6e" rounds
  // half to even and gives 1.234566e+07.
  EXPECT_EQ(NumberText(12345665), " 1.234567E+07");
  EXPECT_EQ(NumberText(12345675), " 1.234568E+07");
  EXPECT_EQ(NumberText(12345664), " 1.234566E+07");
  EXPECT_EQ(NumberText(12345678), " 1.234568E+07");
  EXPECT_EQ(NumberText(1234567.5f), " 1234568");
  // The exact value decides, not the shortest decimal that reads back as the
  // same float: 1 + 4 * 2^-23 is 1.000000476..., shortest "1.0000005".
  EXPECT_EQ(NumberText(1.0f + 4 * 0x1p-23f), " 1");
  EXPECT_EQ(NumberText(1.0f + 5 * 0x1p-23f), " 1.000001");
  EXPECT_EQ(NumberText(0.1f), " .1");  // 0.100000001490...
  EXPECT_EQ(NumberText(1.1f), " 1.1");
  EXPECT_EQ(NumberText(123456.7f), " 123456.7");  // 123456.703125
}

TEST(NumberTextTest, RoundingCarriesThroughNines) {
  EXPECT_EQ(NumberText(0.01f), " .01");                   // 0.0099999997764...
  EXPECT_EQ(NumberText(1e-8f), " 1E-08");                 // 9.9999999392...E-09
  EXPECT_EQ(NumberText(12345695), " 1.23457E+07");        // 1234569|5, trailing zero removed
  EXPECT_EQ(NumberText(0.01234567f), " 1.234567E-02");    // 0.0123456697...
  EXPECT_EQ(NumberText(0.99999994f), " .9999999");        // no carry: 9999999|4
  EXPECT_EQ(NumberText(9.999999f), " 9.999999");
}

TEST(NumberTextTest, PlainOrScientificNotation) {
  // At most 7 digits before the point, last digit's power of ten -7..7.
  EXPECT_EQ(NumberText(100), " 100");
  EXPECT_EQ(NumberText(1000000), " 1000000");
  EXPECT_EQ(NumberText(9999999), " 9999999");
  EXPECT_EQ(NumberText(1234567), " 1234567");
  EXPECT_EQ(NumberText(12000000), " 1.2E+07");
  EXPECT_EQ(NumberText(1.5e10f), " 1.5E+10");
  EXPECT_EQ(NumberText(1e20f), " 1E+20");
  EXPECT_EQ(NumberText(0.001f), " .001");
  EXPECT_EQ(NumberText(0.1234567f), " .1234567");
  EXPECT_EQ(NumberText(1e-7f), " .0000001");
  EXPECT_EQ(NumberText(1.5e-7f), " 1.5E-07");
  EXPECT_EQ(NumberText(std::numeric_limits<float>::max()), " 3.402823E+38");
  EXPECT_EQ(NumberText(std::numeric_limits<float>::denorm_min()), " 1.401298E-45");
}

TEST(NumberTextTest, NegativeValuesAndZero) {
  EXPECT_EQ(NumberText(-0.5f), "-.5");
  EXPECT_EQ(NumberText(-2.0f / 3.0f), "-.6666667");
  EXPECT_EQ(NumberText(-10000000), "-1E+07");
  EXPECT_EQ(NumberText(-12345665), "-1.234567E+07");
  EXPECT_EQ(NumberText(-0.0f), " 0");
}

TEST(NumberTextTest, SixteenBitIntegersAsTheirDigits) {
  EXPECT_EQ(NumberText(INT16_MAX), " 32767");
  EXPECT_EQ(NumberText(INT16_MIN), "-32768");
  EXPECT_EQ(NumberText(static_cast<std::int16_t>(99)), " 99");
}

TEST(NumberTextTest, ValuesTheProgramNeverPrints) {
  EXPECT_EQ(NumberText(std::numeric_limits<float>::infinity()), " Inf");
  EXPECT_EQ(NumberText(-std::numeric_limits<float>::infinity()), "-Inf");
  EXPECT_EQ(NumberText(std::numeric_limits<float>::quiet_NaN()), " NaN");
}

TEST(FormatFieldsTest, TheReportFormats) {
  EXPECT_EQ(FormatFields("##:0#", {5, 7}), " 5:07");
  EXPECT_EQ(FormatFields("##:##", {14, 34}), "14:34");
  EXPECT_EQ(FormatFields("##:0#", {100, 7}), "%100:07");
  EXPECT_EQ(FormatFields("##:##", {100, 59}), "%100:59");
  EXPECT_EQ(FormatFields("##:0#", {0, 0}), " 0:00");
  EXPECT_EQ(FormatFields("##:##", {0, 10}), " 0:10");
  EXPECT_EQ(FormatFields("##:##", {99, 59}), "99:59");
}

TEST(FormatFieldsTest, FieldsAndLiterals) {
  EXPECT_EQ(FormatFields("###", {7}), "  7");
  EXPECT_EQ(FormatFields("#", {0}), "0");
  EXPECT_EQ(FormatFields("#", {12345}), "%12345");
  EXPECT_EQ(FormatFields("##:0#", {1, 10}), " 1:0%10");
  EXPECT_EQ(FormatFields("Side ## of ##.", {1, 2}), "Side  1 of  2.");
  EXPECT_EQ(FormatFields("no fields", {}), "no fields");
}

TEST(FormatFieldsTest, ValuesRunningOutOrLeftOver) {
  EXPECT_EQ(FormatFields("##:##", {14}), "14:");
  EXPECT_EQ(FormatFields("##:##", {}), "");
  EXPECT_EQ(FormatFields("##", {1, 2}), " 1");
}

TEST(TextToNumberTest, DecimalForm) {
  EXPECT_EQ(TextToNumber("30"), 30);
  EXPECT_EQ(TextToNumber("+7"), 7);
  EXPECT_EQ(TextToNumber("-5"), -5);
  EXPECT_EQ(TextToNumber("00012"), 12);
  EXPECT_EQ(TextToNumber("22.5"), 22.5);
  EXPECT_EQ(TextToNumber(".5"), 0.5);
  EXPECT_EQ(TextToNumber("5."), 5);
  EXPECT_EQ(TextToNumber("0.1"), 0.1);  // correctly rounded to a double
  EXPECT_EQ(TextToNumber("123456789012345678901234567890"), 123456789012345678901234567890.0);
}

TEST(TextToNumberTest, BlanksAreSkippedWhereverTheyStand) {
  EXPECT_EQ(TextToNumber("3 0"), 30);
  EXPECT_EQ(TextToNumber("   42"), 42);
  EXPECT_EQ(TextToNumber("- 5"), -5);
  EXPECT_EQ(TextToNumber("1 2 . 5"), 12.5);
  EXPECT_EQ(TextToNumber("\t1\n2\r3"), 123);
  EXPECT_EQ(TextToNumber("1 e 2"), 100);
  EXPECT_EQ(TextToNumber("1e - 2"), 0.01);
}

TEST(TextToNumberTest, Exponents) {
  EXPECT_EQ(TextToNumber("1e3"), 1000);
  EXPECT_EQ(TextToNumber("1E3"), 1000);
  EXPECT_EQ(TextToNumber("1d3"), 1000);
  EXPECT_EQ(TextToNumber("1D3"), 1000);
  EXPECT_EQ(TextToNumber("2.5e-1"), 0.25);
  EXPECT_EQ(TextToNumber("2.5E+1"), 25);
  EXPECT_EQ(TextToNumber(".5e1"), 5);
  EXPECT_EQ(TextToNumber("1E39"), 1e39);
  // A bare exponent letter counts as exponent 0.
  EXPECT_EQ(TextToNumber("1e"), 1);
  EXPECT_EQ(TextToNumber("1e+"), 1);
  EXPECT_EQ(TextToNumber("1D-"), 1);
}

TEST(TextToNumberTest, ExponentsBeyondADouble) {
  EXPECT_EQ(TextToNumber("1e999"), HUGE_VAL);
  EXPECT_EQ(TextToNumber("-1e999"), -HUGE_VAL);
  EXPECT_EQ(TextToNumber("2e308"), HUGE_VAL);
  EXPECT_EQ(TextToNumber("1e-999"), 0);
  EXPECT_EQ(TextToNumber("1e-400"), 0);
  EXPECT_EQ(TextToNumber("0e999"), 0);
  EXPECT_EQ(TextToNumber("1e99999999999999999999"), HUGE_VAL);
  EXPECT_EQ(TextToNumber("1e-99999999999999999999"), 0);
}

TEST(TextToNumberTest, HexadecimalAndOctal) {
  EXPECT_EQ(TextToNumber("&H1F"), 31);
  EXPECT_EQ(TextToNumber("&h1f"), 31);
  EXPECT_EQ(TextToNumber("&HfF"), 255);
  EXPECT_EQ(TextToNumber("&HFFFF"), 65535);
  EXPECT_EQ(TextToNumber("&17"), 15);
  EXPECT_EQ(TextToNumber("&O17"), 15);
  EXPECT_EQ(TextToNumber("&o17"), 15);
  EXPECT_EQ(TextToNumber("  &H10"), 16);
  EXPECT_EQ(TextToNumber("&H1G"), 1);
  EXPECT_EQ(TextToNumber("&18"), 1);
  // No blanks inside these forms.
  EXPECT_EQ(TextToNumber("&H 10"), 0);
  EXPECT_EQ(TextToNumber("&1 7"), 1);
  EXPECT_EQ(TextToNumber("& H10"), 0);
}

TEST(TextToNumberTest, TextsWithoutANumberGiveZero) {
  EXPECT_EQ(TextToNumber(""), 0);
  EXPECT_EQ(TextToNumber("   "), 0);
  EXPECT_EQ(TextToNumber("abc"), 0);
  EXPECT_EQ(TextToNumber("."), 0);
  EXPECT_EQ(TextToNumber("-"), 0);
  EXPECT_EQ(TextToNumber("+."), 0);
  EXPECT_EQ(TextToNumber("e5"), 0);
  EXPECT_EQ(TextToNumber("&"), 0);
  EXPECT_EQ(TextToNumber("&H"), 0);
  EXPECT_EQ(TextToNumber("&O"), 0);
  EXPECT_EQ(TextToNumber("&8"), 0);
  EXPECT_EQ(TextToNumber("-&H10"), 0);
}

TEST(TextToNumberTest, TheNumberEndsAtTheFirstCharacterThatCannotContinueIt) {
  EXPECT_EQ(TextToNumber("30 min"), 30);
  EXPECT_EQ(TextToNumber("3,0"), 3);
  EXPECT_EQ(TextToNumber("1.2.3"), 1.2);
  EXPECT_EQ(TextToNumber("12-3"), 12);
  EXPECT_EQ(TextToNumber("1e5e2"), 1e5);
  EXPECT_EQ(TextToNumber("030"), 30);
}

// Where a scan ends decides whether line input accepts a reply.
struct ScanCase {
  const char* text;
  bool found;
  std::size_t end;
};

TEST(ScanNumberTest, WhereTheNumberEnds) {
  const ScanCase cases[] = {
      {"30", true, 2},      {"30 min", true, 2}, {"3,0", true, 1},   {"  12  ", true, 4},
      {"3 0", true, 3},     {"- 5", true, 3},    {".5", true, 2},    {"5.", true, 2},
      {"1e", true, 2},      {"1e+", true, 3},    {"1 e", true, 3},   {"1e5e", true, 3},
      {"&H1F ", true, 4},   {"&17x", true, 3},   {"abc", false, 0},  {".", false, 0},
      {"-", false, 0},      {"&H", false, 0},    {"", false, 0},     {"  ", false, 0},
  };
  for (const ScanCase& c : cases) {
    const NumberScan scan = ScanNumber(c.text);
    EXPECT_EQ(scan.found, c.found) << '"' << c.text << '"';
    EXPECT_EQ(scan.end, c.end) << '"' << c.text << '"';
  }
}

TEST(FitsSingleTest, TheLargestSingleAndBeyond) {
  EXPECT_TRUE(FitsSingle(0));
  EXPECT_TRUE(FitsSingle(1e-50));
  EXPECT_TRUE(FitsSingle(std::numeric_limits<float>::max()));
  EXPECT_TRUE(FitsSingle(3.4028235e38));  // rounds down to the largest single
  EXPECT_FALSE(FitsSingle(3.4028236e38));
  EXPECT_FALSE(FitsSingle(1e39));
  EXPECT_FALSE(FitsSingle(-1e39));
  EXPECT_FALSE(FitsSingle(HUGE_VAL));
}

}  // namespace
}  // namespace dubsort
