// The scenario files of tests/scenarios/, which the scenario tests run.
#pragma once

#include <string>
#include <vector>

namespace yawkeep_test {

// The names of the scenario files, sorted.
std::vector<std::string> ScenarioFiles();

// The path of a scenario file by its name.
std::string ScenarioPath(const std::string& file);

}  // namespace yawkeep_test
