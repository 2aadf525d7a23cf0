/*
 * Tests the GUI program's command line in two ways. ParseArguments is called directly on tables of
 * argument lists, and the fields of the Options it returns are compared. The built program is also
 * started as a child process to check its exit status, its output and its hold on a state file.
 * RunWithoutDisplay starts it with the display variables left out, so help, version and usage
 * errors must answer before any window is needed. The last test polls the lock file beside a
 * --sim-state file, then tries a second StateLock while the program runs and again after it is
 * killed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/CVorlix4x20App.h"
#include "emulator/StateLock.h"
#include "support/ManualClock.h"
#include "support/Trace.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/ProgramWords.h"
#include "tests/common/TempDir.h"

namespace {

// The table shows that --sim-mode or --sim-state alone also turns on simulate, that the profile
// defaults to friendly and the trace level to kTraceFaults, and that --help parses with no error.
TEST(ShellApp, CommandLineChoosesTheVirtualModuleItsStateAndTheTrace) {
  struct Case {
    QStringList arguments;
    bool simulate;
    bool flasher;
    const char* simState;
    const char* simProfile;
    int traceLevel;
    // For a row with an error, only the error text is compared; its other fields are never read.
    const char* error;  // empty: understood
  } cases[] = {
      {{"vorlix4x20"}, false, false, "", "friendly", kTraceFaults, ""},
      {{"vorlix4x20", "--simulate"}, true, false, "", "friendly", kTraceFaults, ""},
      {{"vorlix4x20", "--simulate=flasher"}, true, true, "", "friendly", kTraceFaults, ""},
      {{"vorlix4x20", "--simulate=normal"}, true, false, "", "friendly", kTraceFaults, ""},
      // the command line's spelling too
      {{"vorlix4x20", "--simulate", "--sim-mode", "flasher"}, true, true, "", "friendly", kTraceFaults, ""},
      {{"vorlix4x20", "--sim-mode=flasher", "--sim-profile", "slow"}, true, true, "", "slow", kTraceFaults, ""},
      {{"vorlix4x20", "--sim-mode", "boot"}, false, false, "", "", 0, "--sim-mode takes normal or flasher, not 'boot'"},
      {{"vorlix4x20", "--simulate", "--sim-state", "m.state", "--sim-profile=strict"}, true, false, "m.state", "strict",
       kTraceFaults, ""},
      {{"vorlix4x20", "--simulate", "--sim-state=m.state", "--sim-profile", "friendly"}, true, false, "m.state",
       "friendly", kTraceFaults, ""},
      {{"vorlix4x20", "--trace", "2"}, false, false, "", "friendly", 2, ""},
      {{"vorlix4x20", "--trace=0"}, false, false, "", "friendly", 0, ""},
      {{"vorlix4x20", "--simulate=bogus"}, false, false, "", "", 0, "--simulate takes normal or flasher, not 'bogus'"},
      {{"vorlix4x20", "--flasher"}, false, false, "", "", 0, "unknown argument '--flasher'"},
      {{"vorlix4x20", "--trace", "9"}, false, false, "", "", 0, "--trace must be 0..3, not '9'"},
      {{"vorlix4x20", "--trace"}, false, false, "", "", 0, "option --trace needs a value"},
      {{"vorlix4x20", "--sim-state", "m.state"}, true, false, "m.state", "friendly", kTraceFaults, ""},
      {{"vorlix4x20", "--simulate", "--sim-profile", "lazy"}, false, false, "", "", 0,
       "--sim-profile takes friendly, strict or slow, not 'lazy'"},
      {{"vorlix4x20", "--version=2"}, false, false, "", "", 0, "option --version takes no value"},
      {{"vorlix4x20", "--help"}, false, false, "", "friendly", kTraceFaults, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    CVorlix4x20App::Options options = CVorlix4x20App::ParseArguments(c.arguments);
    EXPECT_EQ(options.error.toStdString(), c.error);
    // A non-empty expected error ends the case here, after the error text has been compared.
    if (*c.error) continue;
    EXPECT_EQ(options.simulate, c.simulate);
    EXPECT_EQ(options.flasher, c.flasher);
    EXPECT_EQ(options.simState.toStdString(), c.simState);
    EXPECT_EQ(options.simProfile.toStdString(), c.simProfile);
    EXPECT_EQ(options.traceLevel, c.traceLevel);
  }
}

// status stays -1 when the program could not be started, so no expected status matches that run.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The program itself, with no display to be had: no X, no Wayland, Qt's default platform.
ProgramRun RunWithoutDisplay(const std::vector<std::string>& arguments) {
  TempDir dir;
  // The list names the display variables kept out of the child's environment, so Qt finds no
  // display to open; "out" and "err" are read back below through ProgramWords.
  ChildProcess program(ChildProcess::Beside("vorlix4x20"), arguments,
                       {"out", "err", false, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}});
  ProgramRun run;
  // A program that did not start returns status -1 with empty output.
  if (!program.Started()) return run;
  run.status = program.Wait();
  run.out = ProgramWords("out");
  run.err = ProgramWords("err");
  return run;
}

// Help and version exit with 0, usage errors with 2 and a two-line message on standard error;
// "-platform offscreen" before --help does not change the answer.
TEST(ShellApp, HelpVersionAndUsageErrorsAnswerWithoutADisplay) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* out;  // start of standard output
    const char* err;
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: vorlix4x20 [OPTIONS]\n", ""},
      {{"-h"}, 0, "Usage: vorlix4x20 [OPTIONS]\n", ""},
      {{"-platform", "offscreen", "--simulate", "--help"}, 0, "Usage: vorlix4x20 [OPTIONS]\n", ""},
      {{"--version"}, 0, "vorlix4x20 1.0\n", ""},
      {{"--bogus"}, 2, "", "vorlix4x20: unknown argument '--bogus'\nTry 'vorlix4x20 --help'.\n"},
      {{"--trace", "7"}, 2, "", "vorlix4x20: --trace must be 0..3, not '7'\nTry 'vorlix4x20 --help'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    ProgramRun run = RunWithoutDisplay(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    // rfind from position 0 gives 0 only when the output starts with the expected text; an empty
    // expected text always matches, so those rows check only standard error.
    EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
    EXPECT_EQ(run.err, c.err);
  }
}

// The profile may be given before --simulate, and an unknown profile name fails the whole parse.
TEST(ShellApp, CommandLineChoosesTheVirtualModulesProfile) {
  struct Case {
    QStringList arguments;
    const char* profile;  // null: not understood
  } cases[] = {
      {{"vorlix4x20", "--simulate"}, "friendly"},
      {{"vorlix4x20", "--simulate", "--sim-profile=strict"}, "strict"},
      {{"vorlix4x20", "--sim-profile", "friendly", "--simulate"}, "friendly"},
      {{"vorlix4x20", "--simulate", "--sim-profile=hard"}, nullptr},
  };
  for (const Case& c : cases) {
    CVorlix4x20App::Options options = CVorlix4x20App::ParseArguments(c.arguments);
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    // A row expects an error exactly when it has no profile.
    EXPECT_EQ(options.error.isEmpty(), c.profile != nullptr);
    if (c.profile) {
      EXPECT_EQ(options.simProfile.toStdString(), c.profile);
    }
  }
}

// The window program holds the lock on its --sim-state file for its whole run, as the
// command line does: another program on the same state waits, then names the holder.
TEST(ShellApp, TheWindowHoldsTheVirtualModulesStateFileForItsWholeRun) {
  TempDir dir;
  // The lock polled below is this path with ".lock" appended.
  const std::string state = dir.File("m.state");
  // It quits on its own after a screenshot: a program that took no lock ends the wait below.
  ChildProcess program(ChildProcess::Beside("vorlix4x20"),
                       {"-platform", "offscreen", "--simulate", "--sim-state", state,
                        "--screenshot=" + dir.File("shot.png")},
                       {"out", "err", false, {}});
  ASSERT_TRUE(program.Started());

  // Up when the lock file names its holder; a program that takes no lock just ends.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The loop stops once the lock file has content, the program has ended, or 30 seconds have
  // passed; the checks below run in every case and fail if no lock was taken.
  while (dir.Read("m.state.lock").empty() && !program.Ended() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ManualClock clock;
  StateLock second;
  // A second StateLock on the same state must be refused, and its Problem text must hold the
  // program's process id followed by a space, so a longer id with the same digits in front does
  // not match.
  EXPECT_FALSE(second.Acquire(state, clock)) << "the window took no lock on its state";
  EXPECT_NE(second.Problem().find("process " + std::to_string(program.Id()) + " "),
            std::string::npos)
      << second.Problem();
  // Seen: no need to wait for the screenshot. Ended at once, the program cannot let go of
  // the lock itself: the system does.
  program.Kill();
  // Waiting makes sure the program is gone before the lock is tried again.
  program.Wait();
  // Gone with the program.
  EXPECT_TRUE(second.Acquire(state, clock)) << second.Problem();
}

}  // namespace
