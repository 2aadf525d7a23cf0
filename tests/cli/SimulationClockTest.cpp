// The virtual module's time on the command line: real time, as in the window and on a real
// module, unless a test asks for a fake clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/cli/CliHarness.h"
#include "tests/common/BytePattern.h"
#include "tests/common/TempDir.h"

namespace {

using namespace std::chrono_literals;

size_t Count(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// The strict module answers each request two latencies of 1 to 3 ms after it: a firmware
// write waits for every answer to its erases, writes and read-back, so it takes at least
// 2 ms a request of real time, as the window's does (a clock that moved only while the
// program waited made it take none).
TEST(SimulationClock, AStrictModulesLatencyPassesInRealTime) {
  TempDir dir;
  WriteHexRecords("fw.hex", 0x2000, BytePattern(0x800, 7));
  const auto start = std::chrono::steady_clock::now();
  const CliRun run = RunCli({"--simulate=flasher", "--sim-profile", "strict", "--trace", "2", "-q",
                             "firmware", "write", "fw.hex"});
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(run.status, 0) << run.err;
  // The trace names each request on a line of its own.
  size_t requests = 0;
  for (const char* name : {"ERASE", "WRITE", "READ"}) {
    requests += Count(run.err, "\nXXXX_REPORT_" + std::string(name) + "_MEMORY\n");
  }
  ASSERT_EQ(requests, 0x800u / 64 + 2 * 0x800u / 32) << run.err;
  EXPECT_GE(took, requests * 2ms);
}

}  // namespace
