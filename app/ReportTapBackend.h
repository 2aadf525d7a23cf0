#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hid/HidBackend.h"

// Lets every output report the tool writes successfully through the wrapped HID access be
// seen as well (the LCD pages draw what the tool has sent to the display). Reading,
// searching and opening are the wrapped backend's.
class ReportTapBackend : public HidBackend {
 public:
  using Tap = std::function<void(const std::vector<uint8_t>& report)>;

  explicit ReportTapBackend(HidBackend& inner);
  ~ReportTapBackend() override;

  // Called on the writing thread; set it before any connection is opened.
  void SetTap(Tap tap);

  std::vector<HidInterfaceInfo> Enumerate() override;
  std::unique_ptr<HidConnection> Open(const std::string& path, int* error) override;

 private:
  HidBackend& inner;
  std::shared_ptr<Tap> tap;
};
