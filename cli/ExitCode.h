#pragma once

// Exit status of the command-line companion, for scripts.
enum ExitCode : int {
  kExitDone = 0,
  kExitFailed = 1,    // the operation failed, or the compared files differ
  kExitUsage = 2,     // bad arguments
  kExitNoModule = 3,  // no module, several modules, or the module in the wrong mode
  // Not confirmed, so not done: selftest --write without --yes and without a terminal to
  // ask on (the checks that ran may all have passed; the whole did not), or an EEPROM
  // write of a file that looks like a splash image without --yes.
  kExitNotConfirmed = 4,
  // A second Ctrl-C (SIGINT, SIGTERM, SIGHUP) stopped a memory operation, or the first
  // came before it began; the message says what the module holds. As shells report SIGINT.
  kExitInterrupted = 130,
};
