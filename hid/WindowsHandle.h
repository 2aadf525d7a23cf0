#pragma once

#include <utility>

#include "hid/WindowsHidCalls.h"

// Owns one Windows handle (a file, event, device set, overlapped record or preparsed data)
// and releases it through the call that goes with it.
class WindowsHandle {
 public:
  using Release = bool (WindowsHidCalls::*)(WinHandle);

  WindowsHandle() = default;
  WindowsHandle(WindowsHidCalls& calls, WinHandle handle,
                Release release = &WindowsHidCalls::CloseHandle)
      : calls(&calls), handle(handle), release(release) {}
  ~WindowsHandle() { Reset(); }
  WindowsHandle(WindowsHandle&& other) noexcept { *this = std::move(other); }
  WindowsHandle& operator=(WindowsHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      calls = other.calls;
      handle = std::exchange(other.handle, kInvalidWinHandle);
      release = other.release;
    }
    return *this;
  }
  WindowsHandle(const WindowsHandle&) = delete;
  WindowsHandle& operator=(const WindowsHandle&) = delete;

  WinHandle Get() const { return handle; }
  // Gives the handle up unreleased (memory the system may still write into stays allocated).
  WinHandle Detach() { return std::exchange(handle, kInvalidWinHandle); }
  bool Valid() const { return handle != 0 && handle != kInvalidWinHandle; }
  void Reset() {
    if (Valid() && calls) (calls->*release)(handle);
    handle = kInvalidWinHandle;
  }

 private:
  WindowsHidCalls* calls = nullptr;
  WinHandle handle = kInvalidWinHandle;
  Release release = nullptr;
};
