// The splash image decoder, over images of any content and budget; whatever it lists must
// encode again.
#include <cstdint>

#include "fuzz/common/FuzzFile.h"
#include "splash/SplashDecoder.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashItemVector.h"
#include "splash/SplashRecords.h"
#include "support/Trace.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetTraceLevel(-1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bytes 0..1: the budget (signed, so that 0 and negative budgets occur); the rest: the image.
  if (size < 2) return 0;
  const int32_t budget = static_cast<int16_t>(data[0] | data[1] << 8);
  const uint8_t* image = data + 2;
  const size_t length = size - 2;

  SplashItemVector list;
  SplashItem stale;
  stale.kind = Timer;
  list.Append(stale);  // decoding replaces what was there
  DecodeSplash(length ? image : nullptr, length, budget, list);
  for (int i = 0; i < list.Count(); ++i) {
    const SplashItem& item = list.ItemAt(i);
    FUZZ_CHECK(item.kind >= Brightness && item.kind <= CycleStop);
    FUZZ_CHECK(SplashRecords::EncodedSize(item) > 0);
  }

  // What was listed goes back out through the encoder (no "lcd.ini" here: the built-in
  // initialisation) without overrunning its buffer.
  SplashEncoder encoder;
  encoder.SetFileNames("no-such-lcd.ini", "SplashContent.h");
  SplashImage again = encoder.EncodeSplash(list, 4096, false);
  FUZZ_CHECK(again.placed <= again.needed && static_cast<size_t>(again.placed) <= again.buffer.size());
  return 0;
}
