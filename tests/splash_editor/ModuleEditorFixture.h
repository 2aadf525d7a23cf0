/*
 * Runs the editor against the emulated module: SetUp connects a virtual link on a manual clock and
 * hands its protocol to the host, and TearDown clears that pointer before releasing the link, so
 * the host keeps no pointer into a released link.
 */
#pragma once

#include <chrono>

#include "emulator/ModuleEmulator.h"
#include "protocol/HIDVorlix4x20.h"
#include "support/ManualClock.h"
#include "tests/common/VirtualModuleLink.h"
#include "tests/splash_editor/EditorFixture.h"

// The editor on the virtual module's command interface.
class SplashEndToEndTest : public EditorTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(link.Connect(module, clock));
    ASSERT_GT(link.protocol->MaxStxSize(), 0);
    host.protocol = link.protocol.get();
  }
  void TearDown() override {
    host.protocol = nullptr;
    link.Release();
  }

  // Declared before module, which takes it in its constructor; members initialise in declaration
  // order.
  ManualClock clock{std::chrono::milliseconds(100)};
  ModuleEmulator module{clock};
  VirtualModuleLink link;
};
