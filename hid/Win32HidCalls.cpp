/*
 * Implements the portable WindowsHidCalls interface by passing each method to the matching Windows
 * setup, HID, configuration manager or file call. At the boundary it converts the portable
 * WinHandle, WinGuid and WinInterfaceData types to and from the native HANDLE, GUID and
 * SP_DEVICE_INTERFACE_DATA. Handles cross the boundary by reinterpret_cast and interface records
 * by copying their bytes, so the static asserts at the top tie the portable sizes, alignments and
 * constants to the native ones at compile time. Most out-parameters are filled from native locals
 * after each call. Overlapped records are allocated here and must be released through
 * FreeOverlapped.
 */
#include "hid/Win32HidCalls.h"

// The other two build on the types windows.h declares.
#include <windows.h>

#include <cfgmgr32.h>
#include <setupapi.h>

// The HID header declares its functions for C only.
extern "C" {
#include <hidsdi.h>
}

#include <cstring>
#include <new>

namespace {
// WinInterfaceData is an opaque byte array that EnumDeviceInterfaces and ToInterfaceData copy to
// and from, so the native record must fit in it and be alignable there, or either copy would
// overrun.
static_assert(sizeof(SP_DEVICE_INTERFACE_DATA) <= sizeof(WinInterfaceData::bytes));
static_assert(alignof(SP_DEVICE_INTERFACE_DATA) <= alignof(WinInterfaceData));
// The casts below require a HANDLE to pass through WinHandle unchanged, and the configuration
// manager methods pass DEVINST as uint32_t.
static_assert(sizeof(WinHandle) == sizeof(HANDLE));
static_assert(sizeof(DEVINST) == sizeof(uint32_t));
// The backend compares results against its own constants, so they must equal the native CONFIGRET
// values; any mismatch stops the build instead of misreading a result.
static_assert(kWinCrSuccess == CR_SUCCESS && kWinCrNoSuchDevnode == CR_NO_SUCH_DEVNODE &&
              kWinCrBufferSmall == CR_BUFFER_SMALL && kWinCrNoSuchValue == CR_NO_SUCH_VALUE);
// Property ids are passed straight to CM_Get_DevNode_Registry_PropertyA, so each must be the
// native CM_DRP value.
static_assert(kWinLocationInformation == CM_DRP_LOCATION_INFORMATION &&
              kWinLocationPaths == CM_DRP_LOCATION_PATHS);
static_assert(kWinDeviceIdSize == MAX_DEVICE_ID_LEN + 1);

// Each cast only reinterprets the same bits, so a handle converted one way and back is unchanged.
HANDLE H(WinHandle handle) { return reinterpret_cast<HANDLE>(handle); }
WinHandle W(HANDLE handle) { return reinterpret_cast<WinHandle>(handle); }
OVERLAPPED* O(WinHandle overlapped) { return reinterpret_cast<OVERLAPPED*>(overlapped); }
PHIDP_PREPARSED_DATA P(WinHandle preparsed) {
  return reinterpret_cast<PHIDP_PREPARSED_DATA>(preparsed);
}

// Copied field by field because WinGuid's std::array member differs in type from GUID's byte
// array, though both hold the same 16 bytes.
GUID ToGuid(const WinGuid& guid) {
  GUID g;
  g.Data1 = guid.data1;
  g.Data2 = guid.data2;
  g.Data3 = guid.data3;
  std::memcpy(g.Data4, guid.data4.data(), sizeof g.Data4);
  return g;
}

// Recovers the native record from the bytes EnumDeviceInterfaces stored, including the cbSize and
// reserved fields the system filled in.
SP_DEVICE_INTERFACE_DATA ToInterfaceData(const WinInterfaceData& data) {
  SP_DEVICE_INTERFACE_DATA d;
  std::memcpy(&d, data.bytes.data(), sizeof d);
  return d;
}
}  // namespace

uint32_t Win32HidCalls::LastError() { return ::GetLastError(); }

// HidD_GetHidGuid returns no status, so the conversion always runs.
WinGuid Win32HidCalls::HidGuid() {
  GUID g;
  ::HidD_GetHidGuid(&g);
  WinGuid guid;
  guid.data1 = g.Data1;
  guid.data2 = g.Data2;
  guid.data3 = g.Data3;
  std::memcpy(guid.data4.data(), g.Data4, sizeof g.Data4);
  return guid;
}

