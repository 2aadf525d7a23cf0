#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <algorithm>
#include <string>
#include <vector>

#include "hid/HidBackend.h"
#include "hid/ModuleIdentity.h"
#include "hid/ReportSink.h"
#include "support/HArray.h"

// A module whose answers come from the fuzz input. Each request the host writes takes the
// next script byte:
//   0xFF  the module leaves the bus at this request
//   0xFE  no answer
//   0xFD  the answer a sound module gives (so that inputs reach the later requests)
//   n     an answer of n bytes (at most 64) taken from the script
// An exhausted script answers nothing. Answers go straight to the sink from inside the
// write, before the host starts waiting: every run is deterministic, no thread races the
// script.
class ScriptedModule : public HidBackend {
 public:
  struct Script {
    std::mutex mutex;
    std::condition_variable interrupted;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    ReportSink* sink = nullptr;  // null: requests are taken but not answered
    bool gone = false;
    uint64_t interrupts = 0;
    int requests = 0;
  };

  explicit ScriptedModule(bool flasher) : state(std::make_shared<Script>()) {
    info.path = flasher ? "scripted:flasher" : "scripted:normal";
    info.vendorId = MODULE_VENDOR_ID;
    info.productId = flasher ? MODULE_PRODUCT_ID_FLASHER : MODULE_PRODUCT_ID_NORMAL;
    info.manufacturer = MODULE_MANUFACTURER;
    info.product = flasher ? MODULE_FLASHER_PRODUCT : MODULE_PRODUCT;
    info.inputReportLength = info.outputReportLength = flasher ? 37 : 64;
  }

  void Begin(const uint8_t* data, size_t size, ReportSink* sink) {
    std::lock_guard<std::mutex> guard(state->mutex);
    state->data = data;
    state->size = size;
    state->pos = 0;
    state->sink = sink;
    state->gone = false;
    state->requests = 0;
  }
  void End() { Begin(nullptr, 0, nullptr); }
  int Requests() const { return state->requests; }

  std::vector<HidInterfaceInfo> Enumerate() override { return {info}; }
  std::unique_ptr<HidConnection> Open(const std::string&, int*) override {
    return std::make_unique<Connection>(state);
  }

  // The answer of a sound module to a memory request: erase and write requests are
  // repeated, a read request gets its header, the count and that many bytes.
  static std::vector<uint8_t> SoundAnswer(const uint8_t* request, size_t length) {
    std::vector<uint8_t> answer(request, request + length);
    const uint8_t id = length ? request[0] : 0;
    const bool flasherRead = id == 0xF3;
    const bool normalRead = id == 0xA1 || id == 0xA3 || id == 0xB3;
    if (flasherRead || normalRead) {
      const size_t countAt = flasherRead ? 4 : 3;
      if (length > countAt) {
        const uint8_t n = request[countAt];
        for (size_t i = countAt + 1; i < length; ++i) answer[i] = static_cast<uint8_t>(i * 7 + n);
      }
    }
    return answer;
  }

 private:
  class Connection : public HidConnection {
   public:
    explicit Connection(std::shared_ptr<Script> state) : state(std::move(state)) {}

    int Read(uint8_t*, size_t, int timeoutMs) override {
      std::unique_lock<std::mutex> lock(state->mutex);
      const uint64_t seen = state->interrupts;
      state->interrupted.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return state->interrupts != seen || state->gone; });
      return state->gone ? kGone : 0;
    }

    int Write(const uint8_t* data, size_t length) override {
      std::vector<uint8_t> answer;
      ReportSink* sink;
      {
        std::lock_guard<std::mutex> guard(state->mutex);
        if (state->gone) return kGone;
        sink = state->sink;
        if (!sink) return static_cast<int>(length);
        ++state->requests;
        if (state->pos >= state->size) return static_cast<int>(length);
        const uint8_t op = state->data[state->pos++];
        if (op == 0xFF) {
          state->gone = true;
          state->interrupted.notify_all();
          return kGone;
        }
        if (op == 0xFE) return static_cast<int>(length);
        if (op == 0xFD) {
          answer = SoundAnswer(data, length);
        } else {
          const size_t n = std::min<size_t>({op, 64, state->size - state->pos});
          answer.assign(state->data + state->pos, state->data + state->pos + n);
          state->pos += n;
        }
      }
      HArray report;
      report.Assign(answer.data(), static_cast<int64_t>(answer.size()));
      sink->OnReport(report);
      return static_cast<int>(length);
    }

    void Interrupt() override {
      std::lock_guard<std::mutex> guard(state->mutex);
      ++state->interrupts;
      state->interrupted.notify_all();
    }

   private:
    std::shared_ptr<Script> state;
  };

  HidInterfaceInfo info;
  std::shared_ptr<Script> state;
};
