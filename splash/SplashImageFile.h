#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "splash/SplashItemList.h"

// A splash image kept in an Intel HEX file from address 0, as "splash_write.hex" and the
// files of a splash download hold it.
class SplashImageFile {
 public:
  // Larger images are not splash images (the splash editor's import takes no more either).
  static constexpr uint64_t kMaxSize = 500000;

  // Reads the image: every byte up to the end of the highest data record, 0xFF where the
  // file has none. False when the file cannot be read, is not a HEX file, holds no data
  // or too much.
  bool Load(const std::string& fileName);
  // Why Load failed, for the user ("line 4: empty line", ...).
  const std::string& Problem() const { return problem; }

  const std::vector<uint8_t>& Bytes() const { return bytes; }
  uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
  // The header's content length L matches the image: L + 3 bytes in all.
  bool HeaderMatches() const;
  // Why the loaded file cannot be a splash image, for the line below "Hex file seems to be
  // invalid!": "fw.hex holds data at 0x2000–0x5FFF, not a splash image". Empty when it
  // may be one: its data starts at 0 and its header gives its length.
  std::string NotAnImage(const std::string& fileName) const;
  // Decodes the image into items within the given budget; false on a decoding error.
  bool Decode(SplashItemList& items, int32_t budget) const;

  // Whether the HEX file looks like a splash image: data from address 0, its first two
  // bytes giving the length of what follows, and that decoding as splash records. For a
  // file offered to another memory (the EEPROM), where it is worth a question.
  static bool LooksLikeSplash(const std::string& fileName);
  // Says why such a file was taken for a splash image, for the question that follows.
  static std::string LooksLikeSplashText(const std::string& fileName);

 private:
  std::vector<uint8_t> bytes;
  uint64_t lowest = 0;  // the first address that holds data
  std::string problem;
};
