#pragma once

#include <string>

#include "hid/HidBackend.h"
#include "hid/ReportDescriptor.h"

// HID access through hidapi's hidraw backend (Linux). hidapi reports no report lengths, so
// they come from the interface's report descriptor in sysfs.
class HidapiBackend : public HidBackend {
 public:
  // sysfsRoot: where the hidraw nodes are described (tests point it elsewhere).
  explicit HidapiBackend(std::string sysfsRoot = "/sys/class/hidraw");

  std::vector<HidInterfaceInfo> Enumerate() override;
  std::unique_ptr<HidConnection> Open(const std::string& path, int* error) override;

  // The report lengths of a hidraw device path such as "/dev/hidraw3"; valid is false
  // when its descriptor cannot be read.
  ReportLengths LengthsOf(const std::string& devicePath) const;
  // The USB port location ("1-1.4") of a hidraw device path, from the USB interface its
  // sysfs device lies under; empty when sysfs does not tell.
  std::string PortLocationOf(const std::string& devicePath) const;
  // A string as the module's identity is compared: the low byte of each character up to
  // the first whose low byte is 0, at most 256; "- not present -" for none.
  static std::string Narrow(const wchar_t* text);

 private:
  std::string sysfsRoot;
};
