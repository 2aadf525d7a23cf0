#pragma once

#include <cstdint>

#include "support/Clock.h"

// How a module is found again after a mode switch, the same for the window, the command
// line, provisioning and the server: it restarts under its other identity, which takes a
// few seconds, then it is looked for kSilentTries times kRetrySleep apart, then a last
// time that reports failure.
struct ModeSwitchTiming {
  // The protocol object's timeout for the mode switch request, in ms.
  static constexpr int32_t kSwitchTimeout = 5000;
  static constexpr Clock::Duration kRestartSleep{6000};
  static constexpr Clock::Duration kRetrySleep{2000};
  static constexpr int kSilentTries = 5;
};
