#include "splash/SplashImageFile.h"

#include <algorithm>

#include "protocol/HEXFile.h"
#include "protocol/HexImage.h"
#include "splash/SplashDecoder.h"

bool SplashImageFile::Load(const std::string& fileName) {
  bytes.clear();
  problem.clear();
  HEXFile file(fileName);
  if (file.Open() != HEXFile::kOpenOk) {
    problem = file.ProblemText();
    return false;
  }
  uint64_t size = 0;
  int result;
  while ((result = file.NextRecord()) == HEXFile::kData) size = std::max(size, file.FullAddress() + file.Length());
  if (result != HEXFile::kEnd) {
    problem = file.ProblemText();
    return false;
  }
  if (size == 0 || size >= kMaxSize) {
    problem = size == 0 ? "the file holds no data" : "the image is larger than a splash image can be";
    return false;
  }
  bytes.resize(size);
  if (!LoadHexImage(bytes.data(), static_cast<uint32_t>(size), fileName, &problem)) {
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
