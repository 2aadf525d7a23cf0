#include "emulator/StateLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "support/FileAccess.h"

namespace {
// This process's command line, arguments separated by spaces.
std::string OwnCommand() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && text.back() == '\0') text.pop_back();
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return text;
}
}  // namespace

StateLock::~StateLock() { Release(); }

void StateLock::Release() {
  if (fd < 0) return;
  // Emptied first: a holder named after it has gone would send the user after a ghost.
  if (::ftruncate(fd, 0) != 0) {
    // Nothing to do: the lock goes with the descriptor all the same.
  }
  ::close(fd);
  fd = -1;
}

std::string StateLock::HolderText() const {
  std::string text;
  char buffer[512];
  const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
  if (n > 0) text.assign(buffer, static_cast<size_t>(n));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
  const size_t space = text.find(' ');
  if (text.empty()) return "another process uses it";
  if (space == std::string::npos) return "process " + text + " uses it";
  return "process " + text.substr(0, space) + " (" + text.substr(space + 1) + ") uses it";
}

bool StateLock::Acquire(const std::string& statePath, Clock& clock) {
  Release();
  problem.clear();
  const std::string lockPath = statePath + ".lock";
  fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    problem = FileAccess::Describe("create", lockPath, errno);
    return false;
  }
  const Clock::Duration start = clock.Now();
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if ((error != EWOULDBLOCK && error != EINTR) || clock.Now() - start >= kWait) {
      problem = error != EINTR && error != EWOULDBLOCK ? FileAccess::Describe("lock", lockPath, error) : HolderText();
      ::close(fd);
      fd = -1;
      return false;
    }
    clock.Sleep(kRetry);
  }
  const std::string holder = std::to_string(::getpid()) + " " + OwnCommand() + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, holder.data(), holder.size(), 0) < 0) {
    // The lock holds all the same; only a waiting process's message lacks the name.
  }
  return true;
}
