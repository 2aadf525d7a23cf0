/*
 * Checks that an emulator backend opens a path only for a module it holds and an interface that
 * module has now, reporting ENOENT or ENODEV otherwise. It also checks that an opened connection
 * carries reports between the test and its module until the module is unplugged.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "support/ManualClock.h"

namespace {

TEST(EmulatorBackend, OpensOnlyInterfacesThatExistNow) {
  ManualClock clock;
  ModuleEmulator normal(clock);
  ModuleEmulator flasher(clock, ModuleEmulator::Mode::Flasher);
  EmulatorBackend backend({&normal, &flasher});
  struct Case {
    const char* path;
    int error;  // 0: opens
  };
  // Module indexes follow the list order, so 1 is the flasher. Its interface 2 answers ENODEV,
  // while malformed indexes, a third module, a hidraw path and an empty path answer ENOENT.
  const Case cases[] = {
      {"virtual:0:0", 0}, {"virtual:0:2", 0},       {"virtual:1:0", 0},         {"virtual:1:2", ENODEV},
      {"virtual:2:0", ENOENT}, {"virtual:0:0x", ENOENT}, {"virtual:-1:0", ENOENT}, {"/dev/hidraw0", ENOENT},
      {"", ENOENT},
  };
  for (const Case& c : cases) {
    int error = 0;
    std::unique_ptr<HidConnection> connection = backend.Open(c.path, &error);
    EXPECT_EQ(connection != nullptr, c.error == 0) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
}

TEST(EmulatorBackend, ConnectionTalksToItsModule) {
  ManualClock clock;
  ModuleEmulator module(clock, ModuleEmulator::Mode::Flasher);
  EmulatorBackend backend(module);
  int error = 0;
  std::unique_ptr<HidConnection> connection = backend.Open("virtual:0:0", &error);
  ASSERT_NE(connection, nullptr);
  std::vector<uint8_t> request(37, 0);
  request[0] = 0xF1;
  EXPECT_EQ(connection->Write(request.data(), request.size()), 37);
  uint8_t buffer[8] = {};
  // A buffer smaller than the report gets its start, as a hidraw read does.
  EXPECT_EQ(connection->Read(buffer, sizeof buffer, 100), 8);
  EXPECT_EQ(buffer[0], 0xF1);
  // The first read took the whole reply, so this 10 ms read finds nothing and returns 0; the rest
  // of that report is not handed out later.
  EXPECT_EQ(connection->Read(buffer, sizeof buffer, 10), 0);
  module.Unplug();
  // Once the module is unplugged, reads and writes on the old connection both return kGone.
  EXPECT_EQ(connection->Read(buffer, sizeof buffer, 10), HidConnection::kGone);
  EXPECT_EQ(connection->Write(request.data(), request.size()), HidConnection::kGone);
}

}  // namespace
