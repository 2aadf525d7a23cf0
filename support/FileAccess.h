#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// Where a file's name reaches the operating system. Names are UTF-8 throughout the tool;
// Windows gets them as UTF-16, so a name beyond ASCII opens the same file everywhere. The
// problems say why a file cannot be used, in the system's own words, for the line under a
// message: "cannot open a.hex: No such file or directory". Nothing is changed by asking.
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

  // std::fopen for a UTF-8 name; errno says why on failure.
  static FILE* Open(const std::string& path, const char* mode);
  // The path std::filesystem and the file streams take for a UTF-8 name.
  static std::filesystem::path PathOf(const std::string& path);
  // A path from std::filesystem back to UTF-8.
  static std::string NameOf(const std::filesystem::path& path);
  static bool IsDirectory(const std::string& path);
};
