#pragma once

#include <string>
#include <vector>

#include "tests/common/ChildProcess.h"

// The real command line (build/bin/vorlix4x20-cli, beside the test program); see
// ChildProcess.
class CliProcess : public ChildProcess {
 public:
  explicit CliProcess(const std::vector<std::string>& arguments,
                      const std::string& outFile = ".cli-out",
                      const std::string& errFile = ".cli-err", bool apart = false)
      : ChildProcess(Program(), arguments, {outFile, errFile, apart, {}}) {}

  static std::string Program() { return Beside("vorlix4x20-cli"); }
};
