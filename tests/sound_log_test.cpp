// The sound log's bytes on disk, in a scratch working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hostsim/module_load.h"
#include "hostsim/scratch_directory.h"
#include "sound/sound_log.h"
#include "support/linux_module.h"
#include "support/unprivileged.h"

namespace {

const std::string kHeader = "Orbiter Sound Log Started\r\n*****************************\r\n\r\n";
const char* kLogFile = "OrbiterSound_Log.txt";

std::string LogBytes() {
  std::ifstream file(kLogFile, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& bytes) { std::ofstream(kLogFile, std::ios::binary) << bytes; }

class SoundLogTest : public testing::Test {
 protected:
  void SetUp() override { hostsim::LoadModuleAfresh(); }
  hostsim::ScratchDirectory workingDirectory;
};

TEST_F(SoundLogTest, CreatesTheFileWithItsHeader) {
  WriteSoundLog("ERR01= first", nullptr);
  EXPECT_EQ(kHeader.size(), 60u);
  EXPECT_EQ(LogBytes(), kHeader + "ERR01= first\r\n");
  EXPECT_EQ(logEntryCount, 1);
}

TEST_F(SoundLogTest, AppendsToAFileThatExistsWithoutASecondHeader) {
  for (const std::string before : {"", "another add-on's line\r\n", "no line end"}) {
    WriteFile(before);
    WriteSoundLog("entry", nullptr);
    EXPECT_EQ(LogBytes(), before + "entry\r\n") << before;
  }
}

TEST_F(SoundLogTest, WritesOneLineForEachStringGiven) {
  struct {
    const char* first;
    const char* second;
    std::string lines;
  } cases[] = {
      {"", nullptr, "\r\n"},
      {"one", "two", "one\r\ntwo\r\n"},
      {nullptr, "two", "two\r\n"},
      {nullptr, nullptr, ""},
      // Written as data: nothing in the text is read as a format.
      {"%s%n%d", nullptr, "%s%n%d\r\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(kLogFile);
    WriteSoundLog(c.first, c.second);
    EXPECT_EQ(LogBytes(), kHeader + c.lines) << c.lines;
  }
  EXPECT_EQ(logEntryCount, 5);
}

TEST_F(SoundLogTest, WritesAtMost101EntriesForEachLoad) {
  for (int entry = 0; entry < 101; ++entry) {
    WriteSoundLog("entry", nullptr);
  }
  std::string expected = kHeader;
  for (int entry = 0; entry < 101; ++entry) {
    expected += "entry\r\n";
  }
  EXPECT_EQ(LogBytes(), expected);

  // The 102nd call does not even open the file: a missing one stays missing.
  std::filesystem::remove(kLogFile);
  WriteSoundLog("entry", nullptr);
  EXPECT_FALSE(std::filesystem::exists(kLogFile));

  // Only a new load of the module writes again.
  hostsim::LoadModuleAfresh();
  WriteSoundLog("entry", nullptr);
  EXPECT_EQ(LogBytes(), kHeader + "entry\r\n");
}

TEST_F(SoundLogTest, ADroppedEntryCountsTowardTheCap) {
  // A directory in the file's place: every entry is dropped, and the directory is untouched.
  std::filesystem::create_directory(kLogFile);
  for (int entry = 0; entry < 101; ++entry) {
    WriteSoundLog("entry", nullptr);
  }
  EXPECT_EQ(logEntryCount, 101);
  EXPECT_TRUE(std::filesystem::is_directory(kLogFile));
  EXPECT_TRUE(std::filesystem::is_empty(kLogFile));

  std::filesystem::remove(kLogFile);
  WriteSoundLog("entry", nullptr);
  EXPECT_FALSE(std::filesystem::exists(kLogFile));
}

TEST_F(SoundLogTest, AppendsToAFileThatCannotBeReadInsteadOfCreatingItAnew) {
  // Without root rights, so that the file is really unreadable.
  yawkeep_test::HandToUnprivileged(workingDirectory.path());
  WriteFile("earlier entries\r\n");
  yawkeep_test::HandToUnprivileged(kLogFile);
  std::filesystem::permissions(kLogFile, std::filesystem::perms::owner_write);
  const auto failures = yawkeep_test::RunUnprivileged([] {
    if (std::ifstream(kLogFile)) {
      return std::vector<std::string>{"the log can be read"};
    }
    WriteSoundLog("entry", nullptr);
    return std::vector<std::string>{};
  });
  EXPECT_EQ(failures, std::vector<std::string>{});
  EXPECT_EQ(LogBytes(), "earlier entries\r\nentry\r\n");
}

}  // namespace
