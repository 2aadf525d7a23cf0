/*
 * Implements the backend on hidapi and fills in from sysfs what hidapi does not report. Enumerate
 * lists each interface path once and takes ids and strings from hidapi. It parses the hidraw
 * node's report descriptor for the lengths and walks the node's sysfs device path for the USB
 * port. Open opens the path and tells the connection whether the descriptor declares report ids.
 * Both sysfs lookups use only the last component of the device path, as "hidraw3" from
 * "/dev/hidraw3".
 */
#include "hid/HidapiBackend.h"

#include <hidapi/hidapi.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "hid/HidapiConnection.h"
#include "hid/ModuleIdentity.h"
#include "support/Trace.h"

HidapiBackend::HidapiBackend(std::string sysfsRoot) : sysfsRoot(std::move(sysfsRoot)) { hid_init(); }

std::string HidapiBackend::Narrow(const wchar_t* text) { return ModuleIdentity::Narrow(text); }

ReportLengths HidapiBackend::LengthsOf(const std::string& devicePath) const {
  std::string node = devicePath.substr(devicePath.find_last_of('/') + 1);
  std::ifstream file(sysfsRoot + "/" + node + "/device/report_descriptor", std::ios::binary);
  if (!file) {
    ReportLengths none;
    none.valid = false;
    return none;
  }
  // The whole file is read as bytes; a file that yields nothing gives an empty descriptor, whose
  // lengths are 0 and valid.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return ReportDescriptor::Lengths(bytes);
}

std::string HidapiBackend::PortLocationOf(const std::string& devicePath) const {
  std::string node = devicePath.substr(devicePath.find_last_of('/') + 1);
  std::error_code error;
  std::filesystem::path device = std::filesystem::canonical(sysfsRoot + "/" + node + "/device", error);
  if (error) return "";
  // .../usb1/1-1/1-1.4/1-1.4:1.0/0003:04D8:C001.0005: the USB interface is named
  // "<port>:<configuration>.<interface>", and its port part is the same for all of the
  // module's interfaces.
  for (std::filesystem::path p = device; p.has_relative_path(); p = p.parent_path()) {
    const std::string name = p.filename().string();
    const size_t colon = name.find(':');
    if (colon == std::string::npos || colon == 0 || name.find('-') == std::string::npos) continue;
    // The port part may hold only digits, '-' and '.', and the part after the colon only digits
    // and '.'.
    if (name.find_first_not_of("0123456789-.") < colon) continue;
    if (name.find_first_not_of("0123456789.", colon + 1) != std::string::npos) continue;
    return name.substr(0, colon);
  }
  return "";
}

std::vector<HidInterfaceInfo> HidapiBackend::Enumerate() {
  std::vector<HidInterfaceInfo> result;
  // Vendor and product 0 ask hidapi for every device; the list is freed only after all entries
  // have been copied into result.
  hid_device_info* list = hid_enumerate(0, 0);
  std::set<std::string> seen;
  for (hid_device_info* d = list; d; d = d->next) {
    if (!d->path || !seen.insert(d->path).second) continue;  // one entry per collection: keep the first
    HidInterfaceInfo info;
    info.path = d->path;
    info.vendorId = d->vendor_id;
    info.productId = d->product_id;
    info.manufacturer = Narrow(d->manufacturer_string);
    info.product = Narrow(d->product_string);
    ReportLengths lengths = LengthsOf(info.path);
    if (lengths.valid) {
      info.inputReportLength = lengths.input;
      info.outputReportLength = lengths.output;
    } else {
      Trace(1, "   %s: report descriptor not readable\n", info.path.c_str());
    }
    info.portLocation = PortLocationOf(info.path);
    result.push_back(std::move(info));
  }
  hid_free_enumeration(list);
  return result;
}

std::unique_ptr<HidConnection> HidapiBackend::Open(const std::string& path, int* error) {
  errno = 0;
  hid_device* device = hid_open_path(path.c_str());
  if (!device) {
    // hidapi may have overwritten errno since its open failed: ask the node itself.
    int saved = errno ? errno : EIO;
    // If the node itself cannot be opened for reading and writing, its access error (EACCES, for
    // instance) replaces the saved one, which lets a search recognise missing permission.
    if (access(path.c_str(), R_OK | W_OK) != 0) saved = errno;
    if (error) *error = saved;
    return nullptr;
  }
  // The descriptor is parsed again here only for its numbered flag; when it cannot be read,
  // numbered stays false.
  return std::make_unique<HidapiConnection>(device, path, LengthsOf(path).numbered);
}
