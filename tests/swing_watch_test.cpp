// The swing watch on its own: reversals of the slip by at least 0.05 degrees, chained at most
// 3 s apart, swinging from the sixth, driven with exact doubles so that every edge of the rule
// falls where the case means it to.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "damper/swing_watch.h"
#include "hostsim/module_load.h"
#include "plugin/module_state.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The amplitude of a reversal, 0.05 degrees in radians. From an extreme of 0 the slip must
// reach A, from A it must come back to A - A, which is 0 exactly.
const double A = 0.05 * 3.14159265358979323846 / 180.0;
// Just short of a reversal either way.
const double kJustUnderA = std::nextafter(A, 0.0);
const double kJustAboveZero = std::nextafter(0.0, 1.0);

// Two vessels the focus can be on; the watch only compares them.
int vesselA;
int vesselB;
OBJHANDLE const kA = &vesselA;
OBJHANDLE const kB = &vesselB;

// One step of the watch: its mode and focus, its slip and simulation time, and whether it
// must be swinging.
struct Step {
  double slip;
  double simt;
  bool swinging;
  DamperMode mode = Rcs;
  OBJHANDLE focus = kA;
};

struct WatchCase {
  const char* what;
  std::vector<Step> steps;
};

std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The slip between 0 and A, a second a step from t = 1: reversals at t = 3 to 7, five of them.
const std::vector<Step> kFiveReversals = {
    {0, 1, false}, {A, 2, false}, {0, 3, false}, {A, 4, false},
    {0, 5, false}, {A, 6, false}, {0, 7, false},
};
// The sixth at t = 8, and the step swings: the last reversal L = 8.
const std::vector<Step> kSwinging = Then(kFiveReversals, {{A, 8, true}});

// The same slips in a mode that does not damp, where no step swings.
std::vector<Step> NeverSwinging(std::vector<Step> steps, DamperMode mode) {
  for (Step& step : steps) {
    step.mode = mode;
    step.swinging = false;
  }
  return steps;
}

std::string CaseName(const testing::TestParamInfo<WatchCase>& info) {
  std::string name = info.param.what;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      c = '_';
    }
  }
  return name;
}

class SwingWatchTest : public testing::TestWithParam<WatchCase> {};

