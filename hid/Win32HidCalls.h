/*
 * Declares the production WindowsHidCalls, each of whose methods calls one Windows service and
 * converts types at the boundary.
 */
#pragma once

#include "hid/WindowsHidCalls.h"

// The real Windows HID class, setup and file services (built on Windows only).
class Win32HidCalls : public WindowsHidCalls {
 public:
  // This reads the calling thread's last error, so it must follow the failed method on the same
  // thread, before any other call can overwrite that error.
  uint32_t LastError() override;

  WinGuid HidGuid() override;
  // The device set it returns is released with DestroyDeviceInfoList, not CloseHandle.
  WinHandle GetClassDevs(const WinGuid& guid, uint32_t flags) override;
  bool EnumDeviceInterfaces(WinHandle deviceSet, const WinGuid& guid, uint32_t index,
                            WinInterfaceData* data) override;
  bool GetDeviceInterfaceDetail(WinHandle deviceSet, const WinInterfaceData& data, uint8_t* buffer,
                                uint32_t size, uint32_t* requiredSize,
                                uint32_t* deviceNode) override;
  bool DestroyDeviceInfoList(WinHandle deviceSet) override;
  bool GetAttributes(WinHandle device, WinHidAttributes* attributes) override;
  bool GetManufacturerString(WinHandle device, uint16_t* buffer, uint32_t bytes) override;
  bool GetProductString(WinHandle device, uint16_t* buffer, uint32_t bytes) override;
  // The data stored in *preparsed is released with FreePreparsedData.
  bool GetPreparsedData(WinHandle device, WinHandle* preparsed) override;
  bool GetCaps(WinHandle preparsed, WinHidCaps* caps) override;
  bool FreePreparsedData(WinHandle preparsed) override;

  uint32_t GetParent(uint32_t node, uint32_t* parent) override;
  uint32_t GetDeviceId(uint32_t node, char* buffer, uint32_t size) override;
  uint32_t GetNodeProperty(uint32_t node, WinNodeProperty property, uint8_t* buffer,
                           uint32_t* size) override;

  // The file handle returned is released with CloseHandle, the default release of WindowsHandle.
  WinHandle CreateFileA(const std::string& path, bool overlapped) override;
  bool CloseHandle(WinHandle handle) override;
  WinHandle CreateEventA(bool manualReset, bool initiallySignalled) override;
  bool SetEvent(WinHandle event) override;
  bool ResetEvent(WinHandle event) override;
  uint32_t WaitForSingleObject(WinHandle object, uint32_t timeoutMs) override;
  // The record returned is released with FreeOverlapped, only after any I/O using it has finished.
  WinHandle NewOverlapped(WinHandle event) override;
  bool FreeOverlapped(WinHandle overlapped) override;
  bool ReadFile(WinHandle file, uint8_t* buffer, uint32_t size, uint32_t* bytesRead,
                WinHandle overlapped) override;
  bool GetOverlappedResult(WinHandle file, WinHandle overlapped, uint32_t* transferred,
                           bool wait) override;
  bool CancelIo(WinHandle file, WinHandle overlapped) override;
  bool WriteFile(WinHandle file, const uint8_t* data, uint32_t size, uint32_t* written) override;
};
