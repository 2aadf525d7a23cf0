#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A memory image as a HEX file holds it: the bytes its records give, by address, and 0xFF
// at every address it leaves out. Its size follows the file's data, not the span of
// addresses, so an image reaching up to 4 GiB costs what its records hold.
class SparseImage {
 public:
  // Runs of bytes at consecutive addresses, by first address; runs neither overlap nor
  // touch.
  using Runs = std::map<uint64_t, std::vector<uint8_t>>;

  // Loads the data records of a HEX file as LoadHexImage loads them into a buffer of end
  // bytes: later records overwrite earlier ones, and loading ends at the end record or at
  // the first byte at or beyond end. False when the file cannot be opened, is not a HEX
  // file, or a record is bad; the image is empty then, and *problem (when given) says
  // where and why.
  bool Load(const std::string& fileName, uint64_t end, std::string* problem = nullptr);
  // For Load: every record of the file.
  static constexpr uint64_t kWholeFile = UINT64_MAX;
  // Stores count bytes from address on, over whatever is there.
  void Store(uint64_t address, const uint8_t* bytes, size_t count);
  // The byte at address: what a record gave, or 0xFF.
  uint8_t At(uint64_t address) const;
  // Copies the bytes of [from, from + count) into out, 0xFF where there is no data.
  void Read(uint64_t from, size_t count, uint8_t* out) const;
  // True when some data lies in [from, to).
  bool HasDataIn(uint64_t from, uint64_t to) const;
  // One past the last address that holds data; 0 for an empty image.
  uint64_t DataEnd() const {
    return runs.empty() ? 0 : runs.rbegin()->first + runs.rbegin()->second.size();
  }

  const Runs& Data() const { return runs; }

 private:
  Runs runs;
};
