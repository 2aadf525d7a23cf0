#pragma once

#include <array>
#include <cstdint>
#include <string>

// The Windows HID class, setup and file services the Windows backend uses, one method per
// call, with portable types so that the backend's logic builds and is tested anywhere.
// Win32HidCalls makes the real calls; tests script them.
//
// Handles are opaque integers: a file, event or device-set handle, an overlapped record, or
// the preparsed data of a device. 0 and kInvalidWinHandle both mean "none".
using WinHandle = intptr_t;
constexpr WinHandle kInvalidWinHandle = -1;

// The Windows error numbers the backend tells apart.
enum WinError : uint32_t {
  kWinFileNotFound = 2,
  kWinPathNotFound = 3,
  kWinAccessDenied = 5,
  kWinNotEnoughMemory = 8,
  kWinOutOfMemory = 14,
  kWinSharingViolation = 32,
  kWinInsufficientBuffer = 122,
  kWinInvalidName = 123,
  kWinNoMoreItems = 259,
  kWinOperationAborted = 995,
  kWinIoIncomplete = 996,
  kWinIoPending = 997,
  kWinDeviceNotConnected = 1167,
};

// Results of WaitForSingleObject.
constexpr uint32_t kWinWaitSignalled = 0;
constexpr uint32_t kWinWaitTimeout = 258;
constexpr uint32_t kWinWaitFailed = 0xFFFFFFFF;
constexpr uint32_t kWinInfinite = 0xFFFFFFFF;

// SetupDiGetClassDevs: present devices only, by device interface class.
constexpr uint32_t kWinPresentInterfaces = 0x12;

// The configuration manager's results (CONFIGRET) the backend tells apart.
enum WinConfigResult : uint32_t {
  kWinCrSuccess = 0x00,
  kWinCrNoSuchDevnode = 0x0D,
  kWinCrBufferSmall = 0x1A,
  kWinCrNoSuchValue = 0x25,
};

// Device node properties (CM_DRP_*) the backend reads: both are texts.
enum WinNodeProperty : uint32_t {
  kWinLocationInformation = 0x0E,  // "Port_#0003.Hub_#0001"
  kWinLocationPaths = 0x24,        // "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)", a list
};

// The longest device instance id and its terminator (MAX_DEVICE_ID_LEN + 1).
constexpr uint32_t kWinDeviceIdSize = 201;

struct WinGuid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  std::array<uint8_t, 8> data4{};
};
static_assert(sizeof(WinGuid) == 16);

// The device-interface record SetupDiEnumDeviceInterfaces fills and
// SetupDiGetDeviceInterfaceDetail reads back; only the real calls look inside.
struct WinInterfaceData {
  alignas(8) std::array<uint8_t, 32> bytes{};
};

struct WinHidAttributes {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t version = 0;
};

// What HidP_GetCaps reports that the backend uses. The lengths count the report id byte.
struct WinHidCaps {
  uint16_t usage = 0;
  uint16_t usagePage = 0;
  uint16_t inputReportLength = 0;
  uint16_t outputReportLength = 0;
  uint16_t featureReportLength = 0;
};

class WindowsHidCalls {
 public:
  virtual ~WindowsHidCalls() = default;

  // GetLastError: the error of the last failed call on this thread.
  virtual uint32_t LastError() = 0;

