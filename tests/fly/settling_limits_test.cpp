// The longest step at which a mode settles is read off a sweep: the step before the first at
// which it does not, so that a mode that settles again at a longer step, by a lucky phase of its
// swing, does not stretch the limit past a step at which it swings.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settling_limits.h"

namespace {

// How the one mode flew at each step of a small sweep.
enum class Flown { Settles, Swings, Diverges, SettlesThenDiverges };

fly::FlightResult RudderOnlyFlight(Flown flown) {
  fly::FlightResult flight;
  flight.mode = RudderOnly;
  flight.settleTime = 3.0;
  flight.recorded.settleTime = 3.0;
  flight.recorded.swing = flown == Flown::Swings ? 2.0 * fly::kSwingLimit : 0.0;
  if (flown == Flown::Swings) {
    flight.settleTime.reset();
  }
  if (flown == Flown::Diverges || flown == Flown::SettlesThenDiverges) {
    flight.recorded.divergedAt = 10.0;
  }
  if (flown == Flown::Diverges) {
    flight.settleTime.reset();
    flight.recorded.settleTime.reset();
  }
  return flight;
}

struct LimitCase {
  const char* name;
  std::vector<Flown> flown;  // at steps of 0.1, 0.2, 0.3 s
  std::optional<double> longest;
};

class LongestSettlingStepTest : public testing::TestWithParam<LimitCase> {};

TEST_P(LongestSettlingStepTest, IsTheStepBeforeTheFirstThatDoesNotSettle) {
  std::vector<fly::SweepRow> rows;
  for (std::size_t i = 0; i < GetParam().flown.size(); ++i) {
    rows.push_back({0.1 * static_cast<double>(i + 1), {RudderOnlyFlight(GetParam().flown[i])}});
  }
  for (bool recorded : {true, false}) {
    SCOPED_TRACE(recorded ? "judged as the recordings are" : "judged by the settling band");
    const std::optional<double> longest = fly::LongestSettlingStep(rows, RudderOnly, recorded);
    ASSERT_EQ(longest.has_value(), GetParam().longest.has_value());
    if (longest) {
      EXPECT_DOUBLE_EQ(*longest, *GetParam().longest);
    }
  }
  EXPECT_FALSE(fly::LongestSettlingStep(rows, Rcs, true)) << "a mode the sweep did not fly";
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, LongestSettlingStepTest,
    testing::Values(
        LimitCase{"AtEveryStep", {Flown::Settles, Flown::Settles, Flown::Settles}, 0.3},
        LimitCase{"NotEvenAtTheFirst", {Flown::Swings, Flown::Settles, Flown::Settles}, {}},
        LimitCase{"UntilItSwings", {Flown::Settles, Flown::Swings, Flown::Settles}, 0.1},
        LimitCase{"UntilItDiverges", {Flown::Settles, Flown::Settles, Flown::Diverges}, 0.2},
        // A flight that ended out of the model's range settles in no judgement, whatever it did
        // before.
        LimitCase{"UntilItDivergesAfterSettling",
                  {Flown::Settles, Flown::SettlesThenDiverges, Flown::Settles},
                  0.1}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// The cells the pilot's guide prints for a limit of 1/15 s: the step as the guide gives it, the
// frame rate below which 1× is slower, and time acceleration at 20, 30 and 60 frames a second.
TEST(SettlingLimitCellsTest, GiveTheStepAsFrameRateAndTimeAcceleration) {
  EXPECT_EQ(fly::SettlingLimitCells(1.0 / 15),
            (std::vector<std::string>{"0.067 s", "15 frames a second", "1.33×", "2×", "4×"}));
  EXPECT_EQ(fly::SettlingLimitCells(0.4),
            (std::vector<std::string>{"0.4 s", "2.5 frames a second", "8×", "12×", "24×"}));
}

}  // namespace
