/*
 * Builds the HID report descriptor of each virtual interface and the size each report has on the
 * wire. Inputs and Outputs list the report ids per mode and interface index, and Report appends
 * one report's declaration. WireSize reads the same lists, so its sizes match the descriptor. The
 * flasher ignores the index, and index 1 of the normal mode has no report ids.
 */
#include "emulator/ModuleDescriptors.h"

#include <initializer_list>

namespace {
struct Declared {
  uint8_t id;
  uint8_t bytes;  // after the id
};

constexpr uint8_t kFullNormal = 63;
constexpr uint8_t kFullFlasher = 36;
// Short input reports: error (request id, code), keys (two key numbers), infrared
// (count and up to eight code bytes).
constexpr Declared kError{0x10, 2};
constexpr Declared kKeys{0x11, 2};
constexpr Declared kInfrared{0x21, 9};

std::vector<Declared> Inputs(bool flasher, int index, bool shortReports) {
  auto size = [&](Declared d) {
    // Without shortReports, even the error, keys and infrared reports take the full size of the
    // mode.
    if (!shortReports) d.bytes = flasher ? kFullFlasher : kFullNormal;
    return d;
  };
  std::vector<Declared> list;
  if (flasher) {
    list.push_back(size(kError));
    for (uint8_t id : {0xF1, 0xF2, 0xF3, 0xF4, 0xFF}) list.push_back({id, kFullFlasher});
  } else if (index == 0) {
    list.push_back(size(kError));
    for (uint8_t id : {0x31, 0x32, 0x41, 0xB1, 0xB2, 0xB3, 0xB4, 0xEF, 0xF1, 0xF6}) list.push_back({id, kFullNormal});
  } else if (index == 2) {
    list.push_back(size(kKeys));
    list.push_back(size(kInfrared));
    list.push_back({0x41, kFullNormal});
  }
  // Any other index of the normal mode gets an empty list here.
  return list;
}

std::vector<uint8_t> Outputs(bool flasher, int index) {
  if (flasher) return {0xF1, 0xF2, 0xF3, 0xF4, 0xFF};
  if (index == 0) return {0x81, 0x91, 0x92, 0x94, 0x95, 0xA1, 0xA2, 0xA3, 0xA4, 0xB2, 0xB3, 0xB4, 0xC1, 0xEF, 0xF1, 0xF6};
  return {};
}

void Report(std::vector<uint8_t>& d, uint8_t mainItem, uint8_t id, uint8_t bytes) {
  d.insert(d.end(), {0x85, id, 0x09, 0x01, 0x75, 0x08, 0x95, bytes, mainItem, 0x02});
}
}  // namespace

std::vector<uint8_t> ModuleDescriptors::Descriptor(bool flasher, int index, const ModuleProfile& profile) {
  // Vendor page, one application collection, bytes 0..255.
  std::vector<uint8_t> d{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00};
  if (!flasher && index == 1) {
    // Unnumbered: two bytes in, one out (3 / 2 as the capabilities count them).
    d.insert(d.end(), {0x09, 0x01, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0x09, 0x01, 0x75, 0x08, 0x95, 0x01, 0x91, 0x02});
  } else {
    for (const Declared& in : Inputs(flasher, index, profile.shortReports)) Report(d, 0x81, in.id, in.bytes);
    for (uint8_t id : Outputs(flasher, index)) Report(d, 0x91, id, flasher ? kFullFlasher : kFullNormal);
  }
  d.push_back(0xC0);
  return d;
}

size_t ModuleDescriptors::WireSize(bool flasher, int index, uint8_t id, const ModuleProfile& profile) {
  size_t full = (flasher ? kFullFlasher : kFullNormal) + 1u;
  // Every report of the unnumbered interface is three bytes, whatever id is asked for.
  if (!flasher && index == 1) return 3;
  for (const Declared& in : Inputs(flasher, index, profile.shortReports)) {
    // The size is one more than the declared bytes, for the id byte. With shortReports, infrared
    // 0x21 is 10 bytes; without it, 64.
    if (in.id == id) return in.bytes + 1u;
  }
  // Ids not declared as inputs, outputs included, take the full size: 64 in normal mode, 37 in the
  // flasher.
  return full;
}
