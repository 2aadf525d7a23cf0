/*
 * Checks the texts DeviceEventText builds from device events: failure and completion box texts,
 * progress status lines and the window title with the module's version. Each check calls a static
 * function with plain numbers and compares the string it returns, so no window or module is
 * needed. Failure results cover the tool's own negative codes, plain numbers, and the 0xFFFF0000
 * range, whose low byte picks a module error name only for 1 to 8.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "protocol/DeviceEventText.h"
#include "protocol/HIDGraphics.h"
#include "protocol/Reports.h"

namespace {

// One failure case: the operation code, the raw 32-bit result as the event carries it, and the
// whole expected box text.
struct ResultCase {
  int32_t operation;
  uint32_t result;
  const char* text;
};

// The operation prints in decimal because std::hex is set only after it, so 0xFFFF0005 for a read
// shows as the operation number followed by ffff0005.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.operation << ", " << std::hex << c.result; }

class ShellFailureText : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ShellFailureText, NamesOperationCodeAndModuleError) {
  const ResultCase& c = GetParam();
  EXPECT_EQ(DeviceEventText::Failure(c.operation, c.result), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Results, ShellFailureText,
    ::testing::Values(
        // What the tool finds itself is said in words.
        ResultCase{OP_ERASE, static_cast<uint32_t>(-100), "ERROR: Erasing flash - Invalid range"},
        ResultCase{OP_READ, static_cast<uint32_t>(-100), "ERROR: Memory read - Invalid range"},
        ResultCase{OP_WRITE, static_cast<uint32_t>(-100), "ERROR: File write - Invalid hexfile"},
        ResultCase{OP_WRITE, static_cast<uint32_t>(-14), "ERROR: File write - No answer from the module"},
        ResultCase{OP_WRITE, static_cast<uint32_t>(-3), "ERROR: File write - The module's answer does not repeat the request"},
        ResultCase{OP_ERASE, static_cast<uint32_t>(-1), "ERROR: Erasing flash - No answer from the module"},
        ResultCase{OP_READ, static_cast<uint32_t>(-2), "ERROR: Memory read - No answer from the module"},
        ResultCase{OP_WRITE, static_cast<uint32_t>(RESULT_MODULE_GONE), "ERROR: File write - The module left the bus"},
        ResultCase{OP_ERASE, static_cast<uint32_t>(RESULT_MODULE_GONE), "ERROR: Erasing flash - The module left the bus"},
        ResultCase{OP_WRITE, static_cast<uint32_t>(RESULT_BOOT_LOADER_AREA), "ERROR: File write - Not a firmware file"},
        ResultCase{OP_WRITE, static_cast<uint32_t>(RESULT_VERIFY_FAILED), "ERROR: File write - Verification failed"},
        ResultCase{OP_READ, static_cast<uint32_t>(-1), "ERROR: Memory read - File not written"},
        ResultCase{OP_WRITE, 3, "ERROR: File write 03"},
        ResultCase{OP_READ, 0x1234, "ERROR: Memory read 1234"},
        // Module errors carry their name.
        ResultCase{OP_READ, 0xFFFF0005, "ERROR: Memory read 05 (Block too big)"},
        ResultCase{OP_ERASE, 0xFFFF0004, "ERROR: Erasing flash 04 (Block not erasable)"},
        ResultCase{OP_WRITE, 0xFFFF0001, "ERROR: File write 01 (Parameter missing)"},
        ResultCase{OP_WRITE, 0xFFFF0008, "ERROR: File write 08 (Invalid data length)"},
        // Outside the module's error range: no name.
        ResultCase{OP_READ, 0xFFFF0009, "ERROR: Memory read 09"},
        ResultCase{OP_READ, 0xFFFF0000, "ERROR: Memory read 00"},
        ResultCase{OP_READ, 0xFFFE0005, "ERROR: Memory read 05"},
        ResultCase{OP_READ, 0x00000005, "ERROR: Memory read 05"},
        ResultCase{4, 7, "ERROR: UNKNOWN"},
        ResultCase{0, 0xFFFF0002, "ERROR: UNKNOWN (Data missing)"}),
    [](const ::testing::TestParamInfo<ResultCase>& info) {
      // The name joins the operation and the result as eight hex digits, e.g. -100 cast to
      // uint32_t prints as FFFFFF9C. gtest needs each name to differ, which holds while no two
      // cases share both numbers; the longest name fits easily in 32 bytes.
      char name[32];
      std::snprintf(name, sizeof name, "Op%d_%08X", info.param.operation, info.param.result);
      return std::string(name);
    });

// Each n from 1 to 8 sits in the low bits of 0xFFFF0000 and must map to the nth suffix, so a
// shifted name table fails at the first n that moved.
TEST(ShellEventText, ModuleErrorSuffixesInOrder) {
  const char* expected[] = {" (Parameter missing)",     " (Data missing)",     " (Block readonly)",
                            " (Block not erasable)",     " (Block too big)",    " (Section overflow)",
                            " (Invalid command length)", " (Invalid data length)"};
  for (uint32_t n = 1; n <= 8; ++n) {
    EXPECT_EQ(DeviceEventText::ModuleErrorSuffix(0xFFFF0000u | n), expected[n - 1]) << n;
  }
}

// Operations other than erase, write and read, here 0 and 4, fall back to the generic OK: UNKNOWN
// text.
TEST(ShellEventText, CompletionNamesTheOperation) {
  const std::pair<int32_t, const char*> cases[] = {
      {OP_ERASE, "Status: Erasing completed"},
      {OP_WRITE, "Status: File write completed"},
      {OP_READ, "Status: Memory read completed"},
      {0, "OK: UNKNOWN"},
      {4, "OK: UNKNOWN"},
  };
  for (const auto& [operation, text] : cases) EXPECT_EQ(DeviceEventText::Completion(operation), text) << operation;
}

// The current step comes first and the total second, so step 7 of 255 while erasing reads "Erasing
// 7 from 255". A code that is not a progress event, such as EVENT_KEYS, gives an empty string.
TEST(ShellEventText, ProgressShowsCurrentStepThenTotal) {
  struct Case {
    int32_t code;
    int32_t total;
    uint32_t current;
    const char* text;
  } cases[] = {
      {EVENT_ERASE_PROGRESS, 255, 7, "Erasing 7 from 255"},
      {EVENT_WRITE_PROGRESS, 1024, 1, "Writing 1 from 1024"},
      {EVENT_READ_PROGRESS, 3, 3, "Reading 3 from 3"},
      {EVENT_KEYS, 3, 3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DeviceEventText::Progress(c.code, c.total, c.current), c.text) << c.code;
}

// Major and minor are padded to at least two digits, so 1 and 2 give 01.02, while 345 keeps all
// three digits. -1 for both gives "reading ..." in place of a number.
TEST(ShellEventText, VersionTitleKeepsTwoDigitsAndSaysAMissingVersionIsBeingRead) {
  EXPECT_EQ(DeviceEventText::VersionTitle("QDX-PANEL-20", 1, 2), "QDX-PANEL-20 ver:01.02");
  EXPECT_EQ(DeviceEventText::VersionTitle("QDX-PANEL-20 Flasher", 12, 345), "QDX-PANEL-20 Flasher ver:12.345");
  EXPECT_EQ(DeviceEventText::VersionTitle("QDX-PANEL-20", -1, -1), "QDX-PANEL-20 ver:reading ...");
}

}  // namespace
