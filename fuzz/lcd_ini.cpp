// The "lcd.ini" reader and what the splash encoder builds from it: initialisation records
// that may by themselves exceed the encoder's buffer.
#include <cstdint>

#include "fuzz/common/FuzzFile.h"
#include "splash/SplashDecoder.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashItemVector.h"
#include "support/HArray.h"
#include "support/Trace.h"
#include "support/TxFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetTraceLevel(-1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the module's reported maximum splash size; the rest is the file.
  if (size < 1) return 0;
  const int32_t maxSizes[] = {0, 1, 64, 65, 100, 200, 1024, 65535};
  const int32_t maxStxSize = maxSizes[data[0] % 8];
  if (!WriteFuzzFile("lcd.ini", data + 1, size - 1)) return 0;

  TxFile ini("lcd.ini");
  if (ini.Open() == 0) {
    HArray line;
    for (int kind; (kind = ini.ReadLine(line)) != TxFile::kEnd;) {
      if (kind == TxFile::kData) FUZZ_CHECK(line.Size() <= 256);
    }
  }

  SplashEncoder encoder;
  encoder.SetFileNames("lcd.ini", "SplashContent.h");
  const int32_t budget = SplashBudget(maxStxSize);
  SplashItemVector list;
  SplashItem led;
  led.kind = Led;
  led.mask = 0x5A;
  list.Append(led);
  SplashImage image = encoder.EncodeSplash(list, budget, data[0] & 0x80);
  FUZZ_CHECK(image.placed <= image.needed);
  FUZZ_CHECK(image.placed >= 0 && static_cast<size_t>(image.placed) <= image.buffer.size());
  if (image.fits) {
    SplashEncoder::WriteHeader(image);
    SplashItemVector back;
    DecodeSplash(image.buffer.data(), static_cast<size_t>(image.placed), budget, back);
  }
  return 0;
}
