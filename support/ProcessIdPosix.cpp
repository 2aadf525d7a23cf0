/*
 * Gives the POSIX process number, getpid's value widened to long.
 */
#include "support/ProcessId.h"

#include <unistd.h>

long ProcessId::Current() { return static_cast<long>(getpid()); }
