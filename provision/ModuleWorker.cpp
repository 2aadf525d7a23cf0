/*
 * Runs one module's provisioning as a chain of steps joined by &&, so the first step that fails or
 * stops ends the chain. Each step goes through Step, which times it, appends a row, tells the
 * observer and on failure calls Finish. Finish sets the outcome only once, so the first Failed or
 * Stopped stands and the final Done leaves it as it is. Device events arrive in OnDeviceEvent:
 * progress goes to the observer under the current step's name, and an operation failure text is
 * kept for WriteVerified. Each write is read back through a temporary HEX file named by process id
 * and port.
 */
#include "provision/ModuleWorker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "protocol/DeviceEventText.h"
#include "protocol/MemoryLayout.h"
#include "protocol/Reports.h"
#include "provision/ProvisionLog.h"
#include "provision/ReadBack.h"
#include "splash/SplashEncoder.h"
#include "support/ProcessId.h"

namespace {

std::string ReadBackFile(const std::string& port) {
  // The process id and the port keep names apart across runs and workers. For example, port
  // "1-2.3" gives a name ending "-1_2_3.hex".
  std::string name = "vorlix4x20-" + std::to_string(ProcessId::Current()) + "-";
  for (char c : port) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  // If the temporary folder cannot be found, the file goes in the current directory.
  return (error ? std::filesystem::path(".") : folder).append(name + ".hex").string();
}

}  // namespace

ModuleWorker::ModuleWorker(ModuleBus& bus, Clock& clock, const ProvisionPlan& plan, const HidInterfaceInfo& module,
                           int attempt, ProvisionObserver& observer, const std::atomic<bool>& stopRequested)
    : bus(bus),
      clock(clock),
      plan(plan),
      module(module),
      observer(observer),
      stopRequested(stopRequested),
      connection(bus, clock, ModuleBus::KeyOf(module), this) {
  // The same key that the connection follows, so the row and the lookups after a switch agree.
  record.port = ModuleBus::KeyOf(module);
  record.path = module.path;
  record.attempt = attempt;
}

void ModuleWorker::Run() {
  record.startedAt = ProvisionLog::UtcNow();
  // Both start at the starting mode, so a run that ends before any switch reports the mode as
  // unchanged.
  record.flasherBefore = record.flasherAfter = ModuleBus::IsFlasher(module);
  observer.OnModuleStarted(record);
  // There is no stop check around Identify, Firmware and BackToNormal: Firmware checks before it
  // switches, and BackToNormal checks only when no firmware was written.
  const bool done = Identify() && Firmware() && BackToNormal() && !StopHere() && Eeprom() && !StopHere() &&
                    Splash() && !StopHere() && Check();
  if (done) Finish(ModuleRecord::Outcome::Done, "");
  // Recorded and released before the observer hears the end, so the row is complete when it is
  // reported.
  record.lastPath = lastPath;
  connection.Release();
  observer.OnModuleFinished(record);
}

bool ModuleWorker::StopHere() {
  if (!stopRequested.load(std::memory_order_acquire)) return false;
  // currentStep names the last step begun, giving for example "stopped after splash".
  Finish(ModuleRecord::Outcome::Stopped, "stopped after " + currentStep);
  return true;
}

void ModuleWorker::Finish(ModuleRecord::Outcome outcome, const std::string& message) {
  if (record.outcome != ModuleRecord::Outcome::Running) return;
  record.outcome = outcome;
  record.message = message;
  // Once the connection has been released, the mode recorded earlier stays.
  record.flasherAfter = connection.Protocol() ? connection.Flasher() : record.flasherAfter;
}

bool ModuleWorker::Step(const std::string& name, const std::function<bool(std::string*)>& body) {
  currentStep = name;
  observer.OnProgress(record, name, 0, 0);
  const Clock::Duration start = clock.Now();
  std::string message;
  const bool ok = body(&message);
  record.steps.push_back({name, ok ? ModuleRecord::StepResult::Ok : ModuleRecord::StepResult::Failed, message,
                          clock.Now() - start});
  observer.OnStepEnded(record);
  // The row's message is prefixed with the step, for example "flasher mode: came back in normal
  // mode".
  if (!ok) Finish(ModuleRecord::Outcome::Failed, name + ": " + message);
  return ok;
}

void ModuleWorker::Skip(const std::string& name, const std::string& why) {
  // A skipped step neither changes currentStep nor calls Finish.
  record.steps.push_back({name, ModuleRecord::StepResult::Skipped, why, Clock::Duration{0}});
  observer.OnStepEnded(record);
}

