/*
 * Loads a HEX file as a flat byte image and judges whether it is a splash image. Load scans the
 * records once for the highest end address and the lowest data address, then fills the bytes
 * through LoadHexImage. NotAnImage, HeaderMatches and Decode then work on those bytes.
 */
#include "splash/SplashImageFile.h"

#include <algorithm>
#include <cstdio>

#include "protocol/HEXFile.h"
#include "protocol/HexImage.h"
#include "protocol/MemoryLayout.h"
#include "splash/SplashDecoder.h"
#include "splash/SplashItemVector.h"

bool SplashImageFile::Load(const std::string& fileName) {
  // Both are cleared first, and every failure leaves bytes empty, so after a failed Load
  // NotAnImage returns empty and Size() is 0.
  bytes.clear();
  problem.clear();
  HEXFile file(fileName);
  if (file.Open() != HEXFile::kOpenOk) {
    problem = file.ProblemText();
    return false;
  }
  uint64_t size = 0;
  lowest = UINT64_MAX;
  int result;
  while ((result = file.NextRecord()) == HEXFile::kData) {
    // The image runs to the end of the highest record: a 16-byte record at 0x2000 makes 0x2010
    // bytes.
    size = std::max(size, file.FullAddress() + file.Length());
    if (file.Length() > 0) lowest = std::min(lowest, file.FullAddress());
  }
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

bool SplashImageFile::LooksLikeSplash(const std::string& fileName) {
  SplashImageFile image;
  SplashItemVector items;
  // The budget is the image's own size: only whether it decodes matters here.
  return image.Load(fileName) && image.NotAnImage(fileName).empty() &&
         image.Decode(items, static_cast<int32_t>(image.Size() + 1)) && items.Count() > 0;
}

std::string SplashImageFile::LooksLikeSplashText(const std::string& fileName) {
  return fileName +
         " looks like a splash image: its first two bytes give the length of the splash records "
         "that follow.";
}

bool SplashImageFile::HeaderMatches() const {
  // L is little-endian in bytes 0 and 1; the image must be at least a frame long before they are
  // read.
  return bytes.size() >= MemoryLayout::kSplashFrame &&
         MemoryLayout::SplashImageBytes(uint32_t{bytes[0]} + (uint32_t{bytes[1]} << 8)) ==
             bytes.size();
}

std::string SplashImageFile::NotAnImage(const std::string& fileName) const {
  if (bytes.empty()) return "";
  char text[160];
  // Data that starts above address 0 is rejected first, and the message names the range it covers.
  if (lowest > 0) {
    std::snprintf(text, sizeof text, " holds data at 0x%04llX\u20130x%04llX, not a splash image",
                  static_cast<unsigned long long>(lowest), static_cast<unsigned long long>(bytes.size() - 1));
    return fileName + text;
  }
  if (!HeaderMatches()) {
    // A file shorter than two bytes reports 0 bytes of records.
    const unsigned given = bytes.size() >= 2 ? bytes[0] + (unsigned{bytes[1]} << 8) : 0;
    std::snprintf(text, sizeof text,
                  " is not a splash image: its first two bytes give %u bytes of records, the file holds %zu bytes "
                  "after them",
                  given, bytes.size() >= 3 ? bytes.size() - 3 : 0);
    return fileName + text;
  }
  return "";
}

bool SplashImageFile::Decode(SplashItemList& items, int32_t budget) const {
  return DecodeSplash(bytes.data(), bytes.size(), budget, items);
}
