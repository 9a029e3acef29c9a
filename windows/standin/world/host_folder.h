// The folder the stand-in Orbiter.exe runs a scenario in, and the files it will not touch there.
// The stand-in deletes or writes over no file that it did not make: a folder it is to lay out
// must be missing, empty, or laid out by it earlier, and the module it copies there must lie
// outside it; a folder it runs in as it stands must not hold the files that a run writes.
#pragma once

#include <filesystem>
#include <stdexcept>

namespace standin {

// Why the stand-in will not run in a folder, in words for the user who named it.
class Refusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A host's folder tree that the stand-in lays out itself, with the module copied to
// Modules\Plugin\Yawkeep.dll, and runs in. It takes a missing or empty folder, or one it laid
// out earlier, which it recognises by the list of its files that it keeps in the folder; it
// clears those files, and only if the folder holds nothing else and each is as it left it.
class HostFolder {
 public:
  // Lays the folder out and makes it the working directory; throws Refusal for any other folder.
  HostFolder(const std::filesystem::path& folder, const std::filesystem::path& module);
  // Lists the files as the run leaves them, so that the next run may clear them.
  ~HostFolder();
  HostFolder(const HostFolder&) = delete;
  HostFolder& operator=(const HostFolder&) = delete;

 private:
  std::filesystem::path folder_;
};

// Throws Refusal for a --module that HostFolder cannot copy into the folder: no file, or a file
// inside the folder, which laying the folder out would clear before the copy.
void CheckModule(const std::filesystem::path& module, const std::filesystem::path& folder);

// For a run in a folder as it stands, an installed add-on: throws Refusal when the folder
// already holds a file that a run writes (the sound log, the stand-in sound library).
void CheckInstalledFolder(const std::filesystem::path& folder);

// Removes the sound log that a run made, so that the next run in the same folder starts
// without one as the first did.
void RemoveLogOfThisRun();

}  // namespace standin
