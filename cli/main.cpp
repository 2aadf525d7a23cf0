#include <cstdio>
#include <string>
#include <vector>

#include "cli/CommandRunner.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return CommandRunner(stdout, stderr).Main(arguments);
}
