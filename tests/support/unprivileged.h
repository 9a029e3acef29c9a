// File permissions as the host meets them. The tests may run as root, whom permission bits do
// not stop; these run the module in a child process that has given up root.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace yawkeep_test {

// Runs body in a child process: as the user nobody when the tests run as root, as the same
// user otherwise. Returns the failures that body returned, or one that says how the child
// ended when it did not return.
std::vector<std::string> RunUnprivileged(const std::function<std::vector<std::string>()>& body);

// Makes a file or directory belong to the user that RunUnprivileged runs as.
void HandToUnprivileged(const std::string& path);

}  // namespace yawkeep_test
