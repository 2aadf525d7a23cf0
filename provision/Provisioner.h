#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hid/HidBackend.h"
#include "session/ModuleBus.h"
#include "provision/ModuleRecord.h"
#include "provision/ProvisionObserver.h"
#include "provision/ProvisionPlan.h"
#include "support/Clock.h"
#include "support/Signal.h"

class ModuleWorker;

// Provisions every module on the bus with one plan, each on a thread of its own, so that a
// module that fails, hangs or is unplugged never holds up the others.
//
// A module is provisioned once per time it is plugged in: while its worker runs, the
// module's comings and goings at its port are the worker's (mode switches); once the
// worker has ended, the port is taken up again only after the module has left the bus or
// re-enumerated.
class Provisioner : private ProvisionObserver {
 public:
  struct Options {
    bool watch = false;  // keep provisioning modules as they are plugged in, until Stop
    std::string only;    // a device path or port location: provision that module alone
    Clock::Duration pollInterval{1000};  // how often --watch looks at the bus
    // The command that provisions by this plan, named in a failed module's row as the
    // next step (with "--path PORT" for that module); empty: none is named.
    std::string again;
  };

  Provisioner(HidBackend& backend, Clock& clock, const ProvisionPlan& plan, Options options);
  ~Provisioner() override;
  Provisioner(const Provisioner&) = delete;
  Provisioner& operator=(const Provisioner&) = delete;

  // Called from the workers' threads, one call at a time. Add before Run.
  void AddObserver(ProvisionObserver& observer);

  // Provisions the modules attached now (and, watching, those plugged in later) and
  // returns when their workers have ended (watching: after Stop). True when every attempt
  // succeeded; false also when there was none.
  bool Run();
  // From any thread: no step begins after this; the steps under way that cannot be cut
  // end first.
  void Stop();
  bool StopRequested() const { return stopRequested.load(std::memory_order_acquire); }

  // The attempts that have ended, in the order they ended.
  std::vector<ModuleRecord> Records() const;

 private:
  struct Job;

  bool Wanted(const HidInterfaceInfo& module) const;
  // Starts workers for the modules whose ports are free; forgets ports that are empty.
  void Scan();
  void JoinEnded(bool all);

  void OnModuleStarted(const ModuleRecord& record) override;
  void OnProgress(const ModuleRecord& record, const std::string& step, int64_t current, int64_t total) override;
  void OnStepEnded(const ModuleRecord& record) override;
  void OnModuleFinished(const ModuleRecord& record) override;

  ModuleBus bus;
  Clock& clock;
  const ProvisionPlan plan;  // a copy: callers may pass a temporary, the workers outlive the call
  Options options;
  std::vector<ProvisionObserver*> observers;
  std::vector<std::unique_ptr<Job>> jobs;
  std::set<std::string> busy;      // ports whose worker runs
  // Ports whose worker has ended, with the module's path then: the port is free again once
  // the module has left, or shows up under another path (it was plugged in again).
  std::map<std::string, std::string> finished;
  std::map<std::string, int> attempts;
  std::vector<ModuleRecord> records;
  mutable std::mutex mutex;  // observers, records, busy
  std::atomic<bool> stopRequested{false};
  Signal stopSignal;
};
