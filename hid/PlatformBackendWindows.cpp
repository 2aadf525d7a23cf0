/*
 * Builds the Windows backend, handing it a newly made Win32HidCalls object through a shared
 * pointer.
 */
#include "hid/PlatformBackend.h"
#include "hid/Win32HidCalls.h"
#include "hid/WindowsHidBackend.h"

std::unique_ptr<HidBackend> MakePlatformBackend() {
  return std::make_unique<WindowsHidBackend>(std::make_shared<Win32HidCalls>());
}
