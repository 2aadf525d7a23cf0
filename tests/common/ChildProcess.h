#pragma once

#include <memory>
#include <string>
#include <vector>

// A program of the build (beside the test program in build/bin), started in the working
// folder with nothing on its standard input and its standard output and error in two files,
// for a test that runs it as a user would or acts while it runs. Waited for when it goes,
// after a Terminate if it still runs.
class ChildProcess {
 public:
  struct Setup {
    std::string outFile;
    std::string errFile;
    // On Windows, in a process group of its own, which the Ctrl-C that Interrupt and
    // Terminate send to the test's other programs does not reach; it cannot be stopped then.
    bool apart = false;
    // Environment variables the program does not get (a display, a chosen Qt platform).
    std::vector<std::string> without;
  };

  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const Setup& setup);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const;
  // The process id the system gave it (what a lock file names).
  long Id() const;
  // Ctrl-C as the user presses it: SIGINT, or the console's Ctrl-C event on Windows, which
  // reaches every program the test started that still runs.
  void Interrupt();
  // SIGTERM; on Windows the Ctrl-C event too, the one request a program can send another.
  void Terminate();
  // Ends it at once, as a crash or the task manager would: SIGKILL, TerminateProcess.
  void Kill();
  // Whether it has ended, without waiting.
  bool Ended();
  // Waits for the end: the exit status, or 128 + the signal that ended it.
  int Wait();

  // The path of the build's program `name` (without ".exe"), beside the test program.
  static std::string Beside(const std::string& name);

 private:
  struct Platform;
  std::unique_ptr<Platform> platform;
  int status = -1;
  bool ended = false;
};
