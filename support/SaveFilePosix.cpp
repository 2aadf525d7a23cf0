#include "support/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
    temporary = TemporaryName(static_cast<unsigned long>(::getpid()));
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

bool SaveFile::SyncToDisk(int& why) {
  if (::fsync(::fileno(file)) == 0) return true;
  why = errno;
  return false;
}

bool SaveFile::Replace(int& why) {
  if (std::rename(temporary.c_str(), target.c_str()) == 0) return true;
  why = errno;
  return false;
}

void SaveFile::RemoveTemporary() { ::unlink(temporary.c_str()); }
