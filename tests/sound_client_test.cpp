// The sound client against the stand-in sound library: the connection, its log entry, and the
// guards of the wave calls.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "hostsim/module_load.h"
#include "hostsim/scratch_directory.h"
#include "hostsim/sound_library.h"
#include "hostsim/world.h"
#include "sound/sound_client.h"
#include "support/linux_module.h"

namespace {

constexpr const char* kIdentifier = "Yawkeep_28_03_2013_ternvik";

// Keeps the recorded order, so a test can compare whole sequences. An empty result means no call
// of this kind since the trace was last emptied.
std::vector<std::string> Calls(hostsim::CallKind kind) {
  std::vector<std::string> calls;
  for (const hostsim::Call& call : hostsim::Trace()) {
    if (call.kind == kind) {
      calls.push_back(call.text);
    }
  }
  return calls;
}

// The last line of the log, without its CR LF.
std::string LastLogLine() {
  std::ifstream file("OrbiterSound_Log.txt", std::ios::binary);
  std::string line;
  std::string last;
  while (std::getline(file, line)) {
    last = line;
  }
  // getline stops at the LF and leaves the CR in place, so one more character is cut: an entry of
  // "" is read as a lone CR and comes back empty.
  return last.substr(0, last.size() - 1);
}

class SoundClientTest : public testing::Test {
 protected:
  // Loops call this by hand too, because they compare the trace in full and a previous round's
  // calls would make the next one fail.
  void SetUp() override {
    hostsim::ResetWorld();
    hostsim::LoadModuleAfresh();
  }
  void Install(const std::string& missingEntry = "", int clientId = 3) {
    hostsim::SoundLibraryOptions options;
    options.missingEntry = missingEntry;
    options.clientId = clientId;
    // Three different results, none of them the 0 of a refusal, so a return value shows which
    // entry point answered.
    options.loadResult = 11;
    options.playResult = 12;
    options.stopResult = 13;
    hostsim::InstallSoundLibrary(options);
  }
  hostsim::ScratchDirectory workingDirectory;
};

TEST_F(SoundClientTest, RefusesALibraryThatLacksAnyEntryPoint) {
  const std::vector<std::string> entries = {"LoadMFDWaveOBSound3", "PlayMFDWaveOBSound3",
                                            "StopMFDWave3", "GetVersionOBSound3", "GetMFDId"};
  for (const std::string& missing : entries) {
    SetUp();
    Install(missing);
    EXPECT_EQ(ConnectMFD(kIdentifier), -1) << missing;
    EXPECT_EQ(LastLogLine(),
              "ERR02= ConnectMFD: - Yawkeep_28_03_2013_ternvik - Unable to "
              "find routine, missing OrbiterSound 3.5 ?");
    // All five are looked up, in order, also after the missing one.
    std::vector<std::string> lookUps;
    for (const std::string& entry : entries) {
      lookUps.push_back("GetProcAddress(OrbiterSound.dll, \"" + entry +
                        "\") = " + (entry == missing ? "null" : "found"));
    }
    // The module handle is asked for before any entry point, so its line goes to the front.
    lookUps.insert(lookUps.begin(), "GetModuleHandleA(\"OrbiterSound.dll\") = OrbiterSound.dll");
    EXPECT_EQ(Calls(hostsim::CallKind::Module), lookUps);
    EXPECT_TRUE(Calls(hostsim::CallKind::Sound).empty()) << "GetMFDId must not be asked";

    // In the same order as entries, since the loop below pairs the two by index.
    const FARPROC members[] = {soundLibrary.loadEntry, soundLibrary.playEntry,
                               soundLibrary.stopEntry, soundLibrary.versionEntry,
                               soundLibrary.idEntry};
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(members[i] == nullptr, entries[i] == missing) << entries[i];
    }
    // The handle stays set although the connection was refused, so it alone does not show that the
    // client is connected.
    EXPECT_NE(soundLibrary.libraryHandle, nullptr);
  }
}

TEST_F(SoundClientTest, ReturnsTheLibrarysIdUnchanged) {
  // 39 and 40 lie on either side of the wave calls' limit, and -1 equals the failure result:
  // ConnectMFD applies no range check of its own.
  for (const int id : {0, 39, 40, -1, 123456}) {
    SetUp();
    Install("", id);
    EXPECT_EQ(ConnectMFD(kIdentifier), id);
    EXPECT_EQ(Calls(hostsim::CallKind::Sound),
              std::vector<std::string>{"GetMFDId(\"Yawkeep_28_03_2013_ternvik\") = " +
                                       std::to_string(id)});
    EXPECT_EQ(LastLogLine(), "");
  }
}

