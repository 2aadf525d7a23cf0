#pragma once

#include <cstdint>

#include "support/Clock.h"

// How a module is found again after a mode switch, the same for the window, the
// command line, provisioning and the server. The module restarts under its
// other identity; the bus is watched from the moment it has left, and the
// module is taken as soon as it is back. The old schedule is the limit: a
// module not back after kRestartSleep counts as a failed try, then every
// kRetrySleep another, kSilentTries in all, then a last one that reports the
// failure.
struct ModeSwitchTiming {
  // The protocol object's timeout for the mode switch request, in ms.
  static constexpr int32_t kSwitchTimeout = 5000;
  static constexpr Clock::Duration kRestartSleep{6000};
  static constexpr Clock::Duration kRetrySleep{2000};
  static constexpr int kSilentTries = 5;
  // When the final try is due: the switch gives up after it.
  static constexpr Clock::Duration kGiveUp = kRestartSleep + kSilentTries * kRetrySleep;
  // The bus is listed at most this often while the module restarts.
  static constexpr Clock::Duration kBusLook{100};
};
