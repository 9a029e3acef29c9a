// A working directory that fights the log: whatever stands at the log's name, and whatever the
// permissions, the damper drives the actuators as its mode says, and nothing that was there
// before is truncated or overwritten. The module runs without root rights, so that the
// permissions bind as they do for the host.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "hostsim/module_load.h"
#include "hostsim/scratch_directory.h"
#include "hostsim/sound_library.h"
#include "hostsim/world.h"
#include "scenario/scenario.h"
#include "sound/sound_client.h"
#include "support/linux_module.h"
#include "support/unprivileged.h"

namespace {

namespace fs = std::filesystem;

const char* kLogFile = "OrbiterSound_Log.txt";
const std::string kEarlier = "another add-on's line\r\nand one without its line end";
const std::string kMissingLibrary =
    "ERR01= ConnectMFD: - Yawkeep_28_03_2013_ternvik - Unable to connect to OrbiterSound 3.5 - "
    "not installed or activated\r\n";

// Two sessions, so two connection attempts, and the damper in Rcs in between.
const char* kFlight = R"(
vessel A slip 0.05
focus A
show levels
step 0.1
  A.SetThrusterGroupLevel(5, 0)
  A.SetThrusterGroupLevel(6, 0)
  A.SetControlSurfaceLevel(1, 0)
keys RCONTROL F11
step 0.5
  A.SetThrusterGroupLevel(5, 0)
  A.SetThrusterGroupLevel(6, 0)
  A.SetControlSurfaceLevel(1, 0)
  A.SetThrusterGroupLevel(5, 0.4)
  A.SetThrusterGroupLevel(6, 0)
keys
close
step 0.1
  A.SetThrusterGroupLevel(5, 0)
  A.SetThrusterGroupLevel(6, 0)
  A.SetControlSurfaceLevel(1, 0)
)";

std::string Bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteLog(const std::string& bytes, fs::perms permissions) {
  std::ofstream(kLogFile, std::ios::binary) << bytes;
  yawkeep_test::HandToUnprivileged(kLogFile);
  fs::permissions(kLogFile, permissions);
}

std::vector<std::string> Fly() {
  std::istringstream text(kFlight);
  yawkeep_test::LinuxModule module;
  return scenario::Run(scenario::Parse(text, "flight"), module, yawkeep_test::EveryKind());
}

struct HostileCase {
  const char* what;
  std::function<void()> prepare;  // in the working directory, before the module runs
  std::function<void()> check;    // afterwards, with every right restored
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.what; }

class HostileDirectoryTest : public testing::TestWithParam<HostileCase> {
 protected:
  hostsim::ScratchDirectory workingDirectory;
};

TEST_P(HostileDirectoryTest, TheDamperDrivesOnAndNothingThatWasThereIsLost) {
  yawkeep_test::HandToUnprivileged(workingDirectory.path());
  GetParam().prepare();
  for (const std::string& failure : yawkeep_test::RunUnprivileged(Fly)) {
    ADD_FAILURE() << failure;
  }
  fs::permissions(workingDirectory.path(), fs::perms::owner_all);
  if (fs::is_regular_file(kLogFile)) {
    fs::permissions(kLogFile, fs::perms::owner_read | fs::perms::owner_write);
  }
  GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileDirectoryTest,
    testing::Values(
        HostileCase{"a working directory that cannot be written: every entry is dropped",
                    [] { fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec); },
                    [] { EXPECT_FALSE(fs::exists(kLogFile)); }},
        HostileCase{"a directory at the log's name: it and what it holds stay as they were",
                    [] {
                      fs::create_directory(kLogFile);
                      std::ofstream(fs::path(kLogFile) / "kept") << "kept";
                      yawkeep_test::HandToUnprivileged(kLogFile);
                    },
                    [] {
                      EXPECT_TRUE(fs::is_directory(kLogFile));
                      EXPECT_EQ(Bytes(fs::path(kLogFile) / "kept"), "kept");
                    }},
        HostileCase{
            "a log that cannot be read is appended to, not created anew",
            [] { WriteLog(kEarlier, fs::perms::owner_write); },
            [] { EXPECT_EQ(Bytes(kLogFile), kEarlier + kMissingLibrary + kMissingLibrary); }},
        HostileCase{"a log that cannot be written stays as it was, although the directory could "
                    "take a new one",
                    [] { WriteLog(kEarlier, fs::perms::owner_read); },
                    [] { EXPECT_EQ(Bytes(kLogFile), kEarlier); }},
        HostileCase{
            "a log that holds text is appended to, never rewritten",
            [] { WriteLog(kEarlier, fs::perms::owner_read | fs::perms::owner_write); },
            [] { EXPECT_EQ(Bytes(kLogFile), kEarlier + kMissingLibrary + kMissingLibrary); }}),
    [](const testing::TestParamInfo<HostileCase>& info) {
      std::string name = info.param.what;
      name = name.substr(0, name.find(':'));
      for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

// The connection's message is cut to the 254 characters its buffer holds; the library gets
// the identifier whole; and the log keeps what it held before.
TEST(LongIdentifier, IsCutInTheLogMessageOnlyAndLosesNothingOfTheLog) {
  struct {
    std::size_t length;
    bool library;
    std::string ending;  // of the logged line
  } cases[] = {
      {164, false, "or activated"},  // the longest that fits whole: 254 characters
      {165, false, "or activate"},   // one too long: the message's last character goes
      {1000, false, "yyyyyyyy"},     // cut inside the identifier
      {1000, true, ""},              // a success logs an empty line
  };
  hostsim::ScratchDirectory workingDirectory;
  for (const auto& c : cases) {
    hostsim::ResetWorld();
    hostsim::LoadModuleAfresh();
    hostsim::SoundLibraryOptions options;
    options.clientId = 7;
    if (c.library) {
      hostsim::InstallSoundLibrary(options);
    }
    std::ofstream(kLogFile, std::ios::binary) << kEarlier;
    const std::string identifier(c.length, 'y');

    EXPECT_EQ(ConnectMFD(identifier.c_str()), c.library ? 7 : -1) << c.length;

    const std::string log = Bytes(kLogFile);
    ASSERT_EQ(log.substr(0, kEarlier.size()), kEarlier) << c.length;
    ASSERT_GE(log.size(), kEarlier.size() + 2);
    const std::string line = log.substr(kEarlier.size(), log.size() - kEarlier.size() - 2);
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
    if (c.library) {
      EXPECT_EQ(line, "");
      EXPECT_EQ(hostsim::Trace().back().text, "GetMFDId(\"" + identifier + "\") = 7");
    } else {
      EXPECT_EQ(line, ("ERR01= ConnectMFD: - " + identifier +
                       " - Unable to connect to "
                       "OrbiterSound 3.5 - not installed or activated")
                          .substr(0, 254));
      EXPECT_EQ(line.size(), 254u);
      EXPECT_EQ(line.substr(line.size() - c.ending.size()), c.ending) << c.length;
    }
  }
}

}  // namespace
