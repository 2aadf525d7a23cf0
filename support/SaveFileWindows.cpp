/*
 * Supplies SaveFile's platform steps on Windows. The temporary is created with an exclusive
 * CREATE_NEW handle that is wrapped into a C FILE, flushed to the disk with FlushFileBuffers and
 * moved over the target in one step. A stream's buffered bytes are written straight through a
 * system handle. Windows error codes become errno values through ErrnoFromWindowsError, so
 * problems read as they do on other platforms.
 */
#include "support/SaveFile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "support/WindowsError.h"

bool SaveFile::CreateTemporary(int& why) {
  temporary = FileAccess::NameBeside(destination.path);
  const std::wstring name = FileAccess::PathOf(temporary).wstring();
  // CREATE_NEW fails when the name already exists, so an existing file is never taken over. Share
  // mode 0 keeps other openers out while the file is written.
  HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    why = ErrnoFromWindowsError(::GetLastError());
    return false;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  // A handle that did not become a descriptor is still this code's to close; once it has become
  // one, closing the descriptor closes the handle.
  if (fd < 0) ::CloseHandle(handle);
  file = fd < 0 ? nullptr : ::_fdopen(fd, "wb");
  if (!file) {
    why = errno;
    if (fd >= 0) ::_close(fd);
    ::DeleteFileW(name.c_str());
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
                    FileAccess::PathOf(destination.path).wstring().c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  why = ErrnoFromWindowsError(::GetLastError());
  return false;
}

void SaveFile::RemoveTemporary() { ::DeleteFileW(FileAccess::PathOf(temporary).wstring().c_str()); }

bool SaveFile::SendToStream(int& why) {
  // Written through the system's handle: the C library's text mode would put a CR before
  // every LF of a file whose lines already end in CR LF.
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool own = false;
  if (destination.descriptor >= 0) {
    if (destination.descriptor == ::_fileno(stdout)) std::fflush(stdout);
    if (destination.descriptor == ::_fileno(stderr)) std::fflush(stderr);
    // A descriptor such as standard output is borrowed: own stays false and its handle is not
    // closed here.
    handle = reinterpret_cast<HANDLE>(::_get_osfhandle(destination.descriptor));
  } else {
    handle = ::CreateFileW(FileAccess::PathOf(destination.path).wstring().c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    own = true;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    // A borrowed descriptor with no handle has no Windows error to read, so EBADF is reported.
    why = own ? ErrnoFromWindowsError(::GetLastError()) : EBADF;
    return false;
  }
  const char* bytes = pending.data();
  size_t left = pending.size();
  bool ok = true;
  while (ok && left > 0) {
    DWORD written = 0;
    // WriteFile takes a DWORD length, so the bytes go in chunks of at most 0x10000000 (256 MiB).
    // For example, 600 MiB goes as 256, 256 and 88 MiB, and a chunk written only in part is
    // resumed from where it stopped.
    const DWORD chunk = left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
    // A write that moves no byte counts as a failure, so the loop cannot spin without progress.
    ok = ::WriteFile(handle, bytes, chunk, &written, nullptr) && written > 0;
    if (!ok) why = ErrnoFromWindowsError(::GetLastError());
    bytes += written;
    left -= written;
  }
  if (own) ::CloseHandle(handle);
  return ok;
}
