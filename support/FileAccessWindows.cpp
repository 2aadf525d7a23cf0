#include "support/FileAccess.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "support/Utf8.h"
#include "support/WindowsError.h"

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

void FlushBufferOf(int descriptor) {
  if (descriptor == ::_fileno(stdout)) std::fflush(stdout);
  if (descriptor == ::_fileno(stderr)) std::fflush(stderr);
}

// The file a handle has open: the volume serial number and the file index.
bool FileIdOf(HANDLE handle, DWORD& volume, ULONGLONG& index) {
  BY_HANDLE_FILE_INFORMATION info = {};
  if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &info)) return false;
  volume = info.dwVolumeSerialNumber;
  index = (ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return true;
}
}  // namespace

// A symbolic link or junction is a reparse point: opened, the system follows it, and
// GetFinalPathNameByHandleW names the file at its end, which is written in its place.
FileAccess::Destination FileAccess::DestinationOf(const std::string& path) {
  Destination d;
  if (path == kStandardOutput) {
    d.kind = Destination::Kind::Stream;
    d.path = path;
    d.descriptor = ::_fileno(stdout);
    return d;
  }
  const std::wstring name = PathOf(path).wstring();
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  const bool link =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  HANDLE handle = ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD why = ::GetLastError();
    if ((why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) && !link) {
      d.kind = Destination::Kind::File;
      d.path = path;
      return d;
    }
    // A link to nothing is refused rather than replaced by a file.
    d.error = Refine(path, ErrnoFromWindowsError(why));
    return d;
  }
  d.path = path;
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    d.kind = Destination::Kind::Stream;  // NUL, CON, a pipe
  } else {
    BY_HANDLE_FILE_INFORMATION info = {};
    if (::GetFileInformationByHandle(handle, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      d.error = EISDIR;
    } else {
      d.kind = Destination::Kind::File;
      if (link) {
        const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
        const DWORD size = ::GetFinalPathNameByHandleW(handle, nullptr, 0, flags);
        std::vector<wchar_t> final(size + 1);
        const DWORD length =
            size > 0 ? ::GetFinalPathNameByHandleW(handle, final.data(), size + 1, flags) : 0;
        if (length > 0 && length <= size) {
          d.path = NameOf(std::filesystem::path(std::wstring(final.data(), length)));
        } else {
          d.kind = Destination::Kind::Refused;
          d.error = ErrnoFromWindowsError(::GetLastError());
        }
      }
    }
  }
  ::CloseHandle(handle);
  return d;
}

FILE* FileAccess::Open(const std::string& path, const char* mode) {
  const std::wstring wideMode(mode, mode + std::strlen(mode));
  FILE* file = ::_wfopen(PathOf(path).c_str(), wideMode.c_str());
  if (!file) errno = Refine(path, errno);
  return file;
}

FILE* FileAccess::CopyOf(int descriptor, const char* mode) {
  FlushBufferOf(descriptor);
  const int fd = ::_dup(descriptor);
  if (fd < 0) return nullptr;
  FILE* file = ::_fdopen(fd, mode);
  if (!file) {
    const int why = errno;
    ::_close(fd);
    errno = why;
  }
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
  const Destination d = DestinationOf(path);
  switch (d.kind) {
    case Destination::Kind::Refused:
      return Describe("create", path, d.error);
    case Destination::Kind::Stream:
      if (d.descriptor >= 0 && ::_get_osfhandle(d.descriptor) == -1) {
        return Describe("create", path, EBADF);
      }
      // A device or a pipe is not opened to ask: a pipe's reader would take the close for
      // the end of its data.
      return {};
    case Destination::Kind::File:
      break;
  }
  const std::filesystem::path name = PathOf(d.path);
  std::error_code missing;
  if (std::filesystem::exists(name, missing)) {
    // A file its owner made read-only stays so; opened without truncating, it loses nothing.
    const int fd = ::_wopen(name.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return Describe("create", path, Refine(path, errno));
    ::_close(fd);
  }
  // The new file is made beside it and moved over it: made and removed again, only that shows
  // every reason (missing folder, no write permission, read-only medium, name too long).
  const std::filesystem::path probe = PathOf(NameBeside(d.path));
  const int fd = ::_wopen(probe.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
  if (fd < 0) return Describe("create", path, Refine(path, errno));
  ::_close(fd);
  ::_wunlink(probe.c_str());
  return {};
}

bool FileAccess::SameAs(const std::string& path, FILE* stream) {
  if (!stream) return false;
  const Destination d = DestinationOf(path);
  if (d.kind == Destination::Kind::Refused) return false;
  if (d.descriptor >= 0 && d.descriptor == ::_fileno(stream)) return true;
  DWORD theirVolume = 0;
  ULONGLONG theirIndex = 0;
  const HANDLE theirs = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  if (!FileIdOf(theirs, theirVolume, theirIndex)) return false;
  DWORD ourVolume = 0;
  ULONGLONG ourIndex = 0;
  if (d.descriptor >= 0) {
    if (!FileIdOf(reinterpret_cast<HANDLE>(::_get_osfhandle(d.descriptor)), ourVolume, ourIndex))
      return false;
  } else {
    HANDLE ours = ::CreateFileW(PathOf(d.path).wstring().c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool known = FileIdOf(ours, ourVolume, ourIndex);
    if (ours != INVALID_HANDLE_VALUE) ::CloseHandle(ours);
    if (!known) return false;
  }
  return ourVolume == theirVolume && ourIndex == theirIndex;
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