TEST_F(SoundClientTest, AFailedConnectionAfterASuccessKeepsTheEntriesButCallsNothing) {
  Install();
  ASSERT_EQ(ConnectMFD(kIdentifier), 3);
  hostsim::RemoveSoundLibrary();
  const int id = ConnectMFD(kIdentifier);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(soundLibrary.libraryHandle, nullptr);
  // The entry point survives from the first connection while the handle is null, so a null check
  // on the entry alone would let the wave calls below through.
  EXPECT_NE(soundLibrary.playEntry, nullptr);
  EXPECT_EQ(LastLogLine(),
            "ERR01= ConnectMFD: - Yawkeep_28_03_2013_ternvik - Unable to connect to OrbiterSound "
            "3.5 - not installed or activated");
  // Drops the GetMFDId call of the successful connection, which would otherwise count as a sound
  // call below.
  hostsim::ClearTrace();
  EXPECT_EQ(LoadWave(id, 0, "a.wav"), 0);
  EXPECT_EQ(PlayWave(id, 0, 0, 254, 0), 0);
  EXPECT_EQ(StopWave(id, 0), 0);
  EXPECT_TRUE(Calls(hostsim::CallKind::Sound).empty());
}

TEST_F(SoundClientTest, WaveCallsBeforeAnyConnectionAreRefused) {
  // The library is there and the id and slot are in range, so the missing connection is the only
  // ground for refusal.
  Install();
  EXPECT_EQ(LoadWave(3, 0, "a.wav"), 0);
  EXPECT_EQ(PlayWave(3, 0, 0, 254, 0), 0);
  EXPECT_EQ(StopWave(3, 0), 0);
  EXPECT_TRUE(Calls(hostsim::CallKind::Sound).empty());
}

TEST_F(SoundClientTest, ForwardsOnlyIdsFrom0To39AndSlotsFrom0To9) {
  Install();
  ASSERT_EQ(ConnectMFD(kIdentifier), 3);
  // Both ends of each range, the values just outside them, and a far negative id. One value is out
  // of range at a time, so each refusal tests a single bound.
  struct {
    int id;
    int slot;
    bool served;
  } cases[] = {{0, 0, true},   {39, 9, true},  {40, 0, false},          {-1, 0, false},
               {0, 10, false}, {0, -1, false}, {-2147483647, 0, false}, {3, 4, true}};
  for (const auto& c : cases) {
    hostsim::ClearTrace();
    const std::string args = std::to_string(c.id) + ", " + std::to_string(c.slot);
    EXPECT_EQ(LoadWave(c.id, c.slot, "v.wav"), c.served ? 11 : 0) << args;
    EXPECT_EQ(PlayWave(c.id, c.slot, 7, 8, 9), c.served ? 12 : 0) << args;
    EXPECT_EQ(StopWave(c.id, c.slot), c.served ? 13 : 0) << args;
    // For id 39 and slot 9 the first line is LoadMFDWaveOBSound3(39, 9, "v.wav", 0) = 11. The last
    // 0 is added by the client, and 7, 8, 9 differ so that swapped arguments would show.
    const std::vector<std::string> served = {
        "LoadMFDWaveOBSound3(" + args + ", \"v.wav\", 0) = 11",
        "PlayMFDWaveOBSound3(" + args + ", 7, 8, 9) = 12",
        "StopMFDWave3(" + args + ") = 13",
    };
    EXPECT_EQ(Calls(hostsim::CallKind::Sound), c.served ? served : std::vector<std::string>{})
        << args;
  }
}

TEST_F(SoundClientTest, RefusesToLoadAWaveWithoutAFileName) {
  Install();
  ASSERT_EQ(ConnectMFD(kIdentifier), 3);
  hostsim::ClearTrace();
  EXPECT_EQ(LoadWave(3, 0, nullptr), 0);
  EXPECT_TRUE(Calls(hostsim::CallKind::Sound).empty());
}

TEST_F(SoundClientTest, CutsAnIdentifierTooLongForTheMessage) {
  const std::string identifier(300, 'x');
  EXPECT_EQ(ConnectMFD(identifier.c_str()), -1);
  const std::string line = LastLogLine();
  EXPECT_EQ(line.size(), 254u);
  // The text before the identifier takes 21 of the 254 characters, so 233 of the 300 x's remain
  // and the rest of the message is lost.
  EXPECT_EQ(line, "ERR01= ConnectMFD: - " + std::string(254 - 21, 'x'));
}

TEST_F(SoundClientTest, KeepsAnIdentifierOf164CharactersWhole) {
  const std::string identifier(164, 'y');
  // A missing entry point selects the ERR02 message, whose ending is shorter than that of ERR01:
  // 21 + 164 + 53 = 238 characters, within the 254.
  Install("GetMFDId");
  EXPECT_EQ(ConnectMFD(identifier.c_str()), -1);
  EXPECT_EQ(LastLogLine(), "ERR02= ConnectMFD: - " + identifier +
                               " - Unable to find routine, missing OrbiterSound 3.5 ?");
}

}  // namespace
