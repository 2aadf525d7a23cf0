/*
 * Runs the command line through a CommandRunner that writes to stdout and stderr, and exits with
 * what Close returns for Main's status.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CommandRunner.h"
#include "cli/ProgramArguments.h"

int main(int argc, char** argv) {
  CommandRunner runner(stdout, stderr);
  return runner.Close(runner.Main(ProgramArguments::Of(argc, argv)));
}
