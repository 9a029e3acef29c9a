/*
 * Runs a test body in a forked child that first gives up root, and brings its failures back
 * through a pipe. The parent reads to the end of the pipe, reaps the child and splits the text
 * into failures, adding one if the child was killed or exited with a status other than 0.
 */
#include "support/unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace yawkeep_test {
namespace {

// The result lives in storage that getpwnam owns and a later lookup may overwrite, so use it at
// once.
const passwd& Nobody() {
  const passwd* user = getpwnam("nobody");
  if (!user) {
    throw std::runtime_error("there is no user nobody");
  }
  return *user;
}

// In the child: give up root for good, groups first, then the user itself.
std::string DropRoot() {
  if (geteuid() != 0) {
    return "";
  }
  const passwd& nobody = Nobody();
  // setgroups and setgid need the privilege that setuid gives away, so setuid comes last.
  if (setgroups(0, nullptr) != 0 || setgid(nobody.pw_gid) != 0 || setuid(nobody.pw_uid) != 0) {
    return std::string("cannot become nobody: ") + std::strerror(errno);
  }
  return "";
}

void WriteAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n <= 0) {
      return;
    }
    written += static_cast<std::size_t>(n);
  }
}

// Failures travel through the pipe, each ended by a zero byte.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // For "a", zero, "b", zero, start moves from 0 to 2 to 4 and yields "a" and "b"; text without a
  // closing zero byte is dropped.
  for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  return parts;
}

[[noreturn]] void RunChild(int fd, const std::function<std::vector<std::string>()>& body) {
  std::vector<std::string> failures;
  const std::string dropped = DropRoot();
  if (!dropped.empty()) {
    failures.push_back(dropped);
  } else {
    try {
      failures = body();
    } catch (const std::exception& error) {
      failures.push_back(std::string("exception: ") + error.what());
    }
  }
  for (const std::string& failure : failures) {
    WriteAll(fd, failure + '\0');
  }
  close(fd);
  // _exit skips the exit handlers and the stdio buffers inherited from the parent, which would
  // otherwise run or print twice.
  _exit(0);
}

}  // namespace

std::vector<std::string> RunUnprivileged(const std::function<std::vector<std::string>()>& body) {
  int fds[2];
  if (pipe(fds) != 0) {
    return {"cannot make a pipe"};
  }
  const pid_t child = fork();
  if (child < 0) {
    return {"cannot fork"};
  }
  if (child == 0) {
    close(fds[0]);
    RunChild(fds[1], body);
  }
  // While the parent holds a writing end, read never reports the end of the pipe.
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  // Waiting comes after reading: a child with more output than the pipe holds would block in write
  // and never exit.
  waitpid(child, &status, 0);
  std::vector<std::string> failures = Split(text);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    failures.push_back("the child process did not end normally (status " + std::to_string(status) +
                       ")");
  }
  return failures;
}

void HandToUnprivileged(const std::string& path) {
  if (geteuid() != 0) {
    return;
  }
  const passwd& nobody = Nobody();
  if (chown(path.c_str(), nobody.pw_uid, nobody.pw_gid) != 0) {
    throw std::runtime_error("cannot hand " + path + " to nobody: " + std::strerror(errno));
  }
}

}  // namespace yawkeep_test
