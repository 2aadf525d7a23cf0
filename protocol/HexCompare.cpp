#include "protocol/HexCompare.h"

#include <unistd.h>

#include <cstdio>
#include <new>

#include "protocol/HexImage.h"

std::string CompareImages(const uint8_t* image1, const uint8_t* image2, uint32_t end) {
  std::string result;
  int listed = 0;
  char line[48];
  for (uint32_t a = 0; a < end; ++a) {
    if (image1[a] == image2[a]) continue;
    if (listed == kMaxListedDifferences) {
      result += "More than 15 differences found\r\nComparing stopped!\n";
      break;
    }
    std::snprintf(line, sizeof line, "[%08X] %02X != %02X\r\n", a, image1[a], image2[a]);
    result += line;
    ++listed;
  }
  if (result.empty()) result = "The two files are identical!";
  return result;
}

std::string DumpText(const std::string& hexName, const uint8_t* image, uint32_t length) {
  static const char kDigits[] = "0123456789ABCDEF";
  constexpr uint32_t kPerLine = 32;
  std::string text = hexName + "\r\n";
  text.reserve(text.size() + (length / kPerLine + 1) * (12 + 2 * kPerLine));
  char address[16];
  for (uint32_t line = 0; line < length; line += kPerLine) {
    std::snprintf(address, sizeof address, "%08X: ", line);
    text += "\r\n";
    text += address;
    const uint32_t count = length - line < kPerLine ? length - line : kPerLine;
    for (uint32_t i = 0; i < count; ++i) {
      text += kDigits[image[line + i] >> 4];
      text += kDigits[image[line + i] & 0x0F];
    }
  }
  return text;
}

bool WriteDumpFile(const std::string& path, const std::string& hexName, const uint8_t* image,
                   uint32_t length) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const std::string text = DumpText(hexName, image, length);
  const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && ok;
}

uint64_t PhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

std::unique_ptr<uint8_t[]> AllocateImage(uint32_t size) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
}

std::string NoMemoryText(uint32_t size) {
  return "Not enough memory to compare " + std::to_string(size) + " bytes!";
}

HexCompareResult CompareHexFiles(const std::string& file1, const std::string& file2, uint32_t end,
                                 bool writeDumps, const std::string& dumpFolder, uint64_t memoryBudget) {
  const uint64_t budget = memoryBudget != 0 ? memoryBudget : PhysicalMemory();
  if (budget != 0 && uint64_t{end} * 2 > budget) return {HexCompareResult::NoMemory, NoMemoryText(end)};
  std::unique_ptr<uint8_t[]> image1 = AllocateImage(end);
  std::unique_ptr<uint8_t[]> image2 = image1 ? AllocateImage(end) : nullptr;
  if (!image1 || !image2) return {HexCompareResult::NoMemory, NoMemoryText(end)};
  // The notice names the file; the line below it says where and why.
  std::string problem;
  if (!LoadHexImage(image1.get(), end, file1, &problem)) {
    return {HexCompareResult::CannotLoadFile1, "Cannot load file 1\n" + problem};
  }
  if (!LoadHexImage(image2.get(), end, file2, &problem)) {
    return {HexCompareResult::CannotLoadFile2, "Cannot load file 2\n" + problem};
  }
  if (writeDumps) {
    // A dump that cannot be created is skipped: the compare itself still stands.
    const std::string prefix = dumpFolder.empty() ? "" : dumpFolder + "/";
    WriteDumpFile(prefix + "f1.txt", file1, image1.get(), end);
    WriteDumpFile(prefix + "f2.txt", file2, image2.get(), end);
  }
  return {HexCompareResult::Compared, CompareImages(image1.get(), image2.get(), end)};
}
