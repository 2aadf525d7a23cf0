#include "support/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool SaveFile::CreateTemporary(int& why) {
  // The mode is what a new file gets (or the old file's), not a temporary file's private one.
  struct stat info = {};
  const mode_t mode = ::stat(destination.path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0666;
  temporary = FileAccess::NameBeside(destination.path);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    why = errno;
    return false;
  }
  // O_CREAT applies the umask; an existing file's mode is kept as it was.
  if (mode != 0666) ::fchmod(fd, mode);
  file = ::fdopen(fd, "wb");
  if (!file) {
    why = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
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
  if (std::rename(temporary.c_str(), destination.path.c_str()) == 0) return true;
  why = errno;
  return false;
}

void SaveFile::RemoveTemporary() { ::unlink(temporary.c_str()); }

bool SaveFile::SendToStream(int& why) {
  int fd = -1;
  if (destination.descriptor >= 0) {
    // What the program printed before goes before these bytes.
    if (destination.descriptor == ::fileno(stdout)) std::fflush(stdout);
    if (destination.descriptor == ::fileno(stderr)) std::fflush(stderr);
    fd = ::fcntl(destination.descriptor, F_DUPFD_CLOEXEC, 0);
  } else {
    // Never O_TRUNC or O_CREAT: a stream is written as it is, and a name that is gone by now
    // is not made a file.
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (destination.append ? O_APPEND : 0);
    do {
      fd = ::open(destination.path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
  }
  if (fd < 0) {
    why = errno;
    return false;
  }
  const char* bytes = pending.data();
  size_t left = pending.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, bytes, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = n < 0 ? errno : EIO;
      ::close(fd);
      return false;
    }
    bytes += n;
    left -= static_cast<size_t>(n);
  }
  if (::close(fd) != 0 && errno != EINTR) {
    why = errno;
    return false;
  }
  return true;
}
