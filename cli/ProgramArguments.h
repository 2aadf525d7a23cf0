#pragma once

#include <string>
#include <vector>

// The program's arguments as UTF-8, the way every name is held inside the tool.
class ProgramArguments {
 public:
  // The arguments after the program's name. Windows hands main() its arguments in the
  // local code page, where a name beyond it is lost; there they are read as UTF-16 instead.
  static std::vector<std::string> Of(int argc, char** argv);
};
