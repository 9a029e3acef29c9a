#include "host_folder.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <windows.h>

#include "callback_crash.h"
#include "windows_error.h"

namespace standin {
namespace {

namespace fs = std::filesystem;

// The list of the files that the stand-in made in a folder it laid out, kept in the folder. Its
// first line tells whoever opens it what the folder is.
constexpr const char* kListName = "Yawkeep stand-in host.txt";
constexpr const char* kListHeading =
    "A host's folder laid out by the stand-in Orbiter.exe of Yawkeep, which clears the files "
    "below when it lays the folder out again, if the folder holds nothing else and each file is "
    "as listed (size, digest).";

constexpr const char* kModuleFile = "Modules/Plugin/Yawkeep.dll";
// The folders of the layout, the deepest first.
const char* const kLayoutFolders[] = {"Modules/Plugin", "Modules"};
constexpr const char* kLogFile = "OrbiterSound_Log.txt";
// What a run writes in its folder: the stand-in sound libraries, copied to where the host loads
// the real ones from, and the module's sound log.
const char* const kFilesOfARun[] = {"Modules/Plugin/OrbiterSound.dll", "Modules/Plugin/XRSound.dll",
                                    kLogFile};

// Every file the stand-in makes in a folder it laid out.
std::vector<std::string> MadeFiles() {
  std::vector<std::string> files = {kModuleFile};
  files.insert(files.end(), std::begin(kFilesOfARun), std::end(kFilesOfARun));
  return files;
}

// Relative path in the folder, with forward slashes, to the file's size and digest.
using Listing = std::map<std::string, std::string>;

// The file's size and a digest of its bytes (64-bit FNV-1a): whether it is as it was listed.
std::string Fingerprint(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::uint64_t digest = 14695981039346656037ull;
  std::uint64_t size = 0;
  for (std::istreambuf_iterator<char> at(stream), end; at != end; ++at) {
    digest = (digest ^ static_cast<unsigned char>(*at)) * 1099511628211ull;
    ++size;
  }
  std::ostringstream text;
  text << size << " " << std::hex << std::setw(16) << std::setfill('0') << digest;
  return text.str();
}

// False when the folder holds no list of the stand-in's, or one it cannot read.
bool ReadListing(const fs::path& folder, Listing& listing) {
  std::ifstream stream(folder / kListName);
  std::string line;
  if (!std::getline(stream, line) || line != kListHeading) {
    return false;
  }
  while (std::getline(stream, line)) {
    const auto digestAt = line.rfind(' ');
    const auto sizeAt = digestAt == std::string::npos || digestAt == 0
                            ? std::string::npos
                            : line.rfind(' ', digestAt - 1);
    if (sizeAt == std::string::npos) {
      return false;
    }
    listing[line.substr(0, sizeAt)] = line.substr(sizeAt + 1);
  }
  return true;
}

// Lists every file the stand-in makes that is in the folder now.
void WriteListing(const fs::path& folder) {
  std::ofstream stream(folder / kListName);
  stream << kListHeading << "\n";
  for (const std::string& file : MadeFiles()) {
    if (fs::is_regular_file(fs::symlink_status(folder / file))) {
      stream << file << " " << Fingerprint(folder / file) << "\n";
    }
  }
  stream.close();
  if (stream.fail()) {
    throw std::runtime_error("cannot write " + (folder / kListName).u8string());
  }
}

bool IsLayoutFolder(const std::string& path) {
  return std::find(std::begin(kLayoutFolders), std::end(kLayoutFolders), path) !=
         std::end(kLayoutFolders);
}

// What in a folder that the stand-in laid out it did not make there, or what changed since.
std::vector<std::string> ForeignEntries(const fs::path& folder, const Listing& listing) {
  std::vector<std::string> foreign;
  for (auto at = fs::recursive_directory_iterator(folder); at != fs::recursive_directory_iterator();
       ++at) {
    const std::string path = at->path().lexically_relative(folder).generic_string();
    const fs::file_status status = at->symlink_status();
    const auto listed = listing.find(path);
    if ((fs::is_directory(status) && IsLayoutFolder(path)) ||
        (fs::is_regular_file(status) && path == kListName)) {
      continue;
    }
    if (fs::is_regular_file(status) && listed != listing.end()) {
      if (Fingerprint(at->path()) != listed->second) {
        foreign.push_back(path + " (changed since the stand-in made it)");
      }
      continue;
    }
    foreign.push_back(path);
    at.disable_recursion_pending();
  }
  std::sort(foreign.begin(), foreign.end());
  return foreign;
}

// Every entry of a folder that the stand-in did not lay out.
std::vector<std::string> TopEntries(const fs::path& folder) {
  std::vector<std::string> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    entries.push_back(entry.path().filename().generic_string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// A few of the names, and how many more there are.
std::string Named(const std::vector<std::string>& names) {
  constexpr std::size_t kShown = 3;
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < kShown; ++i) {
    text += (i == 0 ? "" : ", ") + names[i];
  }
  if (names.size() > kShown) {
    text += " and " + std::to_string(names.size() - kShown) + " more";
  }
  return text;
}

// Removes the files the stand-in makes, the layout's folders and the list; the first error met,
// but for a layout folder that holds something else and stays.
std::error_code RemoveLayout(const fs::path& folder) {
  std::error_code first;
  const auto remove = [&first](const fs::path& path) {
    std::error_code error;
    fs::remove(path, error);
    if (error && !first) {
      first = error;
    }
  };
  for (const std::string& file : MadeFiles()) {
    remove(folder / file);
  }
  for (const char* layoutFolder : kLayoutFolders) {
    std::error_code notEmpty;
    fs::remove(folder / layoutFolder, notEmpty);
  }
  remove(folder / kListName);
  return first;
}

// Clears the files the stand-in made, once the folder is known to hold nothing else and each of
// them to be as listed.
void Clear(const fs::path& folder) {
  if (const std::error_code error = RemoveLayout(folder)) {
    throw fs::filesystem_error("cannot clear the stand-in's files", folder, error);
  }
}

// What keeps a copy from holding the file's bytes, every one of them; nothing when it holds them.
std::string CopyDifference(const fs::path& from, const fs::path& to) {
  if (Fingerprint(from) == Fingerprint(to)) {
    return "";
  }
  std::error_code error;
  const std::uintmax_t size = fs::file_size(from, error);
  const std::uintmax_t copied = fs::file_size(to, error);
  if (error) {
    return "the copy cannot be read back: " + error.message();
  }
  if (copied != size) {
    return "the copy holds " + std::to_string(copied) + " of the file's " + std::to_string(size) +
           " bytes";
  }
  return "the copy's bytes are not the file's";
}

// Whether the file, or the one that a link of that name leads to, lies below the folder, however
// either is spelt.
bool IsWithin(const fs::path& file, const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    return false;
  }
  for (const fs::path& path : {fs::absolute(file, error), fs::canonical(file, error)}) {
    for (fs::path at = path.parent_path(); !at.empty(); at = at.parent_path()) {
      if (fs::equivalent(at, folder, error)) {
        return true;
      }
      if (at == at.parent_path()) {
        break;
      }
    }
  }
  return false;
}

// ---- What a run writes in an installed folder ----

// While an InstalledFolder lives, the files that the run wrote there, by their paths in it.
bool noting = false;
std::map<std::string, std::string> writtenByRun;

// Removes each file that the run wrote and that is as the run left it; what stays, and why.
std::vector<std::string> RemoveWrittenByRun(const fs::path& folder) {
  std::vector<std::string> left;
  for (const auto& [file, fingerprint] : writtenByRun) {
    const fs::path path = folder / file;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) {
      continue;
    }
    if (!fs::is_regular_file(fs::symlink_status(path, error)) || Fingerprint(path) != fingerprint) {
      left.push_back(file + " (changed since the run wrote it)");
    } else if (!fs::remove(path, error)) {
      left.push_back(file + " (cannot be removed: " + error.message() + ")");
    }
  }
  writtenByRun.clear();
  return left;
}

void ReportLeftBehind(const fs::path& folder, const std::vector<std::string>& left) {
  if (left.empty()) {
    return;
  }
  std::string files;
  for (const std::string& file : left) {
    files += "\n  " + file;
  }
  std::cerr << "Orbiter.exe: left in " << folder.u8string()
            << ", where the next run refuses them until they are moved away:" << files << "\n";
}

// The name of the mutex that claims a folder: a digest of its path with every link resolved
// that exists, so that two spellings of one folder make one name. Mutex names take no
// backslashes, and the digest keeps the name short whatever the path's length.
std::wstring ClaimName(const fs::path& folder) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(folder, error);
  if (error) {
    resolved = folder.lexically_normal();
  }
  std::uint64_t digest = 14695981039346656037ull;
  for (const wchar_t letter : resolved.wstring()) {
    digest = (digest ^ static_cast<std::uint64_t>(letter)) * 1099511628211ull;
  }
  std::wostringstream name;
  name << L"Yawkeep stand-in host folder " << std::hex << std::setw(16) << std::setfill(L'0')
       << digest;
  return name.str();
}

}  // namespace

