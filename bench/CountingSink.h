#pragma once

#include <atomic>

#include "hid/ReportSink.h"

// Counts the reports a channel delivers; a benchmark waits on the count.
class CountingSink : public ReportSink {
 public:
  void OnReport(const HArray&) override {
    reports.fetch_add(1, std::memory_order_release);
    reports.notify_one();
  }
  void OnDeviceLost() override {}
  std::atomic<int> reports{0};
};
