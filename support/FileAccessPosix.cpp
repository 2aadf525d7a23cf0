#include "support/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

FILE* FileAccess::Open(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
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
  struct stat info = {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return Describe("create", path, EISDIR);
    // Opened for writing without truncating: the answer costs the file nothing.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return Describe("create", path, errno);
    ::close(fd);
    return {};
  }
  if (errno != ENOENT) return Describe("create", path, errno);
  // Created and removed again: only that shows every reason (missing folder, no write
  // permission, read-only file system, name too long).
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Describe("create", path, errno);
  ::close(fd);
  ::unlink(path.c_str());
  return {};
}

std::filesystem::path FileAccess::PathOf(const std::string& path) {
  // The system takes names as bytes: any name reaches it as it is.
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}
