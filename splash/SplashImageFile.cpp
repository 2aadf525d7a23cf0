#include "splash/SplashImageFile.h"

#include <algorithm>

#include "protocol/HEXFile.h"
#include "protocol/HexImage.h"
#include "splash/SplashDecoder.h"

bool SplashImageFile::Load(const std::string& fileName) {
  bytes.clear();
  HEXFile file(fileName);
  if (file.Open() != HEXFile::kOpenOk) return false;
  uint64_t size = 0;
  int result;
  while ((result = file.NextRecord()) == HEXFile::kData) size = std::max(size, file.FullAddress() + file.Length());
  if (result != HEXFile::kEnd || size == 0 || size >= kMaxSize) return false;
  bytes.resize(size);
  if (!LoadHexImage(bytes.data(), static_cast<uint32_t>(size), fileName)) {
    bytes.clear();
    return false;
  }
  return true;
}

bool SplashImageFile::HeaderMatches() const {
  return bytes.size() >= 3 && uint32_t{bytes[0]} + (uint32_t{bytes[1]} << 8) + 3 == bytes.size();
}

bool SplashImageFile::Decode(SplashItemList& items, int32_t budget) const {
  return DecodeSplash(bytes.data(), bytes.size(), budget, items);
}
