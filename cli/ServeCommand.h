#pragma once

#include "cli/CliRequest.h"
#include "cli/Console.h"
#include "cli/StopSignals.h"
#include "hid/HidBackend.h"
#include "support/Clock.h"

// `serve`: the display server on the module (or the virtual one) until a stop request.
class ServeCommand {
 public:
  explicit ServeCommand(const Console& console) : console(console) {}
  // moduleClock: the clock of the HID layer (the virtual module's own under --simulate);
  // the server stops at the first of the requests.
  int Run(const CliRequest& request, HidBackend& backend, Clock& moduleClock,
          StopSignals& requests);

 private:
  const Console& console;
};
