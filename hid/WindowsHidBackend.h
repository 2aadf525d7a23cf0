#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hid/HidBackend.h"
#include "hid/WindowsHidCalls.h"

// HID access through the Windows HID class services. Enumeration walks the interfaces of
// the HID class and reads each one's ids, strings and report lengths; failures of the
// platform calls are written to standard error (standard output belongs to the command
// line's results) and end the walk, except an interface that cannot be opened, which is
// skipped. The port location comes from the USB device above the interface in the
// configuration manager's tree; when it cannot be read it stays empty and the interface is
// listed all the same.
class WindowsHidBackend : public HidBackend {
 public:
  explicit WindowsHidBackend(std::shared_ptr<WindowsHidCalls> calls);

  std::vector<HidInterfaceInfo> Enumerate() override;
  std::unique_ptr<HidConnection> Open(const std::string& path, int* error) override;

  // A detail block larger than this is refused like one that cannot be allocated: a device
  // path is a few hundred bytes.
  static constexpr uint32_t kMaxDetailSize = 64 * 1024;

 private:
  enum class Step { Next, Stop };

  // The interface's device path, and in *node its device node.
  std::optional<std::string> DevicePath(WinHandle deviceSet, const WinInterfaceData& data,
                                        uint32_t* node);
  Step Describe(const std::string& path, uint32_t node, std::vector<HidInterfaceInfo>& found);
  std::string PortLocationOf(uint32_t node);
  std::optional<uint32_t> UsbDeviceAbove(uint32_t node);
  std::optional<std::string> NodeText(uint32_t node, WinNodeProperty property);
  std::string ReadString(WinHandle device,
                         bool (WindowsHidCalls::*read)(WinHandle, uint16_t*, uint32_t));
  void ReadLengths(WinHandle device, HidInterfaceInfo& info);

  std::shared_ptr<WindowsHidCalls> calls;
};
