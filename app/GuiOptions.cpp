#include "app/GuiOptions.h"

namespace {

const std::vector<OptionSpec> kOptions = {
    {"--simulate", "", "run against the built-in virtual module instead of USB", ""},
    {"--simulate=flasher", "", "the same, with the virtual module in flasher mode", ""},
    {"--sim-profile", "NAME", "the virtual module is friendly (default), or strict: as\nhard to please as a real module may be",
     "friendly strict"},
};

}  // namespace

const std::vector<OptionSpec>& GuiOptions::All() { return kOptions; }
