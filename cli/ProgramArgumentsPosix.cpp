/*
 * Copies argv after the program name, with no conversion.
 */
#include "cli/ProgramArguments.h"

std::vector<std::string> ProgramArguments::Of(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}
