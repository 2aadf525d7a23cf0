// The splash editor's import of a HEX file: the file walk, the image it lays out and the
// decode of it, with the editor's questions answered.
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/common/FuzzFile.h"
#include "splash/SplashItemVector.h"
#include "splash/SplashMemory.h"
#include "splash/SplashStatusLine.h"
#include "splash/SplashTransfer.h"
#include "support/Prompter.h"
#include "support/Trace.h"

namespace {

class AnsweringPrompter : public Prompter {
 public:
  void Message(const std::string&) override { ++messages; }
  bool AskOkCancel(const std::string&) override { return true; }
  bool AskYesNo(const std::string&) override { return true; }
  Answer AskYesNoCancel(const std::string&) override { return Answer::Yes; }
  std::optional<std::string> OpenFile(const std::string&, const std::string&) override { return "fuzz.hex"; }
  std::optional<std::string> SaveFile(const std::string&, const std::string&) override { return std::nullopt; }
  void SetWaitCursor(bool on) override { depth += on ? 1 : -1; }
  int messages = 0;
  int depth = 0;
};

// A module that is never reached: the import works on the file alone.
class UnusedMemory : public SplashMemory {
 public:
  explicit UnusedMemory(uint16_t maxStxSize) : maxStxSize(maxStxSize) {}
  bool WriteHexFile(bool, int32_t, const std::string&, uint32_t) override { __builtin_trap(); }
  bool ReadToHexFile(bool, int32_t, const std::string&, uint32_t, uint32_t) override { __builtin_trap(); }
  void RequestMaxStxSize() override { __builtin_trap(); }
  uint16_t MaxStxSize() const override { return maxStxSize; }
  uint16_t StxSize() const override { return 0; }

 private:
  uint16_t maxStxSize;
};

class NoStatusLine : public SplashStatusLine {
 public:
  void SetStatusText(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetTraceLevel(-1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Byte 0 picks the module's maximum splash size; the rest is the chosen file.
  if (size < 1) return 0;
  const uint16_t maxSizes[] = {0, 64, 200, 1024, 4096, 65535};
  if (!WriteFuzzFile("fuzz.hex", data + 1, size - 1)) return 0;

  SplashItemVector list;
  NoStatusLine status;
  AnsweringPrompter prompter;
  UnusedMemory memory(maxSizes[data[0] % 6]);
  SplashEncoder encoder;
  SplashTransfer transfer(list, status, prompter, memory, encoder);
  transfer.ImportSplashHex();
  FUZZ_CHECK(prompter.depth == 0);
  FUZZ_CHECK(prompter.messages <= 1);
  return 0;
}
