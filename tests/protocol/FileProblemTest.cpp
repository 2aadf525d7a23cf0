/*
 * Checks that WriteHexFile and ReadToHexFile fail on a file they cannot open or create and leave
 * the system's reason in FailureDetail, that a later success empties that detail, and that
 * DeviceEventText puts such a detail on its own line under the failure text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "protocol/DeviceEventText.h"
#include "tests/protocol/ModuleFixture.h"

// A memory operation that cannot use its file says which file and why, below its message.
namespace {

using Event = RecordingSink::Event;

TEST_F(NormalModuleTest, FileProblemsNameTheFileAndTheSystemsReason) {
  // A folder with a file's name, so that opening or creating it fails with "Is a directory" rather
  // than with a missing path.
  std::filesystem::create_directory("folder.hex");
  WriteHex("good.hex", {{0, Pattern(8, 1)}});
  struct Case {
    const char* name;
    bool write;  // WriteHexFile, else ReadToHexFile
    const char* file;
    std::string detail;
  };
  const Case cases[] = {
      {"read into a missing folder", false, "missing/x.hex", "cannot create missing/x.hex: No such file or directory"},
      {"read onto a folder", false, "folder.hex", "cannot create folder.hex: Is a directory"},
      {"write from a missing file", true, "missing.hex", "cannot open missing.hex: No such file or directory"},
      {"write from a folder", true, "folder.hex", "cannot open folder.hex: Is a directory"},
      {"a good file clears the last detail", true, "good.hex", ""},
  };
  // All cases run in order on one protocol object, so the last case shows that a success clears
  // the detail the case before it left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool ok = c.write ? protocol->WriteHexFile(false, MEMORY_INTERNAL_EEPROM, c.file, HIDVorlix4x20::kNoLimit)
                            : protocol->ReadToHexFile(false, MEMORY_INTERNAL_EEPROM, c.file, 0, 16);
    EXPECT_EQ(ok, c.detail.empty());
    EXPECT_EQ(protocol->FailureDetail(), c.detail);
  }
  // What the window and the command line show for the first case.
  EXPECT_EQ(DeviceEventText::WithDetail(DeviceEventText::Failure(OP_READ, static_cast<uint32_t>(-1)),
                                        "cannot create x: Permission denied"),
            "ERROR: Memory read - File not written\ncannot create x: Permission denied");
  EXPECT_EQ(DeviceEventText::Failure(OP_READ, static_cast<uint32_t>(-1)), "ERROR: Memory read - File not written");
}

}  // namespace
