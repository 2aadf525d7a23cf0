#pragma once

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "hid/HidBackend.h"

// A HID backend whose single interface does what the test says: each read takes the next
// scripted step (bytes, or a result code such as kGone) or blocks until there is one;
// writes are logged and answered with a scripted result. Its reads are a byte stream
// unless the test asks for whole reports.
class ScriptedBackend : public HidBackend {
 public:
  using Step = std::variant<std::vector<uint8_t>, int>;

  // --- the script ---
  void Push(Step step) {
    std::lock_guard<std::mutex> guard(mutex);
    steps.push_back(std::move(step));
    changed.notify_all();
  }
  // Every later read returns this code at once (kError: a broken read, kGone: unplugged).
  void FailReads(int code) {
    std::lock_guard<std::mutex> guard(mutex);
    readFailure = code;
    changed.notify_all();
  }
  void SetWriteResult(int code) {  // 0: write succeeds
    std::lock_guard<std::mutex> guard(mutex);
    writeResult = code;
  }
  void SetFraming(HidConnection::Framing f) {
    std::lock_guard<std::mutex> guard(mutex);
    framing = f;
  }
  void SetOpenError(int error) {
    std::lock_guard<std::mutex> guard(mutex);
    openError = error;
  }

  // --- what happened ---
  std::vector<std::vector<uint8_t>> Written() {
    std::lock_guard<std::mutex> guard(mutex);
    return written;
  }
  // Waits until the reader has taken every scripted step and asks for more.
  bool WaitUntilReaderIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return steps.empty() && waitingReads > 0; });
  }
  int Opens() {
    std::lock_guard<std::mutex> guard(mutex);
    return opens;
  }

  std::vector<HidInterfaceInfo> Enumerate() override { return {}; }

  std::unique_ptr<HidConnection> Open(const std::string&, int* error) override {
    std::lock_guard<std::mutex> guard(mutex);
    ++opens;
    if (openError) {
      *error = openError;
      return nullptr;
    }
    return std::make_unique<Connection>(*this);
  }

 private:
  class Connection : public HidConnection {
   public:
    explicit Connection(ScriptedBackend& owner) : owner(owner) {}
    Framing ReadFraming() const override {
      std::lock_guard<std::mutex> guard(owner.mutex);
      return owner.framing;
    }
    int Read(uint8_t* buffer, size_t capacity, int timeoutMs) override {
      std::unique_lock<std::mutex> lock(owner.mutex);
      ++owner.waitingReads;
      owner.changed.notify_all();
      bool ready = owner.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return interrupted || owner.readFailure || !owner.steps.empty();
      });
      --owner.waitingReads;
      if (interrupted || !ready) return 0;
      if (owner.readFailure) return owner.readFailure;
      Step step = std::move(owner.steps.front());
      owner.steps.pop_front();
      owner.changed.notify_all();
      if (const int* code = std::get_if<int>(&step)) return *code;
      const std::vector<uint8_t>& bytes = std::get<std::vector<uint8_t>>(step);
      size_t n = std::min(capacity, bytes.size());
      std::copy_n(bytes.begin(), n, buffer);
      return static_cast<int>(n);
    }
    int Write(const uint8_t* data, size_t length) override {
      std::lock_guard<std::mutex> guard(owner.mutex);
      if (owner.writeResult) return owner.writeResult;
      owner.written.emplace_back(data, data + length);
      return static_cast<int>(length);
    }
    void Interrupt() override {
      std::lock_guard<std::mutex> guard(owner.mutex);
      interrupted = true;
      owner.changed.notify_all();
    }

   private:
    ScriptedBackend& owner;
    bool interrupted = false;  // guarded by owner.mutex
  };

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Step> steps;
  std::vector<std::vector<uint8_t>> written;
  int readFailure = 0;
  int writeResult = 0;
  int openError = 0;
  HidConnection::Framing framing = HidConnection::Framing::Stream;
  int opens = 0;
  int waitingReads = 0;
};
