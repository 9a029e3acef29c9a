// The mode line replayed on the recordings of the simulator's core, read from their folder beside
// the clone (or the one YAWKEEP_RECORDINGS names): the steps in which each recording's pilot held
// the mode chord, and the flights in which the line says swinging after the kick, when it first
// does and for how many steps of the last 20 s. Without the recordings the program exits with 77,
// which ctest counts as skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hostsim/scratch_directory.h"
#include "recorded_line.h"
#include "recording.h"

namespace {

namespace fs = std::filesystem;

// main sets this before any test runs, and the helpers and both tests join the tables' relative
// names to it. The chord test walks its table and reads the files named there. The swinging test
// walks the files instead and looks each one up in its table. Both take the pilot's presses from
// RecordedChordSteps, and the second hands them on to ReplayLine.
fs::path recordings;

// Every recording under the folder, by its path from it.
std::set<std::string> RecordingFiles() {
  // A set gives the names a fixed order, whatever order the iterator yields, and lets the swinging
  // test look a name up with count.
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(recordings)) {
    if (entry.is_regular_file() && entry.path().extension() == ".csv") {
      // generic_string writes forward slashes on every platform, as the tables do, so the names
      // can be compared as text.
      files.insert(fs::relative(entry.path(), recordings).generic_string());
    }
  }
  return files;
}

// ReadRecording answers with a problem in words, empty if there was none. The check is not fatal,
// so after a failure the caller still gets whatever was read.
fly::Recording Read(const std::string& file) {
  fly::Recording recording;
  const std::string problem = fly::ReadRecording((recordings / file).string(), recording);
  EXPECT_EQ(problem, "") << file;
  return recording;
}

// Serves only the wording of a failure message in the swinging test.
bool Damping(DamperMode mode) { return mode == Rcs || mode == RudderOnly || mode == RudderAndRcs; }

// The simulation time of the rows in whose steps each recording's pilot held the chord.
struct ChordRows {
  const char* file;
  // In seconds, in the order of the presses; empty if the pilot never held the chord.
  std::vector<double> rows;
};

