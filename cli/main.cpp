#include <cstdio>
#include <string>
#include <vector>

#include "cli/CommandRunner.h"
#include "cli/ProgramArguments.h"

int main(int argc, char** argv) {
  return CommandRunner(stdout, stderr).Main(ProgramArguments::Of(argc, argv));
}
