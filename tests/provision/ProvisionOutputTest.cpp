/*
 * Checks the two forms a finished attempt takes outside the run: the log's single JSON line per
 * attempt, appended to a file and flushed at once, and the status table, which redraws its rows in
 * place on a terminal or prints one plain line per event otherwise. One failed EEPROM attempt
 * built by FailedEeprom feeds both, so its fields, escapes and durations can be traced straight
 * into the expected text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "provision/ProvisionLog.h"
#include "provision/StatusTable.h"
#include "tests/common/TempDir.h"
#include "tests/common/WrittenText.h"

// What a run leaves for people and for the production line's records.
namespace {

// A second attempt that identified in normal mode, skipped the firmware and failed at the EEPROM;
// its last step message holds a quote and a newline, so the log's escaping and the table's cutting
// both get exercised.
ModuleRecord FailedEeprom() {
  ModuleRecord record;
  record.port = "1-1.4";
  record.path = "/dev/hidraw3";
  record.attempt = 2;
  record.startedAt = "2026-12-14T08:30:00Z";
  record.versionBefore = {1, 2};
  // Durations count milliseconds, as the expected log shows: 120 is written as "seconds":0.120 and
  // 1500 as 1.500.
  record.steps = {{"identify", ModuleRecord::StepResult::Ok, "normal mode, firmware 01.02", Clock::Duration{120}},
                  {"firmware", ModuleRecord::StepResult::Skipped, "already 01.02", Clock::Duration{0}},
                  {"eeprom", ModuleRecord::StepResult::Failed, "verify failed at x0020: \"A\"\n", Clock::Duration{1500}}};
  record.outcome = ModuleRecord::Outcome::Failed;
  record.message = "eeprom: verify failed at x0020";
  return record;
}

TEST(ProvisionLogTest, OneJsonObjectPerAttemptWithEveryStep) {
  // The fields the record leaves unset come out as null, the mode fields read "normal", and the
  // step message's quote and newline become the JSON escapes \" and \n, so the whole attempt stays
  // on one line.
  EXPECT_EQ(ProvisionLog::Line(FailedEeprom()),
            "{\"time\":\"2026-12-14T08:30:00Z\",\"port\":\"1-1.4\",\"path\":\"/dev/hidraw3\",\"attempt\":2,"
            "\"mode_before\":\"normal\",\"version_before\":\"01.02\",\"mode_after\":\"normal\",\"version_after\":null,"
            "\"splash_budget\":null,\"splash_stored\":null,\"steps\":["
            "{\"step\":\"identify\",\"result\":\"ok\",\"seconds\":0.120,\"message\":\"normal mode, firmware 01.02\"},"
            "{\"step\":\"firmware\",\"result\":\"skipped\",\"seconds\":0.000,\"message\":\"already 01.02\"},"
            "{\"step\":\"eeprom\",\"result\":\"failed\",\"seconds\":1.500,"
            "\"message\":\"verify failed at x0020: \\\"A\\\"\\n\"}],"
            "\"outcome\":\"failed\",\"message\":\"eeprom: verify failed at x0020\"}");
}

TEST(ProvisionLogTest, AppendsToWhatTheFileHolds) {
  TempDir dir;
  dir.Write("log.jsonl", "earlier\n");
  const std::string name = dir.File("log.jsonl");
  {
    ProvisionLog log;
    std::string error;
    ASSERT_TRUE(log.Open(name, &error)) << error;
    log.OnModuleFinished(FailedEeprom());
    // Flushed at once: readable before the log is closed.
    FILE* file = std::fopen(name.c_str(), "r");
    char text[16] = {};
    ASSERT_EQ(std::fread(text, 1, 9, file), 9u);
    std::fclose(file);
    EXPECT_STREQ(text, "earlier\n{");
  }
  std::remove(name.c_str());
  ProvisionLog log;
  std::string error;
  // Opening under a folder that does not exist fails, and error names the path and the system's
  // reason.
  EXPECT_FALSE(log.Open("/nonexistent/folder/log.jsonl", &error));
  EXPECT_EQ(error, "Cannot open the log /nonexistent/folder/log.jsonl: No such file or directory");
}

TEST(StatusTableTest, RowsShowStepProgressAndResult) {
  FILE* out = std::tmpfile();
  StatusTable table(out, true);
  ModuleRecord running;
  running.port = "1-1.1";
  table.OnModuleStarted(running);
  table.OnProgress(running, "firmware: Writing 3 from 10", 3, 10);
  ModuleRecord failed = FailedEeprom();
  table.OnModuleStarted(failed);
  table.OnModuleFinished(failed);
  table.OnStopRequested();
  // The running row shows its progress text without the "firmware:" prefix, plus 3 of 10 as 30%;
  // the finished row shows FAILED and the record's message, the second attempt is labelled
  // 1-1.4#2, and the stop notice comes last.
  EXPECT_EQ(table.Lines(200), (std::vector<std::string>{
                                  "PORT      STEP          PROGRESS / RESULT",
                                  "1-1.1     firmware      Writing 3 from 10 (30%)",
                                  "1-1.4#2   FAILED eeprom: verify failed at x0020",
                                  StatusTable::kStopping,
                              }));
  // Cutting to 20 characters leaves the 10-character port column and the first 10 of the result.
  EXPECT_EQ(table.Lines(20).at(2), "1-1.4#2   FAILED eep");
  table.Close();
  const std::string drawn = WrittenText(out);
  std::fclose(out);
  // Each redraw goes back over the lines drawn before; what the table cut is repeated whole.
  EXPECT_NE(drawn.find("\x1b[3A"), std::string::npos);
  // On Close the cut failure is printed once more in full, in the plain "(attempt 2)" form, as the
  // output's last line.
  const std::string whole = "1-1.4 (attempt 2) FAILED eeprom: verify failed at x0020\n";
  ASSERT_GE(drawn.size(), whole.size());
  EXPECT_EQ(drawn.substr(drawn.size() - whole.size()), whole);
}

// Windows' ports are long and alike in their first characters: the column widens to the
// longest, as far as the terminal's width allows.
TEST(StatusTableTest, ThePortColumnFitsTheLongestPort) {
  FILE* out = std::tmpfile();
  StatusTable table(out, true);
  ModuleRecord first;
  first.port = "pci0.1400-2.1";
  ModuleRecord second;
  second.port = "pci0.1400-2.3";
  second.attempt = 2;
  table.OnModuleStarted(first);
  table.OnModuleStarted(second);
  // The column is as wide as the longest label, "pci0.1400-2.3#2", plus one space: 16 characters,
  // the header included; a row with no progress yet ends at the step name.
  EXPECT_EQ(table.Lines(200), (std::vector<std::string>{
                                  "PORT            STEP          PROGRESS / RESULT",
                                  "pci0.1400-2.1   identify",
                                  "pci0.1400-2.3#2 identify",
                              }));
  // A width of 12 cuts even inside the port column.
  EXPECT_EQ(table.Lines(12).at(2), "pci0.1400-2.");
  table.Close();
  std::fclose(out);
}

TEST(StatusTableTest, WithoutATerminalEachStepAndOutcomeIsOnePlainLine) {
  FILE* out = std::tmpfile();
  StatusTable table(out, false);
  ModuleRecord record = FailedEeprom();
  table.OnModuleStarted(record);
  table.OnProgress(record, "eeprom: Writing 1 from 2", 1, 2);
  table.OnStepEnded(record);
  table.OnModuleFinished(record);
  // With no terminal there is nothing to redraw: the start prints where the module was found,
  // progress prints nothing, each ended step prints its result with the message in parentheses
  // (its raw newline kept), and the outcome prints one line.
  EXPECT_EQ(WrittenText(out),
            "1-1.4 (attempt 2) found at /dev/hidraw3\n"
            "1-1.4 (attempt 2) eeprom: failed (verify failed at x0020: \"A\"\n)\n"
            "1-1.4 (attempt 2) FAILED eeprom: verify failed at x0020\n");
  std::fclose(out);
}

}  // namespace
