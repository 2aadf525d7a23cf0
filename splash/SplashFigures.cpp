/*
 * Formats the usage line and the content length shown wherever splash sizes appear.
 */
#include "splash/SplashFigures.h"

#include "protocol/MemoryLayout.h"

std::string SplashFigures::Usage(int64_t imageBytes, int32_t budget) {
  return "Splash uses " + std::to_string(imageBytes) + " from " + std::to_string(budget) + " bytes";
}

std::string SplashFigures::Content(uint32_t imageBytes) {
  const uint32_t frame = MemoryLayout::kSplashFrame;
  // An image no larger than the frame gives 0 instead of wrapping the unsigned subtraction.
  return "SplashSize " + std::to_string(imageBytes > frame ? imageBytes - frame : 0) +
         ": the image less its 2-byte length and end marker";
}
