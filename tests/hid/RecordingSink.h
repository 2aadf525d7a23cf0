#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "hid/ReportSink.h"

// A protocol object's stand-in: records what the channel delivers and lets a test wait
// for it (real time; the wait only runs out when a test fails).
class RecordingSink : public ReportSink {
 public:
  void OnReport(const HArray& report) override {
    std::lock_guard<std::mutex> guard(mutex);
    reports.emplace_back(report.Data(), report.Data() + report.Size());
    changed.notify_all();
  }
  void OnDeviceLost() override {
    std::lock_guard<std::mutex> guard(mutex);
    ++lost;
    changed.notify_all();
  }

  bool WaitForReports(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return reports.size() >= n; });
  }
  bool WaitForLoss(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return lost > 0; });
  }
  std::vector<std::vector<uint8_t>> Reports() {
    std::lock_guard<std::mutex> guard(mutex);
    return reports;
  }
  int Lost() {
    std::lock_guard<std::mutex> guard(mutex);
    return lost;
  }

 private:
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::vector<uint8_t>> reports;
  int lost = 0;
};
