#pragma once

// The running program's process number, to keep its scratch names apart from another
// copy's.
class ProcessId {
 public:
  static long Current();
};