WinHandle Win32HidCalls::GetClassDevs(const WinGuid& guid, uint32_t flags) {
  GUID g = ToGuid(guid);
  // With no enumerator and no window, the set holds the class's interfaces that match flags;
  // INVALID_HANDLE_VALUE becomes kInvalidWinHandle because callers test against the portable
  // constant.
  HDEVINFO set = ::SetupDiGetClassDevsA(&g, nullptr, nullptr, flags);
  return set == INVALID_HANDLE_VALUE ? kInvalidWinHandle : W(set);
}

bool Win32HidCalls::EnumDeviceInterfaces(WinHandle deviceSet, const WinGuid& guid, uint32_t index,
                                         WinInterfaceData* data) {
  GUID g = ToGuid(guid);
  SP_DEVICE_INTERFACE_DATA d{};
  // The record's size as this build lays it out (28 bytes in 32-bit programs, 32 in 64-bit).
  d.cbSize = sizeof d;
  // On failure data is left untouched, and the last error separates the end of the list
  // (ERROR_NO_MORE_ITEMS) from other errors.
  if (!::SetupDiEnumDeviceInterfaces(H(deviceSet), nullptr, &g, index, &d)) return false;
  std::memcpy(data->bytes.data(), &d, sizeof d);
  return true;
}

bool Win32HidCalls::GetDeviceInterfaceDetail(WinHandle deviceSet, const WinInterfaceData& data,
                                             uint8_t* buffer, uint32_t size, uint32_t* requiredSize,
                                             uint32_t* deviceNode) {
  SP_DEVICE_INTERFACE_DATA d = ToInterfaceData(data);
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer);
  if (detail) {
    // Writing cbSize into a smaller buffer would overrun it, so this fails with the error the size
    // query also reports, and callers handle both the same way.
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
      ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return false;
    }
    // The fixed part's size as this build lays it out (5 bytes in 32-bit programs, 8 in
    // 64-bit), not the block's.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
  }
  // The device record is only passed when a node is wanted, and its cbSize must be set for the
  // call to accept it.
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  DWORD required = 0;
  // With no buffer, a size of 0 is passed, so the call only reports the size it needs.
  const BOOL ok = ::SetupDiGetDeviceInterfaceDetailA(H(deviceSet), &d, detail, detail ? size : 0,
                                                     &required, deviceNode ? &device : nullptr);
  // required is copied out on failure too, because the size query fails by design and its size is
  // what the caller wants.
  if (requiredSize) *requiredSize = required;
  // A failed call leaves *deviceNode as the caller set it.
  if (ok && deviceNode) *deviceNode = device.DevInst;
  return ok;
}

bool Win32HidCalls::DestroyDeviceInfoList(WinHandle deviceSet) {
  return ::SetupDiDestroyDeviceInfoList(H(deviceSet));
}

bool Win32HidCalls::GetAttributes(WinHandle device, WinHidAttributes* attributes) {
  HIDD_ATTRIBUTES a{};
  // Size must be set before the call; on failure *attributes stays as it was.
  a.Size = sizeof a;
  if (!::HidD_GetAttributes(H(device), &a)) return false;
  attributes->vendorId = a.VendorID;
  attributes->productId = a.ProductID;
  attributes->version = a.VersionNumber;
  return true;
}

// bytes is the buffer's size in bytes, not in UTF-16 units, and the caller's buffer is filled
// directly.
bool Win32HidCalls::GetManufacturerString(WinHandle device, uint16_t* buffer, uint32_t bytes) {
  return ::HidD_GetManufacturerString(H(device), buffer, bytes);
}

bool Win32HidCalls::GetProductString(WinHandle device, uint16_t* buffer, uint32_t bytes) {
  return ::HidD_GetProductString(H(device), buffer, bytes);
}

bool Win32HidCalls::GetPreparsedData(WinHandle device, WinHandle* preparsed) {
  PHIDP_PREPARSED_DATA data = nullptr;
  // On success the caller owns the preparsed data and releases it through FreePreparsedData.
  if (!::HidD_GetPreparsedData(H(device), &data)) return false;
  *preparsed = reinterpret_cast<WinHandle>(data);
  return true;
}

bool Win32HidCalls::GetCaps(WinHandle preparsed, WinHidCaps* caps) {
  HIDP_CAPS c{};
  // Any status other than HIDP_STATUS_SUCCESS counts as failure; only the five fields of the
  // portable record are copied.
  if (::HidP_GetCaps(P(preparsed), &c) != HIDP_STATUS_SUCCESS) return false;
  caps->usage = c.Usage;
  caps->usagePage = c.UsagePage;
  caps->inputReportLength = c.InputReportByteLength;
  caps->outputReportLength = c.OutputReportByteLength;
  caps->featureReportLength = c.FeatureReportByteLength;
  return true;
}

