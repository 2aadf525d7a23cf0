#pragma once

#include "cli/CliRequest.h"
#include "cli/Console.h"

class ModuleEmulator;
class SplashItemVector;

// The commands that need no module: compare, splash show, header, compile and decompile,
// and sim show,
// which reads the virtual module without connecting to it.
class OfflineCommands {
 public:
  explicit OfflineCommands(const Console& console) : console(console) {}

  // Exit status of the command.
  int Run(const CliRequest& request);
  int SimShow(const ModuleEmulator& module);

  // A display row for a terminal, each code as the character the display draws (UTF-8):
  // custom characters (0..15) as \0..\7, code 5C (a backslash in typed text) doubled.
  static std::string ShowRow(const std::string& row);

 private:
  int Compare(const CliRequest& request);
  int SplashShow(const std::string& fileName);
  // Reads the splash image of a HEX file into items. A file that is no image is said to be
  // none here; an image that does not decode is for the caller to report (items holds what
  // decoded before the fault).
  enum class Loaded { kItems, kNoImage, kUndecodable };
  Loaded LoadImageItems(const std::string& fileName, SplashItemVector& items);
  // Writes the C header to output, or to SplashContent.h when it is empty.
  int SplashHeader(const std::string& fileName, const std::string& output);
  // The image of a splash script, by default beside it with .hex for .splash.
  int SplashCompile(const CliRequest& request);
  // The script of an image, by default on standard output.
  int SplashDecompile(const std::string& fileName, const std::string& output);
  // What a command wrote, on standard output unless the data went there.
  void Wrote(const std::string& output, const std::string& summary);

  const Console& console;
};
