#pragma once

#include <cstdint>
#include <string>

#include "support/Clock.h"

// The one writer of a virtual module's state file: a process that runs on --sim-state FILE
// holds an exclusive lock for its whole run, so that no other process reads the file
// half-saved or saves over what this one does. The lock lives on "FILE.lock" beside it,
// or beside the file a symbolic link FILE leads to (the state file itself is replaced on
// every save, and a lock on the replaced file would lock nothing); the lock file names its
// holder for whoever has to wait.
class StateLock {
 public:
  // How long a second process waits for the holder to finish before it gives up.
  static constexpr Clock::Duration kWait{5000};
  static constexpr Clock::Duration kRetry{50};

  StateLock() = default;
  ~StateLock();
  StateLock(const StateLock&) = delete;
  StateLock& operator=(const StateLock&) = delete;

  // Takes the lock for statePath, waiting up to `wait` on clock. False when another process
  // holds it all that time or the lock file cannot be made; Problem() then says which
  // process ("process 1234 (vorlix4x20-cli serve --simulate ...) uses it") or why.
  bool Acquire(const std::string& statePath, Clock& clock, Clock::Duration wait = kWait);
  void Release();
  const std::string& Problem() const { return problem; }
  // After a failed Acquire: another process holds the lock (rather than the lock file
  // failing).
  bool Busy() const { return busy; }
  // The name of a file that goes with the state file statePath, beside the lock:
  // "FILE" + suffix, or beside the file a link FILE leads to.
  static std::string Beside(const std::string& statePath, const std::string& suffix);

 private:
  std::string HolderText() const;

  // The platform's part (StateLockPosix.cpp, StateLockWindows.cpp).
  enum class Attempt { Locked, Busy, Failed };
  // False when the lock file cannot be opened or made; error says why.
  bool OpenFile(const std::string& lockPath, int& error);
  Attempt TryLock(int& error);
  std::string ReadHolder() const;
  void WriteHolder(const std::string& text);
  // Closes the file, first emptying it when this process holds the lock.
  void CloseFile(bool holder);
  // "PID COMMAND LINE" of this process.
  static std::string OwnProcess();

  std::intptr_t file = -1;  // a descriptor on POSIX systems, a handle on Windows
  bool held = false;
  bool busy = false;
  std::string problem;
};
