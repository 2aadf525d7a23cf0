#include "hid/WindowsHidBackend.h"

#include <algorithm>
#include <cctype>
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

// A HID collection's node hangs below its USB device's, with the USB interface's node
// between them when the device has several interfaces.
constexpr int kMaxStepsUp = 4;
// A location property is read into this many bytes first, and at most this many in all.
constexpr uint32_t kFirstPropertySize = 256;
constexpr uint32_t kMaxPropertySize = 64 * 1024;

void Diagnose(const char* format, uint32_t error) {
  std::fprintf(stderr, format, static_cast<int>(error));
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// What a location path's segment may hold between its brackets: "0", "1C04", "_SB_".
bool IsWordCharacter(char c) { return IsDigit(c) || IsLetter(c) || c == '_'; }

bool AllOf(const std::string& text, bool (*isWanted)(char)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isWanted);
}

// "USB\VID_04D8&PID_C001\..." is a USB device; "USB\VID_04D8&PID_C001&MI_00\..." one of
// its interfaces, "HID\..." a HID collection.
bool IsUsbDevice(const std::string& instanceId) {
  const std::string id = Lower(instanceId);
  if (id.rfind("usb\\", 0) != 0) return false;
  return id.substr(0, id.find('\\', 4)).find("&mi_") == std::string::npos;
}

// One location path as a port that can be typed after --path: the controller (its path's
// segments up to the root hub) and the ports from there, as Linux has "1-1.4".
// "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)#USB(3)" is "pci0.1400-2.3": port 3 of the hub in
// port 2 of the controller at PCI(1400). Empty for a path of another form.
std::string PortOfLocationPath(const std::string& path) {
  std::string controller;
  std::string ports;
  bool belowRoot = false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('#', start);
    if (end == std::string::npos) end = path.size();
    const std::string segment = path.substr(start, end - start);
    start = end + 1;
    const size_t open = segment.find('(');
    if (open == std::string::npos || segment.back() != ')') return "";
    const std::string name = segment.substr(0, open);
    const std::string argument = Lower(segment.substr(open + 1, segment.size() - open - 2));
    if (!AllOf(name, IsLetter) || !AllOf(argument, IsWordCharacter)) return "";
    if (belowRoot) {
      // A path may go on to the device's interface; the port is the device's.
      if (name == "USBMI") break;
      if (name != "USB" || !AllOf(argument, IsDigit)) return "";
      ports += (ports.empty() ? "" : ".") + argument;
    } else if (name == "USBROOT") {
      if (controller.empty()) return "";
      // A controller's root hub is USBROOT(0); any other is named, so that two controllers'
      // ports are never taken for one.
      if (argument != "0") controller += ".r" + argument;
      belowRoot = true;
    } else if (controller.empty()) {
      std::string kind = Lower(name);
      if (kind.size() > 4 && kind.ends_with("root")) kind.resize(kind.size() - 4);
      controller = kind + argument;
    } else {
      controller += "." + argument;
    }
  }
  return ports.empty() ? "" : controller + "-" + ports;
}

// The first of a list of location paths that reaches a USB port, in that form.
std::string PortOfLocationPaths(const std::string& list) {
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find('\0', start);
    if (end == std::string::npos) end = list.size();
    const std::string port = PortOfLocationPath(list.substr(start, end - start));
    if (!port.empty()) return port;
    start = end + 1;
  }
  return "";
}

