/*
 * Checks a memory against a HEX file by collecting the file's data bytes by address, reading the
 * range they span from the module into a scratch HEX file, and comparing byte for byte. Data at
 * x2000..x20FF, for example, reads first x2000, end x2100 into an image of x2100 bytes indexed by
 * absolute address. A file with no data passes without any read.
 */
#include "provision/ReadBack.h"

#include <cstdio>
#include <map>
#include <vector>

#include "protocol/HEXFile.h"
#include "protocol/HIDVorlix4x20.h"
#include "protocol/HexImage.h"

bool ReadBack::Verify(HIDVorlix4x20& protocol, int32_t memoryType, const std::string& fileName,
                      const std::string& scratchFile, std::string* why) {
  std::map<uint32_t, uint8_t> expected;
  HEXFile hex(fileName);
  if (hex.Open() != HEXFile::kOpenOk) {
    *why = "cannot read " + fileName;
    return false;
  }
  // Reading stops at the first record that is not data; a later byte at an address already seen
  // replaces the earlier one.
  while (hex.NextRecord() == HEXFile::kData) {
    for (uint32_t i = 0; i < hex.Length(); ++i) expected[hex.Address() + i] = hex.Data()[i];
  }
  if (expected.empty()) return true;
  const uint32_t first = expected.begin()->first;
  const uint32_t end = expected.rbegin()->first + 1;
  const bool read = protocol.ReadToHexFile(true, memoryType, scratchFile, first, end);
  std::vector<uint8_t> image(end);
  const bool loaded = read && LoadHexImage(image.data(), end, scratchFile);
  // The scratch file is removed whether or not the read succeeded.
  std::remove(scratchFile.c_str());
  if (!loaded) {
    *why = "reading it back failed";
    return false;
  }
  for (const auto& [address, byte] : expected) {
    if (image[address] == byte) continue;
    char text[96];
    std::snprintf(text, sizeof text, "verify failed at x%04X: reads %02X, written %02X", address, image[address], byte);
    *why = text;
    return false;
  }
  return true;
}
