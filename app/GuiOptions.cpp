/*
 * Holds the GUI's options as a table of OptionSpec entries, built once at static initialisation,
 * with All handing out a reference to it; the exit-status and example texts come from their own
 * static accessors.
 */
#include "app/GuiOptions.h"

namespace {

// Fields as used here: the option, its argument placeholder (empty for plain flags), the
// description with \n where it breaks, and a blank-separated list of the only words the argument
// takes (empty when it is not restricted).
const std::vector<OptionSpec> kOptions = {
    {"--simulate", "", "run against the built-in virtual module instead of USB", ""},
    {"--simulate=flasher", "", "the same, with the virtual module in flasher mode", ""},
    {"--sim-state", "FILE",
     "load the virtual module from FILE when it exists and save\nit back on exit (the file vorlix4x20-cli --sim-state uses)", ""},
    {"--sim-mode", "MODE", "the mode a fresh virtual module starts in: normal\n(default) or flasher", "normal flasher"},
    {"--sim-profile", "NAME",
     "how the virtual module behaves: friendly (default),\nstrict (as hard to please as a real module may be) or\nslow (strict, with every memory write taking 20 ms)",
     "friendly strict slow"},
    {"--trace", "LEVEL",
     "diagnostic trace on standard error: 0 outcomes, 1 transfer\nsteps, 2 report names, 3 keys and infrared; without it\nonly real faults",
     "0 1 2 3"},
    {"-h, --help", "", "this help, without needing a display", ""},
    {"--version", "", "the program's version, without needing a display", ""},
};

}  // namespace

const std::vector<OptionSpec>& GuiOptions::All() { return kOptions; }

const char* GuiOptions::ExitStatus() {
  // Statuses: 0 normal close, 1 the state file could not be read or saved, 2 usage error.
  return "Exit status: 0 closed normally; 1 the virtual module's state file could not be\n"
         "read or saved; 2 usage error.\n";
}

const char* GuiOptions::Examples() {
  return "The window on a virtual module:\n"
         "  vorlix4x20 --simulate\n"
         "The window on the virtual module that vorlix4x20-cli's examples left behind (a\n"
         "new one starts in flasher mode):\n"
         "  vorlix4x20 --simulate=flasher --sim-state module.state\n"
         "A virtual module as hard to please as a real one may be:\n"
         "  vorlix4x20 --simulate --sim-profile strict\n";
}
