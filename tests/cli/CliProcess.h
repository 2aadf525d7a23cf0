#pragma once

#include <memory>
#include <string>
#include <vector>

// The real program (build/bin/vorlix4x20-cli, beside the test program), started in the
// working folder with its standard output and error in two files, for a test that acts
// while it runs. Waited for when it goes, after a Terminate if it still runs.
class CliProcess {
 public:
  // apart: on Windows, in a process group of its own, which the Ctrl-C that Interrupt and
  // Terminate send to the test's other programs does not reach; it cannot be stopped then.
  explicit CliProcess(const std::vector<std::string>& arguments,
                      const std::string& outFile = ".cli-out",
                      const std::string& errFile = ".cli-err", bool apart = false);
  ~CliProcess();
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  bool Started() const;
  // Ctrl-C as the user presses it: SIGINT, or the console's Ctrl-C event on Windows, which
  // reaches every program the test started that still runs.
  void Interrupt();
  // SIGTERM; on Windows the Ctrl-C event too, the one request a program can send another.
  void Terminate();
  // Waits for the end: the exit status, or 128 + the signal that ended it.
  int Wait();

  static std::string Program();

 private:
  struct Platform;
  std::unique_ptr<Platform> platform;
  int status = -1;
  bool ended = false;
};
