#pragma once

#include <cstdint>
#include <vector>

// Report lengths of a HID report descriptor, counted as the host's HID capabilities count
// them: the largest report of a direction in bytes plus one byte for the report id (also
// where the device numbers no reports); 0 when the descriptor has no report of that
// direction.
struct ReportLengths {
  int input = 0;
  int output = 0;
  int feature = 0;
  bool numbered = false;  // the descriptor declares report ids
  bool valid = true;      // false when the descriptor is cut short or malformed
};

class ReportDescriptor {
 public:
  static ReportLengths Lengths(const std::vector<uint8_t>& descriptor);
};
