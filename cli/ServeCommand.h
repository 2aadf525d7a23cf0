#pragma once

#include "cli/CliRequest.h"
#include "cli/Console.h"
#include "hid/HidBackend.h"
#include "support/Clock.h"

// `serve`: the display server on the module (or the virtual one) until SIGINT or SIGTERM.
class ServeCommand {
 public:
  explicit ServeCommand(const Console& console) : console(console) {}
  // moduleClock: the clock of the HID layer (the virtual module's own under --simulate);
  // the server stops when stopFd becomes readable (StopSignals).
  int Run(const CliRequest& request, HidBackend& backend, Clock& moduleClock, int stopFd);

 private:
  const Console& console;
};