bool ModuleWorker::Identify() {
  return Step("identify", [this](std::string* message) {
    lastPath = module.path;
    if (!connection.Open(module, message)) return false;
    HIDVorlix4x20& protocol = *connection.Protocol();
    // In flasher mode no version is asked for, so versionBefore stays unknown.
    if (protocol.IsFlasherMode()) {
      *message = "flasher mode";
      return true;
    }
    // It first waits for the answer to the request sent while connecting, and only then asks
    // again, up to kQueryTries times.
    if (!connection.WaitForVersion() && !connection.AskVersion()) {
      *message = "the module does not tell its firmware version";
      return false;
    }
    record.versionBefore = {protocol.VersionMajor(), protocol.VersionMinor()};
    *message = "normal mode, firmware " + ProvisionPlan::VersionText(protocol.VersionMajor(), protocol.VersionMinor());
    return true;
  });
}

bool ModuleWorker::Firmware() {
  // With no firmware in the plan, neither a step nor a skip row is added.
  if (plan.Firmware().empty()) return true;
  const std::optional<ProvisionPlan::Version>& wanted = plan.FirmwareVersion();
  // The step is skipped only when the plan names a version, the module is in normal mode and the
  // version it reported at identify matches.
  if (wanted && !connection.Flasher() && record.versionBefore.major == wanted->major &&
      record.versionBefore.minor == wanted->minor) {
    Skip("firmware", "already " + ProvisionPlan::VersionText(wanted->major, wanted->minor));
    return true;
  }
  // This is the last stop check before the firmware sequence. Past it, the switch, the write and
  // the switch back all run through.
  if (StopHere()) return false;
  // A module that is already in flasher mode gets no switch step.
  if (!connection.Flasher() && !Step("flasher mode", [this](std::string* why) { return SwitchMode(why); })) {
    return false;
  }
  if (!Step("firmware", [this](std::string* why) {
        if (WriteVerified(MEMORY_FLASH, plan.Firmware(), why)) return true;
        // The boot loader stays: a module whose firmware is half written or erased must not
        // be started, and the next attempt finds it ready for the firmware. The row says
        // what failed, what the module holds and what comes next.
        const std::string detail =
            connection.Protocol() ? connection.Protocol()->FailureDetail() : "";
        if (!detail.empty()) *why += ". " + detail;
        // Newlines are flattened so the row's message stays on one line.
        std::replace(why->begin(), why->end(), '\n', ' ');
        // If the module has gone from its port, the advice is to plug it in again. Otherwise the
        // advice is the command to run next, if one was set.
        if (!bus.Find(record.port)) {
          *why += again.empty() ? " Plug it in again to provision it anew."
                                : " Plug it in again and run: " + again;
        } else if (!again.empty()) {
          *why += " Next: " + again;
        }
        return false;
      })) {
    return false;
  }
  // Lets BackToNormal switch back without a stop check, so fresh firmware is always started.
  firmwareWritten = true;
  return true;
}

bool ModuleWorker::BackToNormal() {
  // A module that is already in normal mode needs no step.
  if (!connection.Flasher()) return true;
  // After a firmware write the switch back belongs to it; otherwise it is a step of its own.
  if (!firmwareWritten && StopHere()) return false;
  return Step("normal mode", [this](std::string* why) { return SwitchMode(why); });
}

bool ModuleWorker::Eeprom() {
  if (plan.Eeprom().empty()) return true;
  return Step("eeprom", [this](std::string* why) { return WriteVerified(MEMORY_INTERNAL_EEPROM, plan.Eeprom(), why); });
}

bool ModuleWorker::Splash() {
  if (plan.Splash().empty()) return true;
  return Step("splash", [this](std::string* why) {
    HIDVorlix4x20& protocol = *connection.Protocol();
    // The result is not checked: the budget below is worked out from whatever MaxStxSize holds
    // after the tries.
    AskSplashSizes([](uint16_t maximum, uint16_t) { return maximum != 0; });
    const int32_t budget = SplashBudget(protocol.MaxStxSize());
    if (!MemoryLayout::SplashFits(plan.SplashSize(), budget)) {
      *why = "Splash data too long! The image has " + std::to_string(plan.SplashSize()) +
             " bytes; this module takes fewer than " + std::to_string(budget);
      return false;
    }
    return WriteVerified(MEMORY_SPLASH, plan.SplashImage(), why);
  });
}