TEST_P(SwingWatchTest, SwingsWhereTheRuleSays) {
  hostsim::LoadModuleAfresh();
  const WatchCase& c = GetParam();
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    moduleState.mode = step.mode;
    EXPECT_EQ(WatchSwing(step.focus, step.slip, step.simt), step.swinging)
        << "step " << i << ": slip " << step.slip << " at " << step.simt;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, SwingWatchTest,
    testing::Values(
        // K - 1 and K reversals.
        WatchCase{"five reversals are no swing however long they hold",
                  Then(kFiveReversals, {{0, 8, false}, {0, 9, false}, {0, 10, false}})},
        WatchCase{"the sixth reversal swings, and the chain swings on", Then(kSwinging,
                                                                             {
                                                                                 {0, 9, true},
                                                                                 {A, 10, true},
                                                                             })},
        // A swing of exactly A and just under, rising and falling.
        WatchCase{"a first turn just under A sets no direction",
                  {{0, 1, false},
                   {kJustUnderA, 2, false},
                   {-kJustUnderA, 3, false},
                   {0, 4, false},
                   {kJustUnderA, 5, false}}},
        WatchCase{"a sixth fall of exactly A swings",
                  {{A, 1, false},
                   {0, 2, false},
                   {A, 3, false},
                   {0, 4, false},
                   {A, 5, false},
                   {0, 6, false},
                   {A, 7, false},
                   {0, 8, true}}},
        WatchCase{"a sixth fall to just above E - A is no reversal",
                  {{A, 1, false},
                   {0, 2, false},
                   {A, 3, false},
                   {0, 4, false},
                   {A, 5, false},
                   {0, 6, false},
                   {A, 7, false},
                   {kJustAboveZero, 8, false},
                   {kJustAboveZero, 9, false}}},
        WatchCase{"a sixth rise just under A is no reversal",
                  Then(kFiveReversals, {{kJustUnderA, 8, false}, {kJustUnderA, 9, false}})},
        WatchCase{"a rising slip follows its extreme up",
                  {{0, 1, false},
                   {A, 2, false},
                   {2 * A, 3, false},  // rising on: the extreme follows
                   {A, 4, false},      // 2A - A: the first reversal
                   {2 * A, 5, false},
                   {A, 6, false},
                   {2 * A, 7, false},
                   {A, 8, false},
                   {2 * A, 9, true}}},
        WatchCase{"a falling slip follows its extreme down",
                  {{A, 1, false},
                   {0, 2, false},
                   {-A, 3, false},  // falling on
                   {0, 4, false},   // -A + A: the first reversal
                   {-A, 5, false},
                   {0, 6, false},
                   {-A, 7, false},
                   {0, 8, false},
                   {-A, 9, true}}},
        // A gap of exactly G and just over, between two reversals and after the last.
        WatchCase{"reversals exactly 3 s apart chain",
                  Then(kFiveReversals, {{0, 9, false}, {A, 10, true}})},
        WatchCase{"reversals just over 3 s apart start a new chain",
                  Then(kFiveReversals, {{0, 9, false}, {A, std::nextafter(10.0, 11.0), false}})},
        WatchCase{"a swing holds exactly 3 s after its last reversal and not a bit longer",
                  Then(kSwinging, {{A, 11, true}, {A, std::nextafter(11.0, 12.0), false}})},
        WatchCase{"a reversal after the gap starts the count again at one",
                  Then(kSwinging, {{A, 11.5, false},
                                   {0, 12, false},
                                   {A, 13, false},
                                   {0, 14, false},
                                   {A, 15, false},
                                   {0, 16, false},
                                   {A, 17, true}})},
        WatchCase{"a time that runs back is outside the gap for that step only",
                  Then(kSwinging, {{A, 7.5, false}, {0, 9, true}})},
        WatchCase{"a reversal at a time that runs back starts a new chain",
                  Then(kSwinging, {{0, 7.5, false}, {A, 8.5, false}})},
        // A reset at each mode change and at a focus change.
        WatchCase{"a new mode starts afresh, and the old one again too",
                  Then(kSwinging, {{0, 9, false, RudderOnly},
                                   {A, 10, false, RudderOnly},
                                   {0, 11, false, RudderOnly},
                                   {A, 12, false, RudderAndRcs},
                                   {0, 13, false, RudderAndRcs},
                                   {A, 14, false},
                                   {0, 15, false}})},
        WatchCase{"a new mode needs six reversals of its own",
                  Then(kSwinging, {{0, 9, false, RudderAndRcs},
                                   {A, 10, false, RudderAndRcs},
                                   {0, 11, false, RudderAndRcs},
                                   {A, 12, false, RudderAndRcs},
                                   {0, 13, false, RudderAndRcs},
                                   {A, 14, false, RudderAndRcs},
                                   {0, 15, false, RudderAndRcs},
                                   {A, 16, true, RudderAndRcs}})},
        WatchCase{"a new focus object starts afresh, and so does the old one after it",
                  Then(kSwinging, {{0, 9, false, Rcs, kB},
                                   {A, 10, false, Rcs, kB},
                                   {0, 11, false, Rcs, kB},
                                   {A, 12, false},
                                   {0, 13, false}})},
        WatchCase{"no swing in off, however the slip turns",
                  NeverSwinging(Then(kSwinging, {{0, 9, true}}), Off)},
        WatchCase{"no swing before a mode is chosen, however the slip turns",
                  NeverSwinging(Then(kSwinging, {{0, 9, true}}), Unset)},
        // A slip or a time that is no number, in the middle of a swing and before it.
        WatchCase{"a slip or a time that is no number holds a swing, past the gap too",
                  Then(kSwinging, {{kNaN, 9, true},
                                   {kInf, 9.5, true},
                                   {-kInf, 10, true},
                                   {0, kNaN, true},
                                   {0, kInf, true},
                                   {0, -kInf, true},
                                   {kNaN, 20, true},
                                   {0, 10.5, true},  // the seventh reversal, against E = A
                                   {A, 11, true}})},
        WatchCase{"a slip that is no number leaves the last finite time the gap's start",
                  Then(kSwinging, {{kNaN, 10, true}, {A, std::nextafter(11.0, 12.0), false}})},
        WatchCase{"an infinite slip or a time that is no number holds a watch that is not swinging",
                  Then(kFiveReversals, {{kInf, 7.5, false},
                                        {-kInf, 7.6, false},
                                        {A, kNaN, false},
                                        {A, kInf, false},
                                        {A, 8, true}})},
        WatchCase{"a slip that is no number in a new mode still resets",
                  Then(kSwinging, {{kNaN, 9, false, RudderOnly},
                                   {A, 10, false, RudderOnly},
                                   {0, 11, false, RudderOnly}})},
        WatchCase{"a time that is no number on a new focus still resets",
                  Then(kSwinging, {{0, kNaN, false, Rcs, kB}, {A, 10, false, Rcs, kB}})}),
    CaseName);

// The close of a session forgets the swing: the next session's watch starts afresh in the same
// mode, on the same vessel.
TEST(SwingWatch, StartsAfreshAfterTheSessionCloses) {
  hostsim::LoadModuleAfresh();
  moduleState.mode = Rcs;
  for (const Step& step : kSwinging) {
    WatchSwing(kA, step.slip, step.simt);
  }
  ASSERT_TRUE(WatchSwing(kA, 0, 9));
  ResetSwingWatch();
  moduleState.mode = Rcs;
  EXPECT_FALSE(WatchSwing(kA, A, 10));
  EXPECT_FALSE(WatchSwing(kA, 0, 11));
  EXPECT_FALSE(WatchSwing(kA, A, 12));
}

// A fresh load of the module forgets the swing as the operating system does a DLL's data.
TEST(SwingWatch, StartsAfreshAfterAFreshLoad) {
  hostsim::LoadModuleAfresh();
  moduleState.mode = Rcs;
  for (const Step& step : kSwinging) {
    WatchSwing(kA, step.slip, step.simt);
  }
  ASSERT_TRUE(WatchSwing(kA, 0, 9));
  hostsim::LoadModuleAfresh();
  moduleState.mode = Rcs;
  EXPECT_FALSE(WatchSwing(kA, A, 10));
  EXPECT_FALSE(WatchSwing(kA, 0, 11));
}

}  // namespace