bool Win32HidCalls::FreePreparsedData(WinHandle preparsed) {
  return ::HidD_FreePreparsedData(P(preparsed));
}

uint32_t Win32HidCalls::GetParent(uint32_t node, uint32_t* parent) {
  DEVINST p = 0;
  // *parent is written whatever the result, so callers check the result before using it.
  const CONFIGRET result = ::CM_Get_Parent(&p, node, 0);
  *parent = p;
  return result;
}

uint32_t Win32HidCalls::GetDeviceId(uint32_t node, char* buffer, uint32_t size) {
  return ::CM_Get_Device_IDA(node, buffer, size, 0);
}

uint32_t Win32HidCalls::GetNodeProperty(uint32_t node, WinNodeProperty property, uint8_t* buffer,
                                        uint32_t* size) {
  ULONG type = 0;
  // length carries the buffer's size in and the property's size out, and it is copied back on
  // every result, so after CR_BUFFER_SMALL the caller learns how much to allocate.
  ULONG length = *size;
  const CONFIGRET result =
      ::CM_Get_DevNode_Registry_PropertyA(node, property, &type, buffer, &length, 0);
  *size = length;
  // Only texts are asked for; anything else is as good as missing.
  if (result == CR_SUCCESS && type != REG_SZ && type != REG_MULTI_SZ) return CR_NO_SUCH_VALUE;
  return result;
}

WinHandle Win32HidCalls::CreateFileA(const std::string& path, bool overlapped) {
  HANDLE file =
      ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, overlapped ? FILE_FLAG_OVERLAPPED : 0, nullptr);
  return file == INVALID_HANDLE_VALUE ? kInvalidWinHandle : W(file);
}

bool Win32HidCalls::CloseHandle(WinHandle handle) { return ::CloseHandle(H(handle)); }

WinHandle Win32HidCalls::CreateEventA(bool manualReset, bool initiallySignalled) {
  return W(::CreateEventA(nullptr, manualReset, initiallySignalled, nullptr));
}

bool Win32HidCalls::SetEvent(WinHandle event) { return ::SetEvent(H(event)); }

bool Win32HidCalls::ResetEvent(WinHandle event) { return ::ResetEvent(H(event)); }

uint32_t Win32HidCalls::WaitForSingleObject(WinHandle object, uint32_t timeoutMs) {
  return ::WaitForSingleObject(H(object), timeoutMs);
}

WinHandle Win32HidCalls::NewOverlapped(WinHandle event) {
  // Value-initialised, so its offset and status fields start at zero; with nothrow, a failed
  // allocation returns 0 instead of throwing.
  auto* overlapped = new (std::nothrow) OVERLAPPED{};
  if (!overlapped) return 0;
  overlapped->hEvent = H(event);
  return reinterpret_cast<WinHandle>(overlapped);
}

bool Win32HidCalls::FreeOverlapped(WinHandle overlapped) {
  // The record may only be deleted once no I/O uses it. The result is always true.
  delete O(overlapped);
  return true;
}

bool Win32HidCalls::ReadFile(WinHandle file, uint8_t* buffer, uint32_t size, uint32_t* bytesRead,
                             WinHandle overlapped) {
  DWORD n = 0;
  // With an overlapped record the call can return FALSE with ERROR_IO_PENDING; the final count
  // then comes from GetOverlappedResult.
  const BOOL ok = ::ReadFile(H(file), buffer, size, &n, O(overlapped));
  *bytesRead = n;
  return ok;
}

bool Win32HidCalls::GetOverlappedResult(WinHandle file, WinHandle overlapped, uint32_t* transferred,
                                        bool wait) {
  DWORD n = 0;
  // With wait true the call blocks until the operation completes; with false it fails with
  // ERROR_IO_INCOMPLETE while the operation is still pending.
  const BOOL ok = ::GetOverlappedResult(H(file), O(overlapped), &n, wait);
  *transferred = n;
  return ok;
}

bool Win32HidCalls::CancelIo(WinHandle file, WinHandle overlapped) {
  return ::CancelIoEx(H(file), O(overlapped));
}

bool Win32HidCalls::WriteFile(WinHandle file, const uint8_t* data, uint32_t size,
                              uint32_t* written) {
  DWORD n = 0;
  // Passing no overlapped record makes this the synchronous write; *written is set even when the
  // call fails.
  const BOOL ok = ::WriteFile(H(file), data, size, &n, nullptr);
  *written = n;
  return ok;
}
