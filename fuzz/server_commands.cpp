// The display server's command handling: whatever a client sends, every answer is whole
// lines, the frame stays on the display, and another client is still served.
#include <chrono>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzFile.h"
#include "server/DisplayServer.h"
#include "support/Trace.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetTraceLevel(-1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kKeys[] = {"Escape", "Enter", "Up", "Down", "Left", "Right"};
  DisplayServer server;
  ClientSession& fuzzed = server.AddClient();
  ClientSession& other = server.AddClient();
  const std::string greeting = "hello\nscreen_add o\nwidget_add o w string\n";
  other.Receive(greeting.data(), greeting.size());
  // The input arrives in pieces cut at 0x01 bytes; between pieces frames are drawn and a key
  // named by the next byte is pressed, so menus, rotation and timeouts run on the fuzzed data.
  size_t start = 0;
  int64_t now = 0;
  for (size_t i = 0; i <= size; ++i) {
    if (i < size && data[i] != 0x01) continue;
    fuzzed.Receive(reinterpret_cast<const char*>(data + start), i - start);
    start = i + 1;
    if (i + 1 < size) server.OnKey(kKeys[data[i + 1] % 6]);
    for (int frame = 0; frame < 3; ++frame) {
      now += 125 * (1 + (i % 7));
      const DisplayState& state = server.Frame(std::chrono::milliseconds(now));
      FUZZ_CHECK(state.backlight <= 20);
      FUZZ_CHECK(state.cursorX < DisplayState::kWidth && state.cursorY < DisplayState::kHeight);
    }
    FUZZ_CHECK(fuzzed.Output().empty() || fuzzed.Output().back() == '\n');
    fuzzed.Output().clear();
    if (fuzzed.Finished()) break;
  }
  other.Output().clear();
  other.Receive("noop\n", 5);
  FUZZ_CHECK(other.Output().rfind("noop complete\n") != std::string::npos);
  FUZZ_CHECK(other.FindScreen("o") != nullptr);
  return 0;
}
