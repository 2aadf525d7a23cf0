#pragma once

#include <cstdint>
#include <string>

#include "provision/ModuleRecord.h"

// Watches a provisioning run. Calls come from the modules' worker threads, one at a time
// (the run serialises them), so an observer needs no lock of its own; they must return
// soon, since the worker waits meanwhile.
class ProvisionObserver {
 public:
  virtual ~ProvisionObserver() = default;

  virtual void OnModuleStarted(const ModuleRecord& record) = 0;
  // The step under way and its progress (total 0: no count).
  virtual void OnProgress(const ModuleRecord& record, const std::string& step, int64_t current, int64_t total) = 0;
  // A step has ended; record.steps.back() says how.
  virtual void OnStepEnded(const ModuleRecord& record) = 0;
  virtual void OnModuleFinished(const ModuleRecord& record) = 0;
  // Stop was asked for (once): the steps under way end, no new one begins.
  virtual void OnStopRequested() {}
};
