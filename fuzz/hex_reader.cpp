// The Intel HEX reader: record iteration, rewinding, image loading and whole-file checks.
#include <cstdint>
#include <vector>

#include "fuzz/common/FuzzFile.h"
#include "protocol/HEXFile.h"
#include "protocol/HexImage.h"
#include "support/Trace.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetTraceLevel(-1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* name = "fuzz.hex";
  if (!WriteFuzzFile(name, data, size)) return 0;

  HEXFile hex(name);
  if (hex.Open() == HEXFile::kOpenOk) {
    // Two passes must see the same records: the planning and the writing of a memory
    // operation rely on it.
    std::vector<uint64_t> first;
    int r;
    while ((r = hex.NextRecord()) == HEXFile::kData) {
      FUZZ_CHECK(hex.Length() <= 255);
      first.push_back(hex.FullAddress() << 8 | hex.Length());
      FUZZ_CHECK(hex.RecordsRead() <= hex.LineCount());
    }
    int firstEnd = r;
    hex.Rewind();
    size_t i = 0;
    while ((r = hex.NextRecord()) == HEXFile::kData) {
      FUZZ_CHECK(i < first.size() && first[i] == (hex.FullAddress() << 8 | hex.Length()));
      ++i;
    }
    FUZZ_CHECK(i == first.size() && r == firstEnd);
  }

  // Buffers of a few sizes, the empty one included; positions beyond them are dropped.
  const uint32_t lengths[] = {0, 1, 37, 300};
  for (uint32_t length : lengths) {
    std::vector<uint8_t> buffer(length);
    LoadHexImage(buffer.data(), length, name);
  }

  // A fault in a record names its line; a valid file names none.
  int32_t badLine = -1;
  int valid = ValidateHexFile(name, &badLine);
  if (valid == 0) FUZZ_CHECK(badLine == 0);
  if (valid == HEXFile::kChecksum || valid == HEXFile::kUnsupportedType) FUZZ_CHECK(badLine >= 1);
  return 0;
}