// The number of presses goes with the mode in the file's name: none for none, one for rcs, two for
// rudder-only, three for rudder-and-rcs, four for off. The times are those of rows, so they depend
// on the step: a press at 0.5 s in steps of 0.05 s stands at 0.6 s in steps of 0.15 s.
const ChordRows kChordRows[] = {
    {"atlantis-glide/Atlantis-approach-none-step0.02.csv", {}},
    {"atlantis-glide/Atlantis-approach-none-step0.1.csv", {}},
    {"atlantis-glide/Atlantis-approach-none-step0.3.csv", {}},
    {"atlantis-glide/Atlantis-approach-rcs-step0.02.csv", {0.5}},
    {"atlantis-glide/Atlantis-approach-rcs-step0.1.csv", {0.5}},
    {"atlantis-glide/Atlantis-approach-rudder-and-rcs-step0.02.csv", {0.5, 1, 1.5}},
    {"atlantis-glide/Atlantis-approach-rudder-and-rcs-step0.1.csv", {0.5, 1, 1.5}},
    {"atlantis-glide/Atlantis-approach-rudder-and-rcs-step0.3.csv", {0.9, 1.5, 2.1}},
    {"atlantis-glide/Atlantis-approach-rudder-only-step0.02.csv", {0.5, 1}},
    {"atlantis-glide/Atlantis-approach-rudder-only-step0.1.csv", {0.5, 1}},
    {"atlantis-glide/Atlantis-approach-rudder-only-step0.3.csv", {0.9, 1.5}},
    {"deltaglider-cruise/none-step0.05.csv", {}},
    {"deltaglider-cruise/none-step0.15.csv", {}},
    {"deltaglider-cruise/none-step0.3.csv", {}},
    {"deltaglider-cruise/none-step0.6.csv", {}},
    {"deltaglider-cruise/rcs-step0.05.csv", {0.5}},
    {"deltaglider-cruise/rcs-step0.15.csv", {0.6}},
    {"deltaglider-cruise/rcs-step0.3.csv", {0.6}},
    {"deltaglider-cruise/rcs-step0.6.csv", {1.2}},
    {"deltaglider-cruise/rudder-and-rcs-step0.05.csv", {0.5, 1, 1.5}},
    {"deltaglider-cruise/rudder-and-rcs-step0.15.csv", {0.6, 1.05, 1.5}},
    {"deltaglider-cruise/rudder-and-rcs-step0.3.csv", {0.6, 1.2, 1.5}},
    {"deltaglider-cruise/rudder-only-step0.05.csv", {0.5, 1}},
    {"deltaglider-cruise/rudder-only-step0.15.csv", {0.6, 1.05}},
    {"deltaglider-cruise/rudder-only-step0.3.csv", {0.6, 1.2}},
    {"deltaglider-slow/DG-S-slow130mps-none-step0.02.csv", {}},
    {"deltaglider-slow/DG-S-slow130mps-none-step0.2.csv", {}},
    {"deltaglider-slow/DG-S-slow130mps-none-step0.6.csv", {}},
    {"deltaglider-slow/DG-S-slow130mps-rcs-step0.02.csv", {0.5}},
    {"deltaglider-slow/DG-S-slow130mps-rcs-step0.2.csv", {0.6}},
    {"deltaglider-slow/DG-S-slow130mps-rcs-step0.6.csv", {1.2}},
    {"deltaglider-slow/DG-S-slow130mps-rudder-and-rcs-step0.02.csv", {0.5, 1, 1.5}},
    {"deltaglider-slow/DG-S-slow130mps-rudder-and-rcs-step0.2.csv", {0.6, 1.2, 1.6}},
    {"deltaglider-slow/DG-S-slow130mps-rudder-and-rcs-step0.6.csv", {1.2, 1.8, 2.4}},
    {"deltaglider-slow/DG-S-slow130mps-rudder-only-step0.02.csv", {0.5, 1}},
    {"deltaglider-slow/DG-S-slow130mps-rudder-only-step0.2.csv", {0.6, 1.2}},
    {"deltaglider-slow/DG-S-slow130mps-rudder-only-step0.6.csv", {1.2, 1.8}},
    {"ground/DG-S-ground-rcs-step0.02.csv", {0.5}},
    {"ground/DG-S-ground-rudder-and-rcs-step0.02.csv", {0.5, 1, 1.5}},
    {"ground/DG-S-landingroll-none-step0.02.csv", {}},
    {"ground/DG-S-landingroll-rcs-step0.02.csv", {0.52}},
    {"ground/DG-S-landingroll-rudder-only-step0.02.csv", {0.52, 1.02}},
    {"ground/DG-S-takeoff-none-step0.02.csv", {}},
    {"ground/DG-S-takeoff-rcs-step0.02.csv", {0.5}},
    {"ground/DG-S-takeoff-rudder-only-step0.02.csv", {0.5, 1}},
    {"ground/DG-S-takeoffroll-none-step0.02.csv", {}},
    {"ground/DG-S-takeoffroll-rcs-step0.02.csv", {0.52}},
    {"ground/DG-S-takeoffroll-rudder-only-step0.02.csv", {0.52, 1.02}},
    {"none-step0.02.csv", {}},
    {"none-step0.1.csv", {}},
    {"none-step0.25.csv", {}},
    {"off-step0.02.csv", {0.5, 1, 1.5, 2}},
    {"orbit/ShuttleA-orbit-none-step0.02.csv", {}},
    {"orbit/ShuttleA-orbit-rcs-step0.02.csv", {0.5}},
    {"rcs-step0.02.csv", {0.5}},
    {"rcs-step0.1.csv", {0.5}},
    {"rcs-step0.25.csv", {0.5}},
    {"rudder-and-rcs-step0.02.csv", {0.5, 1, 1.5}},
    {"rudder-and-rcs-step0.1.csv", {0.5, 1, 1.5}},
    {"rudder-and-rcs-step0.25.csv", {0.5, 1, 1.5}},
    {"rudder-only-step0.02.csv", {0.5, 1}},
    {"rudder-only-step0.1.csv", {0.5, 1}},
    {"rudder-only-step0.25.csv", {0.5, 1}},
};

TEST(RecordedChordsTest, AreInTheStepsThatTheRecordingsShow) {
  for (const ChordRows& expected : kChordRows) {
    // Fatal, so a missing file ends the test and the rows after it go unchecked.
    ASSERT_TRUE(fs::is_regular_file(recordings / expected.file)) << expected.file;
    const fly::Recording recording = Read(expected.file);
    std::vector<double> rows;
    // The steps come as indices into the recording; simt turns them into times that the table can
    // hold.
    for (long step : fly::RecordedChordSteps(recording.steps, recording.mode)) {
      rows.push_back(recording.steps[static_cast<std::size_t>(step)].simt);
    }
    // The loop below indexes both lists with the same i, so their lengths must agree first.
    ASSERT_EQ(rows.size(), expected.rows.size()) << expected.file;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The tolerance takes up rounding only: even at the shortest step, 0.02 s, a press one row
      // off fails.
      EXPECT_NEAR(rows[i], expected.rows[i], 1e-6) << expected.file << ", press " << i + 1;
    }
  }
}

