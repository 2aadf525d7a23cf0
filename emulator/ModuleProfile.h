#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "support/Clock.h"

// How hard the virtual module is to please. The friendly profile answers everything at
// once, in full-length reports, and says so when it does not understand a request; tests
// whose point lies elsewhere use it. The strict profile behaves as a real module may, so
// that what passes against it works on hardware.
struct ModuleProfile {
  std::string name = "friendly";
  // The HID descriptors declare each input report at its own size, and key, infrared and
  // error reports go out at that size instead of the interface's full input length.
  bool shortReports = false;
  // Per report and direction, drawn evenly from [minLatency, maxLatency] on the module's
  // clock; an answer is readable two draws after its request.
  Clock::Duration minLatency{0};
  Clock::Duration maxLatency{0};
  // Every n-th answer to a query (version, splash size) comes lateReplyAfter after its
  // request, when the host has stopped waiting for it; answers behind it are not held up.
  // 0: never.
  int lateQueryEvery = 0;
  Clock::Duration lateReplyAfter{15010};
  // Requests the running firmware does not know are ignored instead of answered with
  // HID_ERROR 7.
  bool ignoreUnknown = false;
  // Every n-th mode exit leaves the bus without answering. 0: always answered.
  int unansweredExitEvery = 0;
  // A write's echo carries what the memory holds afterwards, not the request's bytes.
  bool echoFromMemory = false;
  // Erase, write and read of flash at or above this address are refused.
  uint32_t flashEnd = 0x8000;
  // A boot loader whose firmware's first block is blank stays in flasher mode after a
  // mode exit (it has nothing to start).
  bool blankFirmwareKeepsFlasher = false;
  // How long a mode switch keeps the module off the bus: it leaves as soon as it has taken
  // the request and comes back in its other mode this much later, on the module's clock.
  Clock::Duration restartTime{300};
  // After every restart the first version query goes unanswered (the firmware is still
  // starting when it arrives).
  bool firstVersionUnanswered = false;
  // Real time each memory write request takes, whatever the module's clock: 0 for none.
  Clock::Duration realWriteTime{0};
  // Seed of the latency draws: a run is repeatable.
  uint32_t seed = 1;

  static ModuleProfile Friendly();
  static ModuleProfile Strict();
  // Strict, and every memory write takes 20 ms of real time: long enough to press Ctrl-C
  // in the middle of a firmware write.
  static ModuleProfile Slow();
  // "friendly", "strict" or "slow"; nothing for another name.
  static std::optional<ModuleProfile> Named(const std::string& name);
};
