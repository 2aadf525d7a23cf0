#include "support/FileAccess.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// As many links in a row as the kernel follows before it says ELOOP.
constexpr int kMaxLinks = 40;

// The folder part of a path with its final "/", empty for a bare name: a link's relative
// target is taken from there.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A link the system keeps for an open file (/proc/PID/fd/N, where /dev/stdout and /dev/fd/N
// lead): its text may name a file that is gone, a pipe or a file at its end, and only the
// system knows what it opens. descriptor: N when the link is one of this program's own.
bool SystemLink(const std::string& path, int& descriptor) {
  const std::string folder = FolderOf(path);
  char real[PATH_MAX];
  if (!::realpath(folder.empty() ? "." : folder.c_str(), real)) return false;
  const std::string where = real;
  if (where.rfind("/proc/", 0) != 0) return false;
  descriptor = -1;
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/";
  const std::string name = path.substr(folder.size());
  const bool number = !name.empty() && name.size() < 10 &&
                      name.find_first_not_of("0123456789") == std::string::npos;
  if (number && where.rfind(own, 0) == 0 && where.size() > 3 &&
      where.compare(where.size() - 3, 3, "/fd") == 0) {
    descriptor = std::stoi(name);
  }
  return true;
}

// Standard output and error are written through a copy of their descriptor: what the
// program put into their buffers goes first.
void FlushBufferOf(int descriptor) {
  if (descriptor == ::fileno(stdout)) std::fflush(stdout);
  if (descriptor == ::fileno(stderr)) std::fflush(stderr);
}

}  // namespace

FileAccess::Destination FileAccess::DestinationOf(const std::string& path) {
  Destination d;
  if (path == kStandardOutput) {
    d.kind = Destination::Kind::Stream;
    d.path = path;
    d.descriptor = STDOUT_FILENO;
    return d;
  }
  std::string at = path;
  for (int links = 0;;) {
    struct stat info = {};
    if (::lstat(at.c_str(), &info) != 0) {
      if (errno != ENOENT) {
        d.error = errno;
        return d;
      }
      // A new file, or a link's target still to be made: created where it is named.
      d.kind = Destination::Kind::File;
      d.path = at;
      return d;
    }
    if (S_ISLNK(info.st_mode)) {
      if (SystemLink(at, d.descriptor)) {
        d.kind = Destination::Kind::Stream;
        d.path = at;
        d.append = d.descriptor < 0;
        return d;
      }
      if (++links > kMaxLinks) {
        d.error = ELOOP;
        return d;
      }
      std::vector<char> text(PATH_MAX + 1);
      const ssize_t n = ::readlink(at.c_str(), text.data(), text.size());
      if (n < 0 || static_cast<size_t>(n) >= text.size()) {
        d.error = n < 0 ? errno : ENAMETOOLONG;
        return d;
      }
      const std::string target(text.data(), static_cast<size_t>(n));
      at = target.front() == '/' ? target : FolderOf(at) + target;
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      d.error = EISDIR;
      return d;
    }
    d.kind = S_ISREG(info.st_mode) ? Destination::Kind::File : Destination::Kind::Stream;
    d.path = at;
    return d;
  }
}

FILE* FileAccess::Open(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

FILE* FileAccess::CopyOf(int descriptor, const char* mode) {
  FlushBufferOf(descriptor);
  const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  FILE* file = ::fdopen(fd, mode);
  if (!file) {
    const int why = errno;
    ::close(fd);
    errno = why;
  }
  return file;
}

std::string FileAccess::ReadProblem(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Describe("open", path, errno);
  struct stat info = {};
  const bool directory = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  ::close(fd);
  return directory ? Describe("open", path, EISDIR) : std::string();
}

std::string FileAccess::WriteProblem(const std::string& path) {
  const Destination d = DestinationOf(path);
  switch (d.kind) {
    case Destination::Kind::Refused:
      return Describe("create", path, d.error);
    case Destination::Kind::Stream:
      if (d.descriptor >= 0) {
        const int flags = ::fcntl(d.descriptor, F_GETFL);
        if (flags < 0) return Describe("create", path, errno);
        return (flags & O_ACCMODE) == O_RDONLY ? Describe("create", path, EBADF) : std::string();
      }
      // Not opened: a pipe's reader would take the close for the end of its data.
      return ::access(d.path.c_str(), W_OK) == 0 ? std::string() : Describe("create", path, errno);
    case Destination::Kind::File:
      break;
  }
  struct stat info = {};
  if (::stat(d.path.c_str(), &info) == 0) {
    // A file its owner made read-only stays so; opened without truncating, it loses nothing.
    const int fd = ::open(d.path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return Describe("create", path, errno);
    ::close(fd);
  }
  // The new file is made beside it and renamed: made and removed again, only that shows every
  // reason (missing folder, no write permission, read-only file system, name too long).
  const std::string probe = NameBeside(d.path);
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Describe("create", path, errno);
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

bool FileAccess::SameAs(const std::string& path, FILE* stream) {
  struct stat theirs = {};
  struct stat ours = {};
  if (!stream || ::fstat(::fileno(stream), &theirs) != 0) return false;
  const Destination d = DestinationOf(path);
  if (d.kind == Destination::Kind::Refused) return false;
  const int found =
      d.descriptor >= 0 ? ::fstat(d.descriptor, &ours) : ::stat(d.path.c_str(), &ours);
  return found == 0 && ours.st_dev == theirs.st_dev && ours.st_ino == theirs.st_ino;
}

std::filesystem::path FileAccess::PathOf(const std::string& path) {
  // The system takes names as bytes: any name reaches it as it is.
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}