std::string WithoutLeadingZeros(const std::string& digits) {
  const size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

// "Port_#0003.Hub_#0001" is "hub1-3": port 3 of hub 1, as the USB hubs number themselves.
std::string PortOfLocationInformation(const std::string& text) {
  const std::string value = text.substr(0, text.find('\0'));
  const std::string portPrefix = "Port_#";
  const std::string hubPrefix = ".Hub_#";
  const size_t hub = value.find(hubPrefix);
  if (value.rfind(portPrefix, 0) != 0 || hub == std::string::npos) return "";
  const std::string port = value.substr(portPrefix.size(), hub - portPrefix.size());
  const std::string hubNumber = value.substr(hub + hubPrefix.size());
  if (!AllOf(port, IsDigit) || !AllOf(hubNumber, IsDigit)) return "";
  return "hub" + WithoutLeadingZeros(hubNumber) + "-" + WithoutLeadingZeros(port);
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
    uint32_t node = 0;
    std::optional<std::string> path = DevicePath(deviceSet.Get(), data, &node);
    if (!path || Describe(*path, node, found) == Step::Stop) break;
  }
  return found;
}

std::optional<std::string> WindowsHidBackend::DevicePath(WinHandle deviceSet,
                                                         const WinInterfaceData& data,
                                                         uint32_t* node) {
  uint32_t required = 0;
  if (!calls->GetDeviceInterfaceDetail(deviceSet, data, nullptr, 0, &required, nullptr)) {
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
  if (!calls->GetDeviceInterfaceDetail(deviceSet, data, detail.get(), required, nullptr, node)) {
    Diagnose("Error in SetupDiGetDeviceInterfaceDetail failed with error: %d\n",
             calls->LastError());
    return std::nullopt;
  }
  // The extra zero byte past the block ends a path that the block does not end itself.
  if (required <= kDetailPathOffset) return std::string();
  return std::string(reinterpret_cast<const char*>(detail.get() + kDetailPathOffset));
}

WindowsHidBackend::Step WindowsHidBackend::Describe(const std::string& path, uint32_t node,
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
  info.portLocation = PortLocationOf(node);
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

std::string WindowsHidBackend::PortLocationOf(uint32_t node) {
  // The USB device's, not the HID collection's: the module's two modes are different
  // devices in the same port, and every interface of one device shares it.
  const std::optional<uint32_t> usb = UsbDeviceAbove(node);
  if (!usb) return "";
  if (std::optional<std::string> paths = NodeText(*usb, kWinLocationPaths)) {
    std::string port = PortOfLocationPaths(*paths);
    if (!port.empty()) return port;
  }
  std::optional<std::string> information = NodeText(*usb, kWinLocationInformation);
  return information ? PortOfLocationInformation(*information) : "";
}

std::optional<uint32_t> WindowsHidBackend::UsbDeviceAbove(uint32_t node) {
  for (int step = 0; step <= kMaxStepsUp; ++step) {
    char id[kWinDeviceIdSize] = {};
    const uint32_t result = calls->GetDeviceId(node, id, sizeof id - 1);
    if (result != kWinCrSuccess) {
      Trace(2, "   device node %u: no instance id (%u)\n", node, result);
      return std::nullopt;
    }
    if (IsUsbDevice(id)) return node;
    uint32_t parent = 0;
    if (calls->GetParent(node, &parent) != kWinCrSuccess) break;
    node = parent;
  }
  return std::nullopt;
}

std::optional<std::string> WindowsHidBackend::NodeText(uint32_t node, WinNodeProperty property) {
  std::vector<uint8_t> buffer(kFirstPropertySize);
  uint32_t size = kFirstPropertySize;
  uint32_t result = calls->GetNodeProperty(node, property, buffer.data(), &size);
  if (result == kWinCrBufferSmall && size > kFirstPropertySize && size <= kMaxPropertySize) {
    buffer.assign(size, 0);
    result = calls->GetNodeProperty(node, property, buffer.data(), &size);
  }
  if (result != kWinCrSuccess) {
    if (result != kWinCrNoSuchValue) {
      Trace(2, "   device node %u: property %u not readable (%u)\n", node, property, result);
    }
    return std::nullopt;
  }
  return std::string(buffer.begin(), buffer.begin() + std::min<size_t>(size, buffer.size()));
}

std::unique_ptr<HidConnection> WindowsHidBackend::Open(const std::string& path, int* error) {
  return WindowsHidConnection::Open(calls, path, error);
}
