// The folder the stand-in Orbiter.exe runs a scenario in, and the files it will not touch there.
// The stand-in deletes or writes over no file that it did not make: a folder it is to lay out
// must be missing, empty, or laid out by it earlier, and the module it copies there must lie
// outside it; a folder it runs in as it stands must not hold the files that a run writes, and
// loses them again when the run ends.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "callback_crash.h"

namespace standin {

// Why the stand-in will not run in a folder, in words for the user who named it.
class Refusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// While one lives, this process runs in the folder: another run of the stand-in in the same
// folder at once is refused before it touches anything, as the two would clear and write each
// other's files. The claim is a named mutex of the folder's path, which the system lets go of
// when the process ends, however it ends.
class FolderClaim {
 public:
  // Throws Refusal when another run holds the folder; what names the folder to the user.
  FolderClaim(const std::filesystem::path& folder, const std::string& what);
  ~FolderClaim();
  FolderClaim(const FolderClaim&) = delete;
  FolderClaim& operator=(const FolderClaim&) = delete;

 private:
  void* mutex_;
};

// A host's folder tree that the stand-in lays out itself, with the module copied to
// Modules\Plugin\Yawkeep.dll, and runs in. It takes a missing or empty folder, or one it laid
// out earlier, which it recognises by the list of its files that it keeps in the folder; it
// clears those files, and only if the folder holds nothing else and each is as it left it.
class HostFolder {
 public:
  // Lays the folder out and makes it the working directory; throws Refusal for any other folder.
  // A layout that fails part way (a full disk) is removed, and the failure thrown.
  HostFolder(const std::filesystem::path& folder, const std::filesystem::path& module);
  // Lists the files as the run leaves them, so that the next run may clear them. When the list
  // cannot be written, the files go instead, so that the next run takes the folder all the same,
  // and the failure is thrown. A crash lists them, or removes them, the same way.
  void Finish();
  // Finishes, unless the run did; a failure is reported on standard error.
  ~HostFolder();
  HostFolder(const HostFolder&) = delete;
  HostFolder& operator=(const HostFolder&) = delete;

 private:
  void ListOrRemove();
  // The files the stand-in made, their list, the layout's folders and the folder itself when
  // the run made it: what a run that cannot list its files leaves, nothing.
  void RemoveMade() noexcept;

  FolderClaim claim_;
  std::filesystem::path folder_;
  bool madeFolder_ = false;
  bool finished_ = false;
  std::optional<AtCrash> listAtCrash_;
};

// Copies the file over the target and checks that the copy holds every byte of it. A copy that
// fails or comes out short is removed, and the failure thrown with the target's name: the target
// is the run's own, in a folder it laid out or where it refused to find one.
void CopyWhole(const std::filesystem::path& from, const std::filesystem::path& to);

// Throws Refusal for a --module that HostFolder cannot copy into the folder: no file, or a file
// inside the folder, which laying the folder out would clear before the copy.
void CheckModule(const std::filesystem::path& module, const std::filesystem::path& folder);

// Throws Refusal for a --sound that is no folder.
void CheckSoundFolder(const std::filesystem::path& folder);

// A folder that a run takes as it stands, an installed add-on, as the working directory. It
// must not hold the files that a run writes (the sound log, the stand-in sound libraries), so
// that those are the run's own; when the run ends, however it ends, each of them that is as the
// run left it is removed, and any other is named, so that the next run finds the folder as this
// one did.
class InstalledFolder {
 public:
  // Throws Refusal when the folder already holds a file that a run writes.
  explicit InstalledFolder(const std::filesystem::path& folder);
  // Removes the run's files; the sound library must be unloaded by then.
  ~InstalledFolder();
  InstalledFolder(const InstalledFolder&) = delete;
  InstalledFolder& operator=(const InstalledFolder&) = delete;

 private:
  FolderClaim claim_;
  std::filesystem::path folder_;
  AtCrash removeAtCrash_;
};

// For an InstalledFolder: the run has written the file (relative to the working directory), the
// stand-in sound library, and it is the run's as it stands now.
void NoteWrittenByRun(const char* file);
// For an InstalledFolder: the module has let go of its log, unloaded or crashed, and the log is
// the run's as it stands now.
void NoteLogOfTheRun();

// Removes the sound log that a run made, so that the next run in the same folder starts
// without one as the first did.
void RemoveLogOfThisRun();

}  // namespace standin
