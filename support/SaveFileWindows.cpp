#include "support/SaveFile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>

#include "support/FileAccess.h"
#include "support/WindowsError.h"

bool SaveFile::Open() {
  Discard();
  error = 0;
  problem.clear();
  std::error_code ignored;
  const std::filesystem::file_status status =
      std::filesystem::status(FileAccess::PathOf(target), ignored);
  if (std::filesystem::is_directory(status)) {
    Fail("create", EISDIR);
    return false;
  }
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    // A device such as NUL: nothing to replace.
    file = FileAccess::Open(target, "wb");
    if (!file) Fail("create", errno);
    return file != nullptr;
  }
  temporary = TemporaryName(::GetCurrentProcessId());
  const std::wstring name = FileAccess::PathOf(temporary).wstring();
  HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    Fail("create", ErrnoFromWindowsError(::GetLastError()));
    temporary.clear();
    return false;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) ::CloseHandle(handle);
  file = fd < 0 ? nullptr : ::_fdopen(fd, "wb");
  if (!file) {
    Fail("create", errno);
    if (fd >= 0) ::_close(fd);
    ::DeleteFileW(name.c_str());
    temporary.clear();
    return false;
  }
  return true;
}

bool SaveFile::SyncToDisk(int& why) {
  HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  if (::FlushFileBuffers(handle)) return true;
  why = ErrnoFromWindowsError(::GetLastError());
  return false;
}

bool SaveFile::Replace(int& why) {
  // In one step, and on the disk before the call returns.
  if (::MoveFileExW(FileAccess::PathOf(temporary).wstring().c_str(),
                    FileAccess::PathOf(target).wstring().c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  why = ErrnoFromWindowsError(::GetLastError());
  return false;
}

void SaveFile::RemoveTemporary() { ::DeleteFileW(FileAccess::PathOf(temporary).wstring().c_str()); }
