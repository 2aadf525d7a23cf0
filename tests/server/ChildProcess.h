#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A program the test starts (its output goes to a log file) and ends when it goes out of
// scope: SIGTERM, then its exit is collected.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& arguments, const std::string& logFile);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  bool Started() const { return pid > 0; }
  // True while it runs.
  bool Running();
  // Whether a program is on the PATH.
  static bool Available(const std::string& program);

 private:
  pid_t pid = -1;
};
