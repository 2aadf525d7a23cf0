/*
 * Wraps another backend so that tests can run actions around chosen output reports. Every
 * connection it opens forwards reads and interrupts unchanged. Each write first asks the backend
 * which triggers are due, runs their before actions, writes through the inner connection, then
 * runs their after actions. A trigger names a path prefix, a report id, and which matching write,
 * counted from 1, fires it. That count lives in the trigger and is shared by all connections under
 * the prefix.
 */
#include "hid/ReportTriggerBackend.h"

class ReportTriggerBackend::Connection : public HidConnection {
 public:
  Connection(ReportTriggerBackend& owner, std::string path, std::unique_ptr<HidConnection> inner)
      : owner(owner), path(std::move(path)), inner(std::move(inner)) {}

  int Read(uint8_t* buffer, size_t capacity, int timeoutMs) override { return inner->Read(buffer, capacity, timeoutMs); }
  void Interrupt() override { inner->Interrupt(); }

  int Write(const uint8_t* data, size_t length) override {
    // Due returns copies, so the actions run without the backend's mutex held.
    const std::vector<Trigger> due = owner.Due(path, data, length);
    for (const Trigger& trigger : due) {
      if (trigger.before) trigger.before(data, length);
    }
    // The inner result is returned unchanged, whatever the actions did.
    const int result = inner->Write(data, length);
    for (const Trigger& trigger : due) {
      if (trigger.after) trigger.after(data, length);
    }
    return result;
  }

 private:
  ReportTriggerBackend& owner;
  std::string path;
  std::unique_ptr<HidConnection> inner;
};

ReportTriggerBackend::ReportTriggerBackend(HidBackend& inner) : inner(inner) {}

ReportTriggerBackend::~ReportTriggerBackend() = default;

void ReportTriggerBackend::AddTrigger(std::string pathPrefix, uint8_t reportId, int occurrence, Action before,
                                      Action after) {
  std::lock_guard<std::mutex> guard(mutex);
  triggers.push_back({std::move(pathPrefix), reportId, occurrence, std::move(before), std::move(after)});
}

void ReportTriggerBackend::UnplugAt(std::string pathPrefix, uint8_t reportId, int occurrence, ModuleEmulator& module) {
  // The module is captured by reference, so it must outlive every write that can still reach this
  // trigger; it is unplugged before the write is passed on.
  AddTrigger(std::move(pathPrefix), reportId, occurrence, [&module](const uint8_t*, size_t) { module.Unplug(); });
}

void ReportTriggerBackend::KeepEepromAt(std::string pathPrefix, int occurrence, ModuleEmulator& module) {
  constexpr uint8_t kEepromWrite = 0xA4;  // id, address (2 bytes, little-endian), count, data
  // The before action saves the EEPROM bytes the write will cover, at the address in bytes 1 and 2
  // and the count in byte 3. The after action writes them back, so the write goes through yet the
  // EEPROM keeps its old content. Both actions share this saved copy.
  auto kept = std::make_shared<std::vector<uint8_t>>();
  auto address = [](const uint8_t* report) { return static_cast<uint32_t>(report[1] | report[2] << 8); };
  AddTrigger(
      std::move(pathPrefix), kEepromWrite, occurrence,
      [&module, kept, address](const uint8_t* report, size_t length) {
        if (length >= 4) *kept = module.ReadMemory(ModuleEmulator::Memory::Eeprom, address(report), report[3]);
      },
      [&module, kept, address](const uint8_t* report, size_t length) {
        if (length >= 4) module.WriteMemory(ModuleEmulator::Memory::Eeprom, address(report), *kept);
      });
}

std::vector<ReportTriggerBackend::Trigger> ReportTriggerBackend::Due(const std::string& path, const uint8_t* data,
                                                                     size_t length) {
  std::vector<Trigger> due;
  // An empty write has no report id and fires nothing.
  if (length == 0) return due;
  std::lock_guard<std::mutex> guard(mutex);
  for (Trigger& trigger : triggers) {
    if (data[0] != trigger.reportId || path.rfind(trigger.pathPrefix, 0) != 0) continue;
    // seen counts every matching write and only equality fires, so a trigger fires once: with
    // occurrence 2, the second write of that id fires and later ones do not.
    if (++trigger.seen == trigger.occurrence) due.push_back(trigger);
  }
  return due;
}

std::vector<HidInterfaceInfo> ReportTriggerBackend::Enumerate() { return inner.Enumerate(); }

std::unique_ptr<HidConnection> ReportTriggerBackend::Open(const std::string& path, int* error) {
  std::unique_ptr<HidConnection> connection = inner.Open(path, error);
  if (!connection) return nullptr;
  // The wrapper keeps a reference to this backend, which must outlive the connection.
  return std::make_unique<Connection>(*this, path, std::move(connection));
}
