#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "server/DisplayServer.h"
#include "server/KeyMap.h"
#include "server/ModuleLink.h"
#include "server/ServerLoop.h"
#include "support/ManualClock.h"
#include "tests/server/TestClient.h"

// The whole server as `serve --simulate` runs it, on a free port of 127.0.0.1, with its
// event loop on a thread of its own. The virtual module is the test's to look at and to
// press keys on.
class ServerHarness {
 public:
  // duration: eighths of a second a screen stays unless it says otherwise.
  // keys: the --keys setting; empty for the default.
  explicit ServerHarness(int duration = 32, const std::string& keys = "");
  ~ServerHarness();

  uint16_t Port() const { return loop->Port(); }
  ModuleEmulator& Module() { return *module; }
  ModuleLink& Link() { return *link; }
  // The virtual display's four rows, custom characters as their codes 0..7.
  std::string Rows() const;
  // Polls until `done` holds; false after the timeout (generous: the machine may be busy).
  static bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20));

 private:
  ManualClock moduleClock{std::chrono::milliseconds(2000)};
  std::unique_ptr<ModuleEmulator> module;
  std::unique_ptr<EmulatorBackend> backend;
  KeyMap keys;
  DisplayServer server;
  std::unique_ptr<ServerLoop> loop;
  std::unique_ptr<ModuleLink> link;
  std::thread thread;
};
