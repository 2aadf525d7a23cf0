#pragma once

// This test program's process id, as the system shows it to other processes.
unsigned long CurrentProcessId();
