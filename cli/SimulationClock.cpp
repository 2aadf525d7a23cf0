#include "cli/SimulationClock.h"

#include <cstdlib>
#include <string>

namespace {
// On the fake clock the virtual module answers at once, so a wait that sees nothing for
// this long in real time will see nothing at all and its timeout may pass at once.
// Generous, so that a busy machine does not turn a late reply into a timeout.
constexpr std::chrono::milliseconds kRealGrace{2000};
// A strict module leaves some requests unanswered as a matter of course (late query
// answers, silent mode exits), and every such wait costs the grace in real time: a shorter
// one keeps a run of many modules quick, still far above a thread's wake-up.
constexpr std::chrono::milliseconds kSparingGrace{500};

std::chrono::milliseconds GraceFor(const ModuleProfile& profile) {
  const bool waitsInVain =
      profile.lateQueryEvery > 0 || profile.unansweredExitEvery > 0 || profile.ignoreUnknown;
  return waitsInVain ? kSparingGrace : kRealGrace;
}
}  // namespace

SimulationClock::SimulationClock(const ModuleProfile& profile) {
  const char* asked = std::getenv(kVariable);
  if (asked && std::string(asked) == kManual)
    fake = std::make_unique<ManualClock>(GraceFor(profile));
}
