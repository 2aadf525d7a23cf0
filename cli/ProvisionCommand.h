#pragma once

#include "cli/CliRequest.h"
#include "cli/Console.h"

class Clock;
class HidBackend;

// The provision command: reads the plan, provisions every module on the bus (or the one
// --path names, and with --watch those plugged in later) with a live table or plain lines
// on standard output, appends the log, and turns Ctrl-C into an orderly stop.
class ProvisionCommand {
 public:
  // liveTable: draw the table in place (standard output is a terminal).
  ProvisionCommand(const Console& console, bool liveTable) : console(console), liveTable(liveTable) {}

  // Exit status: 0 every module provisioned; 1 any failed or stopped, or the plan or log
  // could not be used; 3 no module.
  int Run(const CliRequest& request, HidBackend& backend, Clock& clock);

 private:
  const Console& console;
  bool liveTable;
};
