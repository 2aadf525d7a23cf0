#include "protocol/HexCompare.h"

std::string CompareImages(const uint8_t*, const uint8_t*, uint32_t) { return {}; }
std::string DumpText(const std::string&, const uint8_t*, uint32_t) { return {}; }
bool WriteDumpFile(const std::string&, const std::string&, const uint8_t*, uint32_t) { return false; }
std::unique_ptr<uint8_t[]> AllocateImage(uint32_t) { return nullptr; }
