#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A program the test starts (its output goes to a log file) and ends when it goes out of
// scope: SIGTERM, then its exit is collected.
class ClientProgram {
 public:
  ClientProgram(const std::vector<std::string>& arguments, const std::string& logFile);
  ~ClientProgram();
  ClientProgram(const ClientProgram&) = delete;
  ClientProgram& operator=(const ClientProgram&) = delete;
  bool Started() const { return pid > 0; }
  // True while it runs.
  bool Running();
  // Whether a program is on the PATH.
  static bool Available(const std::string& program);

 private:
  pid_t pid = -1;
};
