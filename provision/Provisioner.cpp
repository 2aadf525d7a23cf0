/*
 * Provisions modules in parallel, one ModuleWorker per port on its own thread, and serialises all
 * of their reports. Scan starts a Job for every wanted port that is neither busy nor finished;
 * JoinEnded joins the threads that have ended. The Provisioner is itself the observer the workers
 * report to, and it forwards each call to the added observers under one mutex. OnModuleFinished
 * records the attempt and moves its port from busy to finished. Stop sets the shared flag through
 * stopSignal so that a watching Run wakes at once.
 */
#include "provision/Provisioner.h"

#include <algorithm>

#include "provision/ModuleWorker.h"

// The thread sets ended after the worker returns, so that JoinEnded(false) joins only threads that
// will not block it.
struct Provisioner::Job {
  std::unique_ptr<ModuleWorker> worker;
  std::thread thread;
  std::atomic<bool> ended{false};
};

Provisioner::Provisioner(HidBackend& backend, Clock& clock, const ProvisionPlan& plan, Options options)
    : bus(backend), clock(clock), plan(plan), options(std::move(options)) {}

// Raising the flag and joining every thread before the members go keeps any worker from outliving
// the bus, plan or flag it holds by reference; observers get no OnStopRequested here.
Provisioner::~Provisioner() {
  stopSignal.Publish([this] { stopRequested.store(true, std::memory_order_release); });
  JoinEnded(true);
}

void Provisioner::AddObserver(ProvisionObserver& observer) {
  std::lock_guard<std::mutex> guard(mutex);
  observers.push_back(&observer);
}

bool Provisioner::Wanted(const HidInterfaceInfo& module) const {
  return options.only.empty() || module.path == options.only || module.portLocation == options.only;
}

bool Provisioner::Run() {
  Scan();
  if (options.watch) {
    while (!StopRequested()) {
      // Wakes after pollInterval, or earlier when Stop publishes through stopSignal.
      clock.WaitFor(stopSignal, [this] { return StopRequested(); }, options.pollInterval);
      JoinEnded(false);
      if (!StopRequested()) Scan();
    }
  }
  JoinEnded(true);
  std::lock_guard<std::mutex> guard(mutex);
  // No attempt at all counts as failure; one Failed or Stopped attempt makes the whole run false.
  return !records.empty() && std::all_of(records.begin(), records.end(), [](const ModuleRecord& r) {
    return r.outcome == ModuleRecord::Outcome::Done;
  });
}

void Provisioner::Stop() {
  bool first = false;
  // The exchange reports whether the flag was still false, so only the first of several Stop calls
  // notifies the observers.
  stopSignal.Publish([&] { first = !stopRequested.exchange(true, std::memory_order_acq_rel); });
  if (!first) return;
  std::lock_guard<std::mutex> guard(mutex);
  for (ProvisionObserver* observer : observers) observer->OnStopRequested();
}

void Provisioner::Scan() {
  const std::vector<HidInterfaceInfo> modules = bus.Modules();
  // The bus is listed before the lock is taken, so workers reporting meanwhile are not held up by
  // the enumeration.
  std::lock_guard<std::mutex> guard(mutex);
  // A port whose module has left, or has come back under a new path, is free for the
  // module plugged in there now.
  std::erase_if(finished, [&](const auto& entry) {
    // An entry survives only while a module with the same port key and the same path is present: a
    // port finished at "/dev/hidraw3" that now shows "/dev/hidraw5" is dropped and taken up again.
    return std::none_of(modules.begin(), modules.end(), [&](const HidInterfaceInfo& m) {
      return ModuleBus::KeyOf(m) == entry.first && m.path == entry.second;
    });
  });
  for (const HidInterfaceInfo& module : modules) {
    const std::string port = ModuleBus::KeyOf(module);
    if (!Wanted(module) || busy.count(port) || finished.count(port)) continue;
    busy.insert(port);
    auto job = std::make_unique<Job>();
    ProvisionObserver& hub = *this;  // the workers report through the run, one call at a time
    // The attempt number counts up per port over the run: the first worker on a port gets 1, a
    // replug gets 2.
    job->worker = std::make_unique<ModuleWorker>(bus, clock, plan, module, ++attempts[port], hub, stopRequested);
    // Watching, the module is taken again when it is plugged in again; otherwise a command does it.
    if (!options.watch && !options.again.empty())
      job->worker->SetAgain(options.again + " --path " + port);
    // The thread gets the raw Job pointer; the Job stays in jobs until JoinEnded has joined that
    // thread.
    Job* raw = job.get();
    job->thread = std::thread([raw] {
      raw->worker->Run();
      raw->ended.store(true, std::memory_order_release);
    });
    jobs.push_back(std::move(job));
  }
}

void Provisioner::JoinEnded(bool all) {
  for (auto it = jobs.begin(); it != jobs.end();) {
    Job& job = **it;
    if (!all && !job.ended.load(std::memory_order_acquire)) {
      ++it;
      continue;
    }
    if (job.thread.joinable()) job.thread.join();
    it = jobs.erase(it);
  }
}

std::vector<ModuleRecord> Provisioner::Records() const {
  std::lock_guard<std::mutex> guard(mutex);
  return records;
}

void Provisioner::OnModuleStarted(const ModuleRecord& record) {
  std::lock_guard<std::mutex> guard(mutex);
  for (ProvisionObserver* observer : observers) observer->OnModuleStarted(record);
}

void Provisioner::OnProgress(const ModuleRecord& record, const std::string& step, int64_t current, int64_t total) {
  std::lock_guard<std::mutex> guard(mutex);
  for (ProvisionObserver* observer : observers) observer->OnProgress(record, step, current, total);
}

void Provisioner::OnStepEnded(const ModuleRecord& record) {
  std::lock_guard<std::mutex> guard(mutex);
  for (ProvisionObserver* observer : observers) observer->OnStepEnded(record);
}

void Provisioner::OnModuleFinished(const ModuleRecord& record) {
  std::lock_guard<std::mutex> guard(mutex);
  records.push_back(record);
  // The port leaves busy and enters finished together, under the lock, so the next Scan does not
  // start it again while the module is still in place; the last path is kept so a module that
  // re-enumerated during mode switches is matched at its final path.
  busy.erase(record.port);
  finished[record.port] = record.lastPath;
  for (ProvisionObserver* observer : observers) observer->OnModuleFinished(record);
}
