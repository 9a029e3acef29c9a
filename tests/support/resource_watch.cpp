/*
 * Counts allocations and file opens by defining the global operator new and the C library's
 * opening functions in the program itself. Each of these adds to a shared counter while a watch is
 * armed, then does the real work through malloc, aligned_alloc or the library's own function. The
 * flag and the counters belong to the whole process, so watches must not overlap, and what other
 * threads do counts too.
 */
#include "support/resource_watch.h"

#include <dlfcn.h>
#include <fcntl.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// These three are initialized at compile time, so operator new can use them even while another
// file's static objects are being constructed.
std::atomic<bool> armed{false};
std::atomic<long> allocations{0};
std::atomic<long> fileOpens{0};

void CountAllocation() {
  if (armed.load(std::memory_order_relaxed)) {
    allocations.fetch_add(1, std::memory_order_relaxed);
  }
}

void CountOpen() {
  if (armed.load(std::memory_order_relaxed)) {
    fileOpens.fetch_add(1, std::memory_order_relaxed);
  }
}

void* Allocate(std::size_t size) {
  CountAllocation();
  // malloc(0) may return null, which would pass for a failure here, while operator new owes its
  // caller a non-null pointer even for size 0.
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (!memory) {
    throw std::bad_alloc();
  }
  return memory;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  CountAllocation();
  const auto align = static_cast<std::size_t>(alignment);
  // C11 asks for a size that is a multiple of the alignment, so it is rounded up: 100 bytes at
  // alignment 64 give 163 / 64 * 64 = 128.
  void* memory = std::aligned_alloc(align, (size + align - 1) / align * align);
  if (!memory) {
    throw std::bad_alloc();
  }
  return memory;
}

// The C library's own function of that name, behind the one defined here.
template <typename Function>
Function Real(const char* name) {
  // RTLD_NEXT starts the search behind this program, so it passes over the definitions below;
  // calling them by name would recurse without end.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using FopenFunction = FILE* (*)(const char*, const char*);
using OpenFunction = int (*)(const char*, int, ...);

// The mode argument of open and its kin, present when a file may be created.
mode_t ModeArgument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
// free takes memory from both malloc and aligned_alloc, so the deletes need neither size nor
// alignment.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }

extern "C" {

FILE* fopen(const char* path, const char* mode) {
  CountOpen();
  static const auto real = Real<FopenFunction>("fopen");
  return real(path, mode);
}

// A symbol of its own in glibc: calls to it would bypass the fopen above and go uncounted.
FILE* fopen64(const char* path, const char* mode) {
  CountOpen();
  static const auto real = Real<FopenFunction>("fopen64");
  return real(path, mode);
}

FILE* freopen(const char* path, const char* mode, FILE* stream) {
  CountOpen();
  static const auto real = Real<FILE* (*)(const char*, const char*, FILE*)>("freopen");
  return real(path, mode, stream);
}

int open(const char* path, int flags, ...) {
  CountOpen();
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  static const auto real = Real<OpenFunction>("open");
  return real(path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
  CountOpen();
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  static const auto real = Real<int (*)(int, const char*, int, ...)>("openat");
  return real(directory, path, flags, mode);
}

int creat(const char* path, mode_t mode) {
  CountOpen();
  static const auto real = Real<int (*)(const char*, mode_t)>("creat");
  return real(path, mode);
}

}  // extern "C"

namespace yawkeep_test {

ResourceWatch::ResourceWatch() {
  // The counters are cleared before arming, so the reset cannot wipe out something this watch has
  // counted.
  allocations = 0;
  fileOpens = 0;
  armed = true;
}

// Disarms when a test leaves the scope without reaching Stop, as a failed ASSERT does.
ResourceWatch::~ResourceWatch() { armed = false; }

ResourceCounts ResourceWatch::Stop() {
  armed = false;
  return ResourceCounts{allocations.load(), fileOpens.load()};
}

}  // namespace yawkeep_test
