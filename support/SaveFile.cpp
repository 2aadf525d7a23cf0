#include "support/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "support/FileAccess.h"

namespace {
std::atomic<unsigned> serial{0};
}  // namespace

SaveFile::~SaveFile() { Discard(); }

void SaveFile::Fail(const char* verb, int errorNumber) {
  if (error != 0) return;
  error = errorNumber != 0 ? errorNumber : EIO;
  problem = FileAccess::Describe(verb, target, error);
}

bool SaveFile::Open() {
  Discard();
  error = 0;
  problem.clear();
  struct stat info = {};
  int fd = -1;
  if (::stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    Fail("create", EISDIR);
    return false;
  }
  if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  } else {
    // Beside the target, so the rename stays on one file system; the mode is what a new
    // file gets (or the old file's), not a temporary file's private one.
    const mode_t mode = ::stat(target.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0666;
    temporary = target + ".part" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) temporary.clear();
    // O_CREAT applies the umask; an existing file's mode is kept as it was.
    if (fd >= 0 && mode != 0666) ::fchmod(fd, mode);
  }
  if (fd < 0) {
    Fail("create", errno);
    return false;
  }
  file = ::fdopen(fd, "wb");
  if (!file) {
    Fail("create", errno);
    ::close(fd);
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary.clear();
    return false;
  }
  return true;
}

bool SaveFile::Write(const void* bytes, size_t length) {
  if (!file) return false;
  if (length > 0 && std::fwrite(bytes, 1, length, file) != length) Fail("write", errno);
  return error == 0;
}

bool SaveFile::Commit() {
  if (!file) {
    if (error == 0) Fail("write", EBADF);
    return false;
  }
  if (std::fflush(file) != 0 || std::ferror(file)) Fail("write", errno);
  if (error == 0 && !temporary.empty() && ::fsync(::fileno(file)) != 0) Fail("write", errno);
  const int closed = std::fclose(file);
  file = nullptr;
  if (closed != 0) Fail("write", errno);
  if (error == 0 && !temporary.empty() && std::rename(temporary.c_str(), target.c_str()) != 0) Fail("write", errno);
  if (error != 0) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary.clear();
    return false;
  }
  temporary.clear();
  return true;
}

void SaveFile::Discard() {
  if (file) std::fclose(file);
  file = nullptr;
  if (!temporary.empty()) ::unlink(temporary.c_str());
  temporary.clear();
}