  // --- HID class and setup services ---
  virtual WinGuid HidGuid() = 0;
  // SetupDiGetClassDevsA(guid, no enumerator, no window, flags); kInvalidWinHandle on failure.
  virtual WinHandle GetClassDevs(const WinGuid& guid, uint32_t flags) = 0;
  virtual bool EnumDeviceInterfaces(WinHandle deviceSet, const WinGuid& guid, uint32_t index,
                                    WinInterfaceData* data) = 0;
  // SetupDiGetDeviceInterfaceDetailA. With no buffer, asks for the size it needs (and fails
  // with kWinInsufficientBuffer); with a buffer, fills it: a 4-byte size field followed by
  // the zero-terminated device path, and *deviceNode, when given, with the device node
  // (DEVINST) of the device the interface belongs to.
  virtual bool GetDeviceInterfaceDetail(WinHandle deviceSet, const WinInterfaceData& data,
                                        uint8_t* buffer, uint32_t size, uint32_t* requiredSize,
                                        uint32_t* deviceNode) = 0;
  virtual bool DestroyDeviceInfoList(WinHandle deviceSet) = 0;
  virtual bool GetAttributes(WinHandle device, WinHidAttributes* attributes) = 0;
  // HidD_GetManufacturerString and HidD_GetProductString: UTF-16 units into buffer.
  virtual bool GetManufacturerString(WinHandle device, uint16_t* buffer, uint32_t bytes) = 0;
  virtual bool GetProductString(WinHandle device, uint16_t* buffer, uint32_t bytes) = 0;
  virtual bool GetPreparsedData(WinHandle device, WinHandle* preparsed) = 0;
  // HidP_GetCaps: true when it reports success.
  virtual bool GetCaps(WinHandle preparsed, WinHidCaps* caps) = 0;
  virtual bool FreePreparsedData(WinHandle preparsed) = 0;

  // --- configuration manager: the device tree; each returns its WinConfigResult ---
  // CM_Get_Parent.
  virtual uint32_t GetParent(uint32_t node, uint32_t* parent) = 0;
  // CM_Get_Device_IDA: the node's instance id ("USB\VID_04D8&PID_C001\5&1A2B&0&3"),
  // zero-terminated, into size bytes.
  virtual uint32_t GetDeviceId(uint32_t node, char* buffer, uint32_t size) = 0;
  // CM_Get_DevNode_Registry_PropertyA for a text property (a list ends in two zero bytes).
  // *size: the buffer's bytes on the way in, the property's on the way out, also when it
  // fails with kWinCrBufferSmall.
  virtual uint32_t GetNodeProperty(uint32_t node, WinNodeProperty property, uint8_t* buffer,
                                   uint32_t* size) = 0;

  // --- file, event and overlapped I/O services ---
  // CreateFileA for reading and writing, sharing both, existing device only; overlapped
  // adds the flag for asynchronous I/O. kInvalidWinHandle on failure.
  virtual WinHandle CreateFileA(const std::string& path, bool overlapped) = 0;
  virtual bool CloseHandle(WinHandle handle) = 0;
  // CreateEventA with no name; 0 on failure.
  virtual WinHandle CreateEventA(bool manualReset, bool initiallySignalled) = 0;
  virtual bool SetEvent(WinHandle event) = 0;
  virtual bool ResetEvent(WinHandle event) = 0;
  // WaitForSingleObject: kWinWaitSignalled, kWinWaitTimeout or kWinWaitFailed.
  virtual uint32_t WaitForSingleObject(WinHandle object, uint32_t timeoutMs) = 0;
  // An overlapped record at offset 0 whose completion signals event; it stays where it is
  // until freed, as a pending read requires. 0 on failure.
  virtual WinHandle NewOverlapped(WinHandle event) = 0;
  virtual bool FreeOverlapped(WinHandle overlapped) = 0;
  virtual bool ReadFile(WinHandle file, uint8_t* buffer, uint32_t size, uint32_t* bytesRead,
                        WinHandle overlapped) = 0;
  virtual bool GetOverlappedResult(WinHandle file, WinHandle overlapped, uint32_t* transferred,
                                   bool wait) = 0;
  // CancelIoEx for one overlapped record: unlike CancelIo it reaches a read that another
  // thread started.
  virtual bool CancelIo(WinHandle file, WinHandle overlapped) = 0;
  // A synchronous WriteFile.
  virtual bool WriteFile(WinHandle file, const uint8_t* data, uint32_t size, uint32_t* written) = 0;
};
