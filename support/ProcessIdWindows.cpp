/*
 * Gives the Windows process number, GetCurrentProcessId's value as long.
 */
#include "support/ProcessId.h"

#include <windows.h>

long ProcessId::Current() { return static_cast<long>(GetCurrentProcessId()); }
