/*
 * POSIX part of the state lock: an exclusive, non-blocking flock on the lock file, plus the holder
 * text read and written at offset 0 of that file.
 */
#include "emulator/StateLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

std::string StateLock::OwnProcess() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && text.back() == '\0') text.pop_back();
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return std::to_string(::getpid()) + " " + text;
}

bool StateLock::OpenFile(const std::string& lockPath, int& error) {
  // O_CLOEXEC keeps child processes from inheriting the descriptor, since an flock lock stays held
  // while any copy of it is open.
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  error = errno;
  file = fd;
  return fd >= 0;
}

StateLock::Attempt StateLock::TryLock(int& error) {
  if (::flock(static_cast<int>(file), LOCK_EX | LOCK_NB) == 0) return Attempt::Locked;
  error = errno;
  // EINTR also counts as busy, so Acquire tries again after kRetry rather than failing.
  return error == EWOULDBLOCK || error == EINTR ? Attempt::Busy : Attempt::Failed;
}

std::string StateLock::ReadHolder() const {
  char buffer[512];
  // At most 511 bytes.
  const ssize_t n = ::pread(static_cast<int>(file), buffer, sizeof buffer - 1, 0);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

void StateLock::WriteHolder(const std::string& text) {
  const int fd = static_cast<int>(file);
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) < 0) {
    // Only a waiting process's message lacks the name.
  }
}

void StateLock::CloseFile(bool holder) {
  const int fd = static_cast<int>(file);
  if (holder && ::ftruncate(fd, 0) != 0) {
    // Nothing to do: the lock goes with the descriptor all the same.
  }
  ::close(fd);
}
