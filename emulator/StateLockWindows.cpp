/*
 * Windows part of the state lock: LockFileEx on one byte at a fixed offset of the lock file, with
 * the holder text written from offset 0. Reads and writes pass an OVERLAPPED to give their offset,
 * so the handle's file pointer does not matter for them.
 */
#include "emulator/StateLock.h"

#include <windows.h>

#include "support/FileAccess.h"
#include "support/WindowsError.h"

namespace {
HANDLE HandleOf(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

// Windows locks are binding on reads too: the lock sits past any holder text, so that a
// waiting process can still read who holds it.
OVERLAPPED LockedRange() {
  OVERLAPPED where = {};
  where.OffsetHigh = 1;
  return where;
}
}  // namespace

std::string StateLock::OwnProcess() {
  const wchar_t* line = ::GetCommandLineW();
  // The first call only measures the length needed, counting the closing NUL because the length -1
  // is passed.
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) ::WideCharToMultiByte(CP_UTF8, 0, line, -1, text.data(), size, nullptr, nullptr);
  while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.pop_back();
  return std::to_string(::GetCurrentProcessId()) + " " + text;
}

bool StateLock::OpenFile(const std::string& lockPath, int& error) {
  HANDLE handle =
      ::CreateFileW(FileAccess::PathOf(lockPath).wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = ErrnoFromWindowsError(::GetLastError());
    return false;
  }
  file = reinterpret_cast<std::intptr_t>(handle);
  return true;
}

StateLock::Attempt StateLock::TryLock(int& error) {
  OVERLAPPED where = LockedRange();
  if (::LockFileEx(HandleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &where)) {
    return Attempt::Locked;
  }
  const DWORD code = ::GetLastError();
  // These two codes mean another handle holds the range, so Acquire waits; any other code ends
  // Acquire.
  if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return Attempt::Busy;
  error = ErrnoFromWindowsError(code);
  return Attempt::Failed;
}

std::string StateLock::ReadHolder() const {
  char buffer[512];
  OVERLAPPED from = {};
  DWORD n = 0;
  // The read starts at offset 0, outside the locked byte, so it works while another process holds
  // the lock.
  if (!::ReadFile(HandleOf(file), buffer, sizeof buffer - 1, &n, &from)) return {};
  return std::string(buffer, n);
}

void StateLock::WriteHolder(const std::string& text) {
  HANDLE handle = HandleOf(file);
  OVERLAPPED from = {};
  DWORD written = 0;
  ::SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
  ::SetEndOfFile(handle);
  ::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, &from);
}

void StateLock::CloseFile(bool holder) {
  HANDLE handle = HandleOf(file);
  if (holder) {
    ::SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
    ::SetEndOfFile(handle);
    // Unlocks the same one-byte range that TryLock locked.
    OVERLAPPED where = LockedRange();
    ::UnlockFileEx(handle, 0, 1, 0, &where);
  }
  ::CloseHandle(handle);
}
