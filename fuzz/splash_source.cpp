// The splash script reader, over text of any content: it never crashes or hangs, every
// refusal names a line of the text (or the one after its end) and a column, and what it
// reads is written and read back to the same items, which the encoder then takes.
#include <cstdint>
#include <string_view>

#include "fuzz/common/FuzzFile.h"
#include "splash/SplashBlocks.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashItemVector.h"
#include "splash/SplashSourceReader.h"
#include "splash/SplashSourceWriter.h"
#include "support/Trace.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetTraceLevel(-1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const SplashSourceReader::Result read = SplashSourceReader::Read(text);
  if (!read.ok) {
    int lines = 0;
    for (size_t i = 0; i < size; ++i) lines += text[i] == '\n';
    if (size > 0 && text.back() != '\n') ++lines;
    FUZZ_CHECK(read.line >= 1 && read.line <= lines + 1);
    FUZZ_CHECK(read.column >= 1 && static_cast<size_t>(read.column) <= size + 1);
    FUZZ_CHECK(!read.what.empty());
    FUZZ_CHECK(read.items.size() == read.places.size());
    return 0;
  }
  FUZZ_CHECK(read.items.size() == read.places.size());
  int depth = 0;
  for (const SplashItem& item : read.items) {
    FUZZ_CHECK(item.kind >= Brightness && item.kind <= CycleStop);
    depth += item.kind == CycleStart ? 1 : item.kind == CycleStop ? -1 : 0;
    FUZZ_CHECK(depth <= SplashBlocks::MaxCycleNesting);
  }
  const SplashItemVector items(read.items);
  const std::string written = SplashSourceWriter::Write(items);
  const SplashSourceReader::Result again = SplashSourceReader::Read(written);
  FUZZ_CHECK(again.ok);
  FUZZ_CHECK(again.items == read.items);
  FUZZ_CHECK(SplashSourceWriter::Write(SplashItemVector(again.items)) == written);

  SplashEncoder encoder;
  encoder.SetFileNames("no-such-lcd.ini", "SplashContent.h");
  const SplashImage image = encoder.EncodeSplash(items, 960, false);
  FUZZ_CHECK(image.placed <= image.needed &&
             static_cast<size_t>(image.placed) <= image.buffer.size());
  return 0;
}
