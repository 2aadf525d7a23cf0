#pragma once

#include "server/Socket.h"

// Wakes the server's loop from its wait when another thread has news for it (a key, the
// stop): a handle that Socket::Wait sees readable once Wake was called.
class Wakeup {
 public:
  Wakeup();
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  Socket::Handle Handle() const { return handle; }
  // Any thread.
  void Wake();
  // The loop's thread, once it woke: readable no longer until the next Wake.
  void Clear();

 private:
  Socket::Handle handle = Socket::kNoHandle;
};
