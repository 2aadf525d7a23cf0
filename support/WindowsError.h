#pragma once

// For the Windows sources only: a Windows error code (GetLastError) as the errno value
// that names the same condition, so that a problem reads the same on every platform
// ("No space left on device", not a code number).
int ErrnoFromWindowsError(unsigned long code);
