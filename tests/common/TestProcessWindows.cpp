/*
 * Windows form of CurrentProcessId: GetCurrentProcessId's value, returned unchanged.
 */
#include "tests/common/TestProcess.h"

#include <windows.h>

unsigned long CurrentProcessId() { return ::GetCurrentProcessId(); }
