#include "support/FileAccess.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "support/Utf8.h"

namespace {
// Windows says "not found" for a path that runs through a file; the reason the user can act
// on is that a part of it is no folder.
int Refine(const std::string& path, int error) {
  if (error != ENOENT) return error;
  std::error_code ignored;
  for (std::filesystem::path p = FileAccess::PathOf(path).parent_path();
       !p.empty() && p != p.parent_path(); p = p.parent_path()) {
    if (std::filesystem::is_regular_file(p, ignored)) return ENOTDIR;
  }
  return error;
}
}  // namespace

FILE* FileAccess::Open(const std::string& path, const char* mode) {
  const std::wstring wideMode(mode, mode + std::strlen(mode));
  FILE* file = ::_wfopen(PathOf(path).c_str(), wideMode.c_str());
  if (!file) errno = Refine(path, errno);
  return file;
}

std::string FileAccess::ReadProblem(const std::string& path) {
  if (IsDirectory(path)) return Describe("open", path, EISDIR);
  const int fd = ::_wopen(PathOf(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return Describe("open", path, Refine(path, errno));
  ::_close(fd);
  return {};
}

std::string FileAccess::WriteProblem(const std::string& path) {
  if (IsDirectory(path)) return Describe("create", path, EISDIR);
  const std::filesystem::path name = PathOf(path);
  std::error_code missing;
  if (std::filesystem::exists(name, missing)) {
    // Opened for writing without truncating: the answer costs the file nothing.
    const int fd = ::_wopen(name.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return Describe("create", path, Refine(path, errno));
    ::_close(fd);
    return {};
  }
  // Created and removed again: only that shows every reason (missing folder, no write
  // permission, read-only medium, name too long).
  const int fd = ::_wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
  if (fd < 0) return Describe("create", path, Refine(path, errno));
  ::_close(fd);
  ::_wunlink(name.c_str());
  return {};
}

std::filesystem::path FileAccess::PathOf(const std::string& path) {
  // The name goes to the system as UTF-16. A byte that is no UTF-8 would make the conversion
  // throw; it stands for U+FFFD instead, so the name names no file and opening it fails with
  // its own reason.
  std::string name;
  name.reserve(path.size());
  for (size_t pos = 0; pos < path.size();) {
    const char32_t c = Utf8::Next(path, pos);
    Utf8::Append(name, c == Utf8::kInvalid ? U'\uFFFD' : c);
  }
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}
