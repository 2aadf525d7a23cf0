#pragma once

#include <string>

// Why a file cannot be used, in the system's own words, for the line under a message:
// "cannot open a.hex: No such file or directory". Nothing is changed by asking.
class FileAccess {
 public:
  // Empty when path names a file that can be read; otherwise "cannot open PATH: REASON".
  // A directory is refused here: read as a file it would look empty.
  static std::string ReadProblem(const std::string& path);
  // Empty when path can be created or replaced as a file; otherwise
  // "cannot create PATH: REASON". An existing file is left as it is.
  static std::string WriteProblem(const std::string& path);
  // "cannot VERB PATH: " and the system's text for the error number.
  static std::string Describe(const char* verb, const std::string& path, int error);
};
