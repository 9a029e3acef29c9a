// The rig's option values: what counts as a number, and what a user is told when it is not one
// or not in range.
#include <gtest/gtest.h>

#include <string>

#include "numbers.h"

namespace {

// The whole message is compared, so a change to its wording, or to how a bound is written, has to
// be made in these cases too. The name becomes the end of the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct NumberCase {
  const char* name;
  const char* text;
  fly::Bounds bounds;
  const char* problem;  // empty when the text is taken
};

class NumberProblemTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberProblemTest, SaysWhatIsWrongInWords) {
  EXPECT_EQ(fly::NumberProblem(GetParam().text, GetParam().bounds), GetParam().problem);
  // Only a text that is taken goes on to std::stod, which would throw on "abc" or "1e400" and
  // would read "60s" as 60.
  if (std::string(GetParam().problem).empty()) {
    EXPECT_EQ(fly::ReadNumber(GetParam().text), std::stod(GetParam().text));
  }
}

// Only a finite decimal number has a value; being in range is the option's business. strtod
// reads hexadecimal, the words of infinity and NaN, and leading spaces, which no user means.
TEST(ReadNumberTest, HasAValueForFiniteDecimalNumbersOnly) {
  EXPECT_EQ(fly::ReadNumber("-1"), -1.0);
  EXPECT_EQ(fly::ReadNumber("1e308"), 1e308);
  EXPECT_EQ(fly::ReadNumber(".25"), 0.25);
  EXPECT_EQ(fly::ReadNumber("5."), 5.0);
  // A leading zero doesn't make the number octal: "010" is ten, not eight.
  EXPECT_EQ(fly::ReadNumber("010"), 10.0);
  EXPECT_EQ(fly::ReadNumber("2E+3"), 2000.0);
  // Several of these begin with a number that strtod would read before stopping, such as 60 in
  // "60s" or 1 in "1e+", so the text has to be a number to its very end. "1e400" has the form of a
  // number but overflows a double.
  for (const char* text :
       {"nan", "inf", "-inf", "infinity", "nan(1)",  "1e400",   "60s", "1,5",  "",
        " 1",  "1 ",  "\t1",  "0x10",     "0x0.1p0", "-0X1P-4", "0x",  "1e",   "1e+",
        ".",   "+",   "-",    "--1",      "1..2",    "1.2.3",   "e5",  "1e5.5"}) {
    EXPECT_FALSE(fly::ReadNumber(text).has_value()) << "'" << text << "'";
  }
}

// Both ends belong to the range: the cases below take "0.0001" and "10" with these bounds.
constexpr fly::Bounds kStep{1e-4, 10.0};
constexpr fly::Bounds kGain{0.0, 100.0};
constexpr fly::Bounds kSlip{-1.0, 1.0};

// A text that isn't a number is quoted in the message, while one out of range is repeated bare, as
// typed: "0.00009" doesn't turn into 9e-05. "1e400" counts as out of range here, although
// ReadNumber gives no value for it, so a missing value alone can't decide which message is due.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberProblemTest,
    testing::Values(
        NumberCase{"decimal", "0.25", kStep, ""}, NumberCase{"exponent", "1e-3", kStep, ""},
        NumberCase{"lowest_bound", "0.0001", kStep, ""},
        NumberCase{"highest_bound", "10", kStep, ""}, NumberCase{"negative", "-0.5", kSlip, ""},
        NumberCase{"signed", "+0.5", kSlip, ""},
        NumberCase{"nan", "nan", kStep, "'nan' is not a number: give a number from 0.0001 to 10"},
        NumberCase{"upper_case_nan", "NAN", kGain,
                   "'NAN' is not a number: give a number from 0 to 100"},
        NumberCase{"word", "abc", kStep, "'abc' is not a number: give a number from 0.0001 to 10"},
        NumberCase{"unit", "60s", kStep, "'60s' is not a number: give a number from 0.0001 to 10"},
        NumberCase{"decimal_comma", "1,5", kSlip,
                   "'1,5' is not a number: give a number from -1 to 1"},
        NumberCase{"empty", "", kSlip, "'' is not a number: give a number from -1 to 1"},
        NumberCase{"leading_space", " 1", kSlip,
                   "' 1' is not a number: give a number from -1 to 1"},
        NumberCase{"below", "-1", kStep, "-1 is out of range: give a number from 0.0001 to 10"},
        NumberCase{"just_below", "0.00009", kStep,
                   "0.00009 is out of range: give a number from 0.0001 to 10"},
        NumberCase{"above", "1e308", kGain, "1e308 is out of range: give a number from 0 to 100"},
        NumberCase{"too_large_for_a_double", "1e400", kGain,
                   "1e400 is out of range: give a number from 0 to 100"},
        NumberCase{"infinity", "inf", kGain, "'inf' is not a number: give a number from 0 to 100"},
        NumberCase{"negative_infinity", "-inf", kSlip,
                   "'-inf' is not a number: give a number from -1 to 1"},
        NumberCase{"hexadecimal", "0x10", kGain,
                   "'0x10' is not a number: give a number from 0 to 100"},
        NumberCase{"hexadecimal_fraction", "0x0.1p0", kStep,
                   "'0x0.1p0' is not a number: give a number from 0.0001 to 10"},
        NumberCase{"point_first", ".5", kSlip, ""}, NumberCase{"point_last", "1.", kSlip, ""}),
    [](const testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

// The messages above print their bounds in this form. Six significant digits are kept, so 1/60 is
// rounded to 0.0166667, and whole numbers get no decimal point.
TEST(PlainTest, WritesBoundsAsAUserWould) {
  EXPECT_EQ(fly::Plain(1e-4), "0.0001");
  EXPECT_EQ(fly::Plain(3600.0), "3600");
  EXPECT_EQ(fly::Plain(1.0 / 60), "0.0166667");
  EXPECT_EQ(fly::Plain(-1.0), "-1");
}

}  // namespace