bool ModuleWorker::Check() {
  return Step("check", [this](std::string* why) {
    HIDVorlix4x20& protocol = *connection.Protocol();
    // The version fields keep the answer given while connecting; ask again.
    const bool versionAnswered = connection.AskVersion();
    const uint32_t imageSize = plan.SplashSize();
    // A planned splash is accepted only once the stored size, converted to image bytes, equals the
    // plan's image size. With no splash planned, a nonzero maximum is enough.
    AskSplashSizes([&](uint16_t maximum, uint16_t stored) {
      return maximum != 0 &&
             (plan.Splash().empty() || MemoryLayout::SplashImageBytes(stored) == imageSize);
    });
    // Filled even when no answer came, in which case the fields keep an earlier answer.
    record.versionAfter = {protocol.VersionMajor(), protocol.VersionMinor()};
    // In the figures of info and splash upload: the budget and the stored image's bytes.
    record.splashBudget = SplashBudget(protocol.MaxStxSize());
    record.splashStored = MemoryLayout::SplashImageBytes(protocol.StxSize());
    record.flasherAfter = protocol.IsFlasherMode();
    // Both a fresh answer and known major and minor numbers are required.
    if (!versionAnswered || !record.versionAfter.Known()) {
      *why = "the module does not tell its firmware version";
      return false;
    }
    if (!plan.Splash().empty() && *record.splashStored != plan.SplashSize()) {
      *why = "the module reports a stored splash of " + std::to_string(*record.splashStored) +
             " bytes, the image has " + std::to_string(plan.SplashSize());
      return false;
    }
    *why = "firmware " + ProvisionPlan::VersionText(record.versionAfter.major, record.versionAfter.minor);
    const std::optional<ProvisionPlan::Version>& wanted = plan.FirmwareVersion();
    if (wanted && (record.versionAfter.major != wanted->major || record.versionAfter.minor != wanted->minor)) {
      // The bytes are verified, so the plan names another version than its file holds;
      // every later run would write this firmware again.
      *why += ", not the plan's " + ProvisionPlan::VersionText(wanted->major, wanted->minor);
      return false;
    }
    return true;
  });
}

bool ModuleWorker::WriteVerified(int32_t memoryType, const std::string& fileName, std::string* why) {
  HIDVorlix4x20& protocol = *connection.Protocol();
  // Cleared so that a failure text from an earlier operation is not read as this one's.
  operationFailure.clear();
  // The read-back below is this step's check, with its own report line.
  protocol.SetVerifyWrites(false);
  // The write can fail with no failure event; only then is the mode message used.
  if (!protocol.WriteHexFile(true, memoryType, fileName, HIDVorlix4x20::kNoLimit) || !operationFailure.empty()) {
    *why = operationFailure.empty() ? "the module is not in the mode this memory needs" : operationFailure;
    return false;
  }
  // On failure, why is left as ReadBack::Verify leaves it.
  if (!ReadBack::Verify(protocol, memoryType, fileName, ReadBackFile(record.port), why))
    return false;
  *why = "written and verified";
  return true;
}

void ModuleWorker::OnDeviceEvent(bool, int32_t code, int32_t param1, uint32_t param2) {
  switch (code) {
    case EVENT_ERASE_PROGRESS:
    case EVENT_WRITE_PROGRESS:
    case EVENT_READ_PROGRESS:
      // param2 and param1 go to the observer in that order, after the step's label.
      observer.OnProgress(record, currentStep + ": " + DeviceEventText::Progress(code, param1, param2), param2, param1);
      break;
    // Only the most recent failure text is kept.
    case EVENT_OPERATION_FAILED: operationFailure = DeviceEventText::Failure(param1, param2); break;
    default: break;
  }
}

namespace {
const char* ModeName(bool flasher) { return flasher ? "flasher" : "normal"; }

// The switch's own look at the bus: provisioning shows its steps in its table, not here.
class QuietWatch : public ModuleSession::SwitchWatch {
 public:
  void Announce(const std::string&) override {}
  void Progress(Clock::Duration, Clock::Duration) override {}
};
}  // namespace

bool ModuleWorker::SwitchMode(std::string* why) {
  if (!connection.Protocol()) {
    *why = "not connected";
    return false;
  }
  // Taken before the switch, which may release the protocol object.
  const bool wanted = !connection.Flasher();
  QuietWatch watch;
  switch (connection.SwitchMode(watch)) {
    case ModuleSession::Switch::Done:
      // The device path after re-enumeration goes into the row's lastPath.
      lastPath = connection.Descriptor()->DevicePath();
      return true;
    case ModuleSession::Switch::CameBackUnchanged:
      lastPath = connection.Descriptor()->DevicePath();
      // Released so that later code sees no protocol object. Finish then keeps the mode recorded
      // earlier.
      connection.Release();
      *why = std::string("came back in ") + ModeName(!wanted) + " mode";
      if (!wanted) *why += ": it holds no working firmware";
      return false;
    // Both cases fall through to the message that names the port.
    case ModuleSession::Switch::NotBack:
    case ModuleSession::Switch::NotConnected:
      break;
  }
  *why = std::string("did not come back in ") + ModeName(wanted) + " mode at port " + connection.Key();
  return false;
}

bool ModuleWorker::AskSplashSizes(const std::function<bool(uint16_t maximum, uint16_t stored)>& accept) {
  // The protocol object is checked again on each try.
  for (int attempt = 0; connection.Protocol() && attempt < kQueryTries; ++attempt) {
    connection.Protocol()->RequestMaxStxSize();
    if (accept(connection.Protocol()->MaxStxSize(), connection.Protocol()->StxSize())) return true;
  }
  return false;
}
