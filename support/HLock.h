#pragma once

#include <mutex>

// A recursive lock: the same thread may take it again while it holds it.
class HLock {
 public:
  HLock() = default;
  virtual ~HLock() = default;
  HLock(const HLock&) = delete;
  HLock& operator=(const HLock&) = delete;

  bool Lock() {
    mutex.lock();
    return true;
  }
  void Unlock() { mutex.unlock(); }

  // Lets std::lock_guard and std::unique_lock hold an HLock.
  void lock() { mutex.lock(); }
  void unlock() { mutex.unlock(); }

 private:
  std::recursive_mutex mutex;
};
