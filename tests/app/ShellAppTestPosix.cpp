/*
 * Checks the GUI program's command line. ParseArguments is called directly on argument tables, and
 * the fields of the Options it returns are compared. The built program is located beside the
 * running test through /proc/self/exe and started with posix_spawn. RunWithoutDisplay copies the
 * environment without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM, sends standard output and
 * error to files in the temporary directory, waits, reads them back with Slurp and removes them.
 * The last test polls the lock file beside a --sim-state file, checks that a second StateLock is
 * refused and names the program's pid, then ends the program and takes the lock.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/CVorlix4x20App.h"
#include "emulator/StateLock.h"
#include "support/ManualClock.h"
#include "support/Trace.h"
#include "tests/common/TempDir.h"

// The process environment, both filtered for RunWithoutDisplay and passed whole to the program in
// the lock test.
extern char** environ;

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
    // A non-empty expected error ends the case here, so the other fields of failing rows are never
    // compared.
    if (*c.error) continue;
    EXPECT_EQ(options.simulate, c.simulate);
    EXPECT_EQ(options.flasher, c.flasher);
    EXPECT_EQ(options.simState.toStdString(), c.simState);
    EXPECT_EQ(options.simProfile.toStdString(), c.simProfile);
    EXPECT_EQ(options.traceLevel, c.traceLevel);
  }
}

// status stays -1 when posix_spawn fails.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads a whole file; a file that cannot be opened gives an empty string, the same as an empty
// one, which the lock poll below treats as "no holder yet".
std::string Slurp(const char* path) {
  std::string text;
  if (FILE* file = std::fopen(path, "rb")) {
    std::array<char, 4096> chunk;
    // fread returns 0 at end of file or on error, which ends the loop either way.
    for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;) text.append(chunk.data(), n);
    std::fclose(file);
  }
  return text;
}

// The program itself, with no display to be had: no X, no Wayland, Qt's default platform.
ProgramRun RunWithoutDisplay(const std::vector<std::string>& arguments) {
  // /proc/self/exe names the running test binary, so the program is looked for in the same
  // directory.
  const std::string program =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vorlix4x20").string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // argv points into program and arguments, which outlive the spawn; the list ends in the null
  // pointer exec requires.
  argv.push_back(nullptr);
  std::vector<std::string> kept;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // Matching the name with its '=' at position 0 drops DISPLAY=:0 but keeps XDISPLAY=:0.
    if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
        entry.rfind("QT_QPA_PLATFORM=", 0) == 0) {
      continue;
    }
    kept.push_back(entry);
  }
  std::vector<char*> env;
  // env points into kept's strings, so kept must not grow after this loop.
  for (std::string& entry : kept) env.push_back(entry.data());
  env.push_back(nullptr);

  // The names carry the test's pid, so two test processes do not share files; calls within one
  // process reuse the same names, and O_TRUNC clears the previous run's output.
  const std::string outPath = std::filesystem::temp_directory_path() / ("vorlix-gui-" + std::to_string(getpid()));
  const std::string out = outPath + ".out";
  const std::string err = outPath + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, descriptors 1 and 2 are opened on these files before the program runs.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ProgramRun run;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data()) == 0) {
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // A death by signal maps to 128 plus its number, e.g. SIGKILL (9) gives 137, so it never
    // matches the expected 0 or 2.
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = Slurp(out.c_str());
  run.err = Slurp(err.c_str());
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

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
    // expected text always matches.
    EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
    EXPECT_EQ(run.err, c.err);
  }
}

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
  const std::string state = dir.File("m.state");
  const std::string program =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vorlix4x20").string();
  // It quits on its own after a screenshot: a program that took no lock ends the wait below.
  std::vector<std::string> arguments = {program,
                                        "-platform",
                                        "offscreen",
                                        "--simulate",
                                        "--sim-state",
                                        state,
                                        "--screenshot=" + dir.File("shot.png")};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The program's output goes to /dev/null; only its lock and its end matter here.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // Unlike RunWithoutDisplay, the child gets the test's whole environment and is sent to the
  // offscreen platform by argument.
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Up when the lock file names its holder; a program that takes no lock just ends.
  int wstatus = 0;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Polls every 10 ms until the lock file has content or 30 seconds pass; WNOHANG reaps a program
  // that has already ended, and ended records that so it is neither signalled nor waited for
  // again.
  while (Slurp((state + ".lock").c_str()).empty() && std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &wstatus, WNOHANG) == pid) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ManualClock clock;
  StateLock second;
  EXPECT_FALSE(second.Acquire(state, clock)) << "the window took no lock on its state";
  // The refusal's Problem text must hold the program's pid followed by a space, so a longer pid
  // with the same leading digits does not match.
  EXPECT_NE(second.Problem().find("process " + std::to_string(pid) + " "), std::string::npos)
      << second.Problem();
  // Seen: no need to wait for the screenshot.
  if (!ended) {
    // The blocking waitpid after SIGTERM makes sure the program has exited before the lock is
    // tried again.
    kill(pid, SIGTERM);
    waitpid(pid, &wstatus, 0);
  }
  // Gone with the program.
  EXPECT_TRUE(second.Acquire(state, clock)) << second.Problem();
}

}  // namespace
