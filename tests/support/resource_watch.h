// Counts what the code under watch allocates with new and which files it opens, while a
// watch is armed. The counting replaces the global operator new and the C library's
// file-opening functions in the test program that links this file.
#pragma once

namespace yawkeep_test {

struct ResourceCounts {
  long allocations = 0;
  long fileOpens = 0;
};

// Counting runs from construction to Stop.
class ResourceWatch {
 public:
  ResourceWatch();
  ~ResourceWatch();
  ResourceCounts Stop();
};

}  // namespace yawkeep_test
