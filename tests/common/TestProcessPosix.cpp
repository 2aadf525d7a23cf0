/*
 * POSIX form of CurrentProcessId: getpid's value widened to unsigned long.
 */
#include "tests/common/TestProcess.h"

#include <unistd.h>

unsigned long CurrentProcessId() { return static_cast<unsigned long>(::getpid()); }
