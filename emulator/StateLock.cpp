#include "emulator/StateLock.h"

#include "support/FileAccess.h"

StateLock::~StateLock() { Release(); }

void StateLock::Release() {
  if (file == -1) return;
  // Emptied first: a holder named after it has gone would send the user after a ghost.
  CloseFile(held);
  file = -1;
  held = false;
}

std::string StateLock::HolderText() const {
  std::string text = ReadHolder();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\0'))
    text.pop_back();
  const size_t space = text.find(' ');
  if (text.empty()) return "another process uses it";
  if (space == std::string::npos) return "process " + text + " uses it";
  return "process " + text.substr(0, space) + " (" + text.substr(space + 1) + ") uses it";
}

std::string StateLock::Beside(const std::string& statePath, const std::string& suffix) {
  // Beside the file a link leads to, which is the one saved: every name for it shares a lock.
  const FileAccess::Destination state = FileAccess::DestinationOf(statePath);
  return (state.kind == FileAccess::Destination::Kind::File ? state.path : statePath) + suffix;
}

bool StateLock::Acquire(const std::string& statePath, Clock& clock, Clock::Duration wait) {
  Release();
  problem.clear();
  busy = false;
  const std::string lockPath = Beside(statePath, ".lock");
  int error = 0;
  if (!OpenFile(lockPath, error)) {
    problem = FileAccess::Describe("create", lockPath, error);
    return false;
  }
  const Clock::Duration start = clock.Now();
  for (;;) {
    const Attempt attempt = TryLock(error);
    if (attempt == Attempt::Locked) break;
    if (attempt == Attempt::Failed || clock.Now() - start >= wait) {
      busy = attempt == Attempt::Busy;
      problem =
          attempt == Attempt::Failed ? FileAccess::Describe("lock", lockPath, error) : HolderText();
      Release();
      return false;
    }
    clock.Sleep(kRetry);
  }
  held = true;
  // Should the name not be written, the lock holds all the same; only a waiting process's
  // message lacks it.
  WriteHolder(OwnProcess() + "\n");
  return true;
}
