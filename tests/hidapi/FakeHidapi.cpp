// A stand-in for hidapi's hidraw backend (libhidapi-hidraw), linked into this test program
// in place of the real library. It behaves as that backend does on Linux:
//
// - hid_enumerate lists the hidraw nodes of the sysfs tree with vendor and product id from
//   the uevent, the USB device's strings, one entry per node (one top-level collection).
// - hid_open_path opens the node for reading and writing: a missing node fails with
//   ENOENT, one without permission with EACCES (errno, NULL returned).
// - hid_read_timeout waits for one report up to the timeout (0 on timeout) and reads it
//   whole, as the device sent it, cut to the buffer: with numbered reports the report id
//   comes first. Reports with an id the descriptor does not declare are dropped, as the
//   kernel drops them. Once the device is gone it returns -1 without setting errno (hidapi
//   sees the hang-up in poll()); a report the device sent before it left is read first.
// - hid_write writes the buffer as it is (the first byte is the report id); -1 with errno
//   EINVAL for no data, ENODEV once the device is gone, EIO when the device refuses it.
//
// Behind the node is the virtual module installed with FakeHidraw.

#include <hidapi/hidapi.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "hid/ReportDescriptor.h"
#include "tests/hidapi/FakeHidraw.h"

struct hid_device_ {
  ModuleEmulator* module;
  int port;
  bool numbered;
  std::set<uint8_t> inputIds;  // declared input report ids
};

namespace {
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

wchar_t* Wide(const std::string& text) {
  auto* wide = static_cast<wchar_t*>(std::calloc(text.size() + 1, sizeof(wchar_t)));
  for (size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<unsigned char>(text[i]);
  return wide;
}

// The input report ids a numbered descriptor declares (Report ID items before Input items).
std::set<uint8_t> InputIds(const std::vector<uint8_t>& d) {
  std::set<uint8_t> ids;
  int current = 0;
  for (size_t pos = 0; pos < d.size();) {
    uint8_t prefix = d[pos];
    size_t size = prefix & 3;
    if (size == 3) size = 4;
    if (pos + 1 + size > d.size()) break;
    if (prefix == 0x85 && size == 1) current = d[pos + 1];
    if ((prefix & 0xFC) == 0x80) ids.insert(static_cast<uint8_t>(current));
    pos += 1 + size;
  }
  return ids;
}
}  // namespace

extern "C" {

int hid_init(void) { return 0; }

struct hid_device_info* hid_enumerate(unsigned short vendorId, unsigned short productId) {
  FakeHidraw* machine = FakeHidraw::Installed();
  if (!machine) return nullptr;
  machine->Sync();
  hid_device_info* first = nullptr;
  hid_device_info** tail = &first;
  std::error_code error;
  std::filesystem::path sysfs = machine->SysfsRoot();
  std::set<std::filesystem::path> entries;
  for (const auto& entry : std::filesystem::directory_iterator(sysfs, error)) entries.insert(entry.path());
  for (const std::filesystem::path& node : entries) {
    std::string uevent = ReadText(node / "device/uevent");
    unsigned bus = 0, vid = 0, pid = 0;
    size_t at = uevent.find("HID_ID=");
    if (at == std::string::npos || std::sscanf(uevent.c_str() + at, "HID_ID=%x:%x:%x", &bus, &vid, &pid) != 3) continue;
    if ((vendorId && vendorId != vid) || (productId && productId != pid)) continue;
    auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
    std::string path = (sysfs.parent_path().parent_path().parent_path() / "dev" / node.filename()).string();
    info->path = strdup(path.c_str());
    info->vendor_id = static_cast<unsigned short>(vid);
    info->product_id = static_cast<unsigned short>(pid);
    info->serial_number = Wide("");
    info->manufacturer_string = Wide(ReadText(node / "device/usb/manufacturer"));
    info->product_string = Wide(ReadText(node / "device/usb/product"));
    info->usage_page = 0xFF00;
    info->usage = 1;
    info->interface_number = -1;
    info->bus_type = HID_API_BUS_USB;
    *tail = info;
    tail = &info->next;
  }
  return first;
}

void hid_free_enumeration(struct hid_device_info* devices) {
  while (devices) {
    hid_device_info* next = devices->next;
    std::free(devices->path);
    std::free(devices->serial_number);
    std::free(devices->manufacturer_string);
    std::free(devices->product_string);
    std::free(devices);
    devices = next;
  }
}

hid_device* hid_open_path(const char* path) {
  FakeHidraw* machine = FakeHidraw::Installed();
  if (machine) machine->Sync();
  struct stat status;
  if (!machine || !path || stat(path, &status) != 0) {
    errno = ENOENT;
    return nullptr;
  }
  // Checked by mode bits, so that a test run as root still meets a closed node.
  if ((status.st_mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR)) {
    errno = EACCES;
    return nullptr;
  }
  for (const FakeHidraw::Node& node : machine->Nodes()) {
    if (node.path != path) continue;
    int error = 0;
    int port = machine->Module().OpenPort(node.index, &error);
    if (!port) {
      errno = error ? error : ENODEV;
      return nullptr;
    }
    std::vector<uint8_t> descriptor = machine->Module().ReportDescriptor(node.index);
    return new hid_device_{&machine->Module(), port, ReportDescriptor::Lengths(descriptor).numbered,
                           InputIds(descriptor)};
  }
  errno = ENOENT;
  return nullptr;
}

void hid_close(hid_device* device) {
  if (!device) return;
  device->module->ClosePort(device->port);
  delete device;
}

int hid_write(hid_device* device, const unsigned char* data, size_t length) {
  if (!data || length == 0) {
    errno = EINVAL;
    return -1;
  }
  const int written = static_cast<int>(length);
  // Without numbered reports the report id byte 0 is not sent.
  if (!device->numbered && data[0] == 0) {
    ++data;
    --length;
  }
  switch (device->module->PortWrite(device->port, data, length)) {
    case ModuleEmulator::WriteResult::Ok:
      return written;
    case ModuleEmulator::WriteResult::Gone:
      if (FakeHidraw::Installed()) FakeHidraw::Installed()->Sync();
      errno = ENODEV;
      return -1;
    case ModuleEmulator::WriteResult::Failed:
      break;
  }
  errno = EIO;
  return -1;
}

int hid_read_timeout(hid_device* device, unsigned char* data, size_t length, int milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 1 << 30 : milliseconds);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) return 0;
    std::vector<uint8_t> report;
    switch (device->module->PortRead(device->port, report, left)) {
      case ModuleEmulator::ReadResult::Timeout:
        return 0;
      case ModuleEmulator::ReadResult::Gone:
        if (FakeHidraw::Installed()) FakeHidraw::Installed()->Sync();
        return -1;
      case ModuleEmulator::ReadResult::Report:
        break;
    }
    if (report.empty()) continue;
    if (device->numbered && !device->inputIds.count(report[0])) continue;
    size_t n = std::min(length, report.size());
    std::memcpy(data, report.data(), n);
    if (FakeHidraw::Installed()) FakeHidraw::Installed()->RecordRead(static_cast<int>(n));
    return static_cast<int>(n);
  }
}

}  // extern "C"