FolderClaim::FolderClaim(const fs::path& folder, const std::string& what)
    : mutex_(CreateMutexW(nullptr, TRUE, ClaimName(folder).c_str())) {
  if (mutex_ && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex_);
    mutex_ = nullptr;
    throw Refusal("refusing " + what +
                  ": another run of the stand-in host is using it now. "
                  "Wait until it has ended, or name another folder.");
  }
}

FolderClaim::~FolderClaim() {
  if (mutex_) {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
}

HostFolder::HostFolder(const fs::path& folder, const fs::path& module)
    : claim_(folder, "--host " + folder.u8string()), folder_(folder) {
  const std::string refusing = "refusing --host " + folder.u8string() + ": ";
  const fs::file_status status = fs::symlink_status(folder);
  if (fs::exists(status) && !fs::is_directory(status)) {
    throw Refusal(refusing + "it is not a folder");
  }
  if (fs::exists(status) && !fs::is_empty(folder)) {
    Listing listing;
    const bool laidOut = ReadListing(folder, listing);
    const std::vector<std::string> foreign =
        laidOut ? ForeignEntries(folder, listing) : TopEntries(folder);
    if (!foreign.empty()) {
      throw Refusal(refusing + "it holds " + Named(foreign) +
                    ", which the stand-in host did not make there. --host takes a missing or "
                    "empty folder, or one that the stand-in laid out itself (it holds \"" +
                    kListName + "\"); name a new folder.");
    }
    Clear(folder);
  }
  madeFolder_ = !fs::exists(status);
  try {
    fs::create_directories(folder / "Modules" / "Plugin");
    // Listed before the copy too, so that a folder left half made by a run that was killed is
    // still known as the stand-in's.
    WriteListing(folder);
    CopyWhole(module, folder / kModuleFile);
    WriteListing(folder);
  } catch (...) {
    // A layout cut short (a full disk) has no list to trust: it goes, and the next run lays the
    // folder out afresh.
    RemoveMade();
    throw;
  }
  fs::current_path(folder);
  // A run that crashes ends at once; the files it made are still the stand-in's.
  listAtCrash_.emplace([this] { ListOrRemove(); });
}

void HostFolder::Finish() {
  if (finished_) {
    return;
  }
  finished_ = true;
  listAtCrash_.reset();
  try {
    ListOrRemove();
  } catch (const std::exception& error) {
    throw std::runtime_error(std::string(error.what()) +
                             ", so the files that the run made there are removed");
  }
}

HostFolder::~HostFolder() {
  try {
    Finish();
  } catch (const std::exception& error) {
    std::cerr << "Orbiter.exe: " << error.what() << "\n";
  }
}

void HostFolder::ListOrRemove() {
  try {
    WriteListing(folder_);
  } catch (...) {
    RemoveMade();
    throw;
  }
}

void HostFolder::RemoveMade() noexcept {
  RemoveLayout(folder_);
  if (madeFolder_) {
    // Not the working directory, which the system would keep.
    std::error_code ignored;
    if (fs::equivalent(fs::current_path(ignored), folder_, ignored)) {
      fs::current_path(folder_.parent_path(), ignored);
    }
    fs::remove(folder_, ignored);
  }
}

void CopyWhole(const fs::path& from, const fs::path& to) {
  const std::string problem =
      CopyFileW(from.c_str(), to.c_str(), FALSE) ? CopyDifference(from, to) : LastWindowsError();
  if (problem.empty()) {
    return;
  }
  // What is there is a copy cut short, or what the copy would have written over, the run's own.
  std::error_code ignored;
  fs::remove(to, ignored);
  throw std::runtime_error("cannot write " + fs::absolute(to, ignored).make_preferred().u8string() +
                           " (a copy of " + from.u8string() + "): " + problem);
}

void CheckModule(const fs::path& module, const fs::path& folder) {
  const std::string refusing = "refusing --module " + module.u8string() + ": ";
  std::error_code error;
  const fs::file_status status = fs::status(module, error);
  if (!fs::exists(status)) {
    throw Refusal(refusing + "there is no such file");
  }
  if (!fs::is_regular_file(status)) {
    throw Refusal(refusing + "it is not a file");
  }
  if (IsWithin(module, folder)) {
    throw Refusal(refusing + "it is inside --host " + folder.u8string() +
                  ", which the stand-in clears before it copies the module there. Name a "
                  "module outside that folder.");
  }
}

InstalledFolder::InstalledFolder(const fs::path& folder)
    : claim_(folder, "to run in " + folder.u8string()), folder_(folder), removeAtCrash_([folder] {
        // The module that crashed wrote the log as it stands, if anyone did.
        NoteLogOfTheRun();
        ReportLeftBehind(folder, RemoveWrittenByRun(folder));
      }) {
  std::vector<std::string> found;
  for (const char* file : kFilesOfARun) {
    std::error_code ignored;
    if (fs::exists(fs::symlink_status(folder / file, ignored))) {
      found.push_back(file);
    }
  }
  if (!found.empty()) {
    const std::string them = found.size() == 1 ? "it" : "them";
    throw Refusal("refusing to run in " + folder.u8string() + ": it holds " + Named(found) +
                  " already, which a run writes afresh (the stand-in sound libraries, and a log "
                  "that every case of a scenario starts anew). The stand-in host writes over "
                  "no file that it did not make: move " +
                  them + " away, or run in a copy of the folder without " + them + ".");
  }
  writtenByRun.clear();
  noting = true;
}

void CheckSoundFolder(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    throw Refusal("refusing --sound " + folder.u8string() +
                  ": there is no such folder. --sound names the folder of the stand-in sound "
                  "libraries that the build makes, windows\\sound in its build tree.");
  }
}

InstalledFolder::~InstalledFolder() {
  noting = false;
  ReportLeftBehind(folder_, RemoveWrittenByRun(folder_));
}

void NoteWrittenByRun(const char* file) {
  if (!noting) {
    return;
  }
  std::error_code error;
  if (fs::is_regular_file(fs::symlink_status(file, error))) {
    writtenByRun[file] = Fingerprint(file);
  } else {
    writtenByRun.erase(file);
  }
}

void NoteLogOfTheRun() { NoteWrittenByRun(kLogFile); }

void RemoveLogOfThisRun() { fs::remove(kLogFile); }

}  // namespace standin
