#include "hid/WindowsHidBackend.h"

#include <cstdio>
#include <new>

#include "hid/ModuleIdentity.h"
#include "hid/WindowsHandle.h"
#include "hid/WindowsHidConnection.h"
#include "support/Trace.h"

namespace {
// Both strings are read into 512 bytes, 256 UTF-16 units.
constexpr uint32_t kStringUnits = 256;
// The detail block starts with its 4-byte size field; the device path follows.
constexpr uint32_t kDetailPathOffset = 4;

void Diagnose(const char* format, uint32_t error) {
  std::fprintf(stderr, format, static_cast<int>(error));
}
}  // namespace

WindowsHidBackend::WindowsHidBackend(std::shared_ptr<WindowsHidCalls> calls)
    : calls(std::move(calls)) {}

std::vector<HidInterfaceInfo> WindowsHidBackend::Enumerate() {
  std::vector<HidInterfaceInfo> found;
  const WinGuid guid = calls->HidGuid();
  WindowsHandle deviceSet(*calls, calls->GetClassDevs(guid, kWinPresentInterfaces),
                          &WindowsHidCalls::DestroyDeviceInfoList);
  if (!deviceSet.Valid()) {
    Diagnose("SetupDiGetClassDevs failed with error: %d\n", calls->LastError());
    return found;
  }
  for (uint32_t index = 0;; ++index) {
    WinInterfaceData data;
    if (!calls->EnumDeviceInterfaces(deviceSet.Get(), guid, index, &data)) {
      const uint32_t error = calls->LastError();
      if (error != kWinNoMoreItems) {
        Diagnose("SetupDiEnumDeviceInterfaces failed with error: %d\n", error);
      }
      break;
    }
    std::optional<std::string> path = DevicePath(deviceSet.Get(), data);
    if (!path || Describe(*path, found) == Step::Stop) break;
  }
  return found;
}

std::optional<std::string> WindowsHidBackend::DevicePath(WinHandle deviceSet,
                                                         const WinInterfaceData& data) {
  uint32_t required = 0;
  if (!calls->GetDeviceInterfaceDetail(deviceSet, data, nullptr, 0, &required)) {
    const uint32_t error = calls->LastError();
    if (error != kWinInsufficientBuffer) {
      Diagnose("SetupDiGetDeviceInterfaceDetail failed with error: %d\n", error);
      return std::nullopt;
    }
  }
  std::unique_ptr<uint8_t[]> detail;
  if (required <= kMaxDetailSize) detail.reset(new (std::nothrow) uint8_t[required + 1]());
  if (!detail) {
    std::fprintf(stderr, "Unable to allocate memory to get the interface detail data.\n");
    return std::nullopt;
  }
  if (!calls->GetDeviceInterfaceDetail(deviceSet, data, detail.get(), required, nullptr)) {
    Diagnose("Error in SetupDiGetDeviceInterfaceDetail failed with error: %d\n",
             calls->LastError());
    return std::nullopt;
  }
  // The extra zero byte past the block ends a path that the block does not end itself.
  if (required <= kDetailPathOffset) return std::string();
  return std::string(reinterpret_cast<const char*>(detail.get() + kDetailPathOffset));
}

WindowsHidBackend::Step WindowsHidBackend::Describe(const std::string& path,
                                                    std::vector<HidInterfaceInfo>& found) {
  WindowsHandle device(*calls, calls->CreateFileA(path, false));
  if (!device.Valid()) {
    // Another program may hold it exclusively; the others are still worth a look.
    TraceOpenFailure(static_cast<int>(calls->LastError()));
    return Step::Next;
  }
  WinHidAttributes attributes;
  if (!calls->GetAttributes(device.Get(), &attributes)) {
    Diagnose("Error in HidD_GetAttributes failed with error: %d\n", calls->LastError());
    return Step::Stop;
  }
  HidInterfaceInfo info;
  info.path = path;
  info.vendorId = attributes.vendorId;
  info.productId = attributes.productId;
  info.manufacturer = ReadString(device.Get(), &WindowsHidCalls::GetManufacturerString);
  info.product = ReadString(device.Get(), &WindowsHidCalls::GetProductString);
  ReadLengths(device.Get(), info);
  Trace(1, "   %s: vendor %04x product %04x, \"%s\" \"%s\", reports %d / %d\n", path.c_str(),
        info.vendorId, info.productId, info.manufacturer.c_str(), info.product.c_str(),
        info.inputReportLength, info.outputReportLength);
  found.push_back(std::move(info));
  return Step::Next;
}

std::string WindowsHidBackend::ReadString(WinHandle device,
                                          bool (WindowsHidCalls::*read)(WinHandle, uint16_t*,
                                                                        uint32_t)) {
  uint16_t units[kStringUnits + 1] = {};
  if (!(calls.get()->*read)(device, units, kStringUnits * sizeof(uint16_t)))
    return ModuleIdentity::kNotPresent;
  return ModuleIdentity::Narrow(units, kStringUnits);
}

void WindowsHidBackend::ReadLengths(WinHandle device, HidInterfaceInfo& info) {
  WinHandle preparsed = 0;
  if (!calls->GetPreparsedData(device, &preparsed)) return;
  WindowsHandle owned(*calls, preparsed, &WindowsHidCalls::FreePreparsedData);
  WinHidCaps caps;
  if (!calls->GetCaps(owned.Get(), &caps)) return;
  info.inputReportLength = caps.inputReportLength;
  info.outputReportLength = caps.outputReportLength;
}

std::unique_ptr<HidConnection> WindowsHidBackend::Open(const std::string& path, int* error) {
  return WindowsHidConnection::Open(calls, path, error);
}