// The flights in which the line says swinging after the kick: from when (s after the kick) and
// in how many of the steps of the last 20 s (of every step after the kick, for the flights that
// reach the ground sooner).
struct SwingingLine {
  const char* file;
  double from;
  // Equals steps where the line says swinging through the whole window.
  long swinging;
  // About 20 s over the step: 200 at 0.1 s, 133 at 0.15 s, 67 at 0.3 s. The slow flights at 0.6 s
  // have 30 instead of 33, some 18 s of flight.
  long steps;
};

// A row both demands that its flight says swinging and exempts it from the rule for all the
// others.
const SwingingLine kSwingingLines[] = {
    {"rudder-only-step0.1.csv", 1.4, 200, 200},
    {"rudder-and-rcs-step0.1.csv", 0.5, 200, 200},
    {"rudder-only-step0.25.csv", 3.75, 80, 80},
    {"rudder-and-rcs-step0.25.csv", 3.5, 80, 80},
    {"deltaglider-cruise/rudder-only-step0.15.csv", 3.5, 133, 133},
    {"deltaglider-cruise/rudder-and-rcs-step0.15.csv", 2.9, 133, 133},
    {"deltaglider-cruise/rudder-only-step0.3.csv", 4.7, 67, 67},
    {"deltaglider-cruise/rudder-and-rcs-step0.3.csv", 3.8, 67, 67},
    // While it rocks, before it settles: never in the last 20 s.
    {"deltaglider-cruise/rcs-step0.6.csv", 7.4, 0, 33},
    {"deltaglider-slow/DG-S-slow130mps-rcs-step0.6.csv", 9.8, 14, 30},
    {"deltaglider-slow/DG-S-slow130mps-rudder-only-step0.6.csv", 10.4, 13, 30},
    {"deltaglider-slow/DG-S-slow130mps-rudder-and-rcs-step0.6.csv", 9.8, 14, 30},
    {"atlantis-glide/Atlantis-approach-rudder-only-step0.3.csv", 6.2, 67, 67},
    {"atlantis-glide/Atlantis-approach-rudder-and-rcs-step0.3.csv", 6.2, 67, 67},
    // From 52.74 s of simulation time, where the glider hops.
    {"ground/DG-S-takeoff-rcs-step0.02.csv", 48.74, 275, 1000},
};

// Compares the text of the whole relative path. Null means that the flight must not say swinging.
const SwingingLine* SwingingLineOf(const std::string& file) {
  for (const SwingingLine& line : kSwingingLines) {
    if (file == line.file) {
      return &line;
    }
  }
  return nullptr;
}

TEST(RecordedLineTest, SaysSwingingInTheseFlightsAndNoOther) {
  const hostsim::ScratchDirectory scratch;
  const std::set<std::string> files = RecordingFiles();
  for (const SwingingLine& expected : kSwingingLines) {
    // The loop below meets only files that exist, so a row whose file is gone or renamed would
    // otherwise go unnoticed.
    EXPECT_EQ(files.count(expected.file), 1U) << expected.file;
  }
  for (const std::string& file : files) {
    const fly::Recording recording = Read(file);
    const fly::LineFigures line =
        fly::ReplayLine(recording, fly::RecordedChordSteps(recording.steps, recording.mode));
    const SwingingLine* expected = SwingingLineOf(file);
    if (!expected) {
      // The message is built only on failure, when firstSwinging holds a value, so reading it
      // there is sound.
      EXPECT_FALSE(line.firstSwinging)
          << file << " says swinging from " << *line.firstSwinging
          << " s after the kick, in a mode "
          << (Damping(recording.mode) ? "that damps" : "that does not");
      continue;
    }
    // Fatal because the next line dereferences the value.
    ASSERT_TRUE(line.firstSwinging) << file;
    EXPECT_NEAR(*line.firstSwinging, expected->from, 1e-6) << file;
    // Counts are compared exactly; a single step more or less is a change in what the line says.
    EXPECT_EQ(line.windowSwinging, expected->swinging) << file;
    EXPECT_EQ(line.windowSteps, expected->steps) << file;
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const char* named = std::getenv("YAWKEEP_RECORDINGS");
  // An empty variable counts as unset and falls back to the folder beside the clone.
  recordings =
      named && *named ? fs::path(named) : fs::path(YAWKEEP_SOURCE) / ".." / "shared" / "realcore";
  // Checked before any test starts. A name that does not exist, or that is a plain file, skips the
  // run too, even if the variable gave it.
  if (!fs::is_directory(recordings)) {
    std::printf("no recordings in %s: skipped\n", recordings.string().c_str());
    return 77;
  }
  // Done while the working directory is still the one the program started in; a relative name
  // could lead elsewhere once a test works in its scratch directory.
  recordings = fs::absolute(recordings);
  return RUN_ALL_TESTS();
}
