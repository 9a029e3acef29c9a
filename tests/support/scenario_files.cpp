/*
 * Lists the .scn files that lie directly in the configured scenario directory and builds their
 * paths.
 */
#include "support/scenario_files.h"

#include <algorithm>
#include <filesystem>

namespace yawkeep_test {

std::vector<std::string> ScenarioFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(YAWKEEP_SCENARIO_DIR)) {
    if (entry.path().extension() == ".scn") {
      files.push_back(entry.path().filename().string());
    }
  }
  // Directory iteration has no specified order; sorting makes runs repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

std::string ScenarioPath(const std::string& file) {
  return std::string(YAWKEEP_SCENARIO_DIR) + "/" + file;
}

}  // namespace yawkeep_test
