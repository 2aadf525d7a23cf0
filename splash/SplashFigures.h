#pragma once

#include <cstdint>
#include <string>

// The splash figures as every place shows them: an image's bytes against the budget, and
// the content length that the module reports and the exported header calls SplashSize
// (the image less its 2-byte length in front and the end marker behind).
class SplashFigures {
 public:
  // "Splash uses 247 from 960 bytes": the image's bytes and the budget.
  static std::string Usage(int64_t imageBytes, int32_t budget);
  // "SplashSize 244: the image less its 2-byte length and end marker".
  static std::string Content(uint32_t imageBytes);
};
