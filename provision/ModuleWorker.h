#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "protocol/HIDGraphics.h"
#include "provision/ModuleRecord.h"
#include "provision/ProvisionObserver.h"
#include "provision/ProvisionPlan.h"
#include "session/ModuleBus.h"
#include "session/ModuleSession.h"
#include "support/Clock.h"

// Provisions one module, on the thread that calls Run, through a connection of its own:
// identify; firmware (in flasher mode, skipped when the module already runs the plan's
// version); back to normal mode; EEPROM; splash; read the version and splash sizes back.
// Every write is verified. A failed firmware write leaves the module in flasher mode.
//
// A stop request is honoured between steps. What cannot be cut safely runs to its end:
// a write under way, and the firmware together with the switches around it (a module
// left in the boot loader with a fresh firmware would look failed).
class ModuleWorker : public HIDGraphics {
 public:
  ModuleWorker(ModuleBus& bus, Clock& clock, const ProvisionPlan& plan, const HidInterfaceInfo& module,
               int attempt, ProvisionObserver& observer, const std::atomic<bool>& stopRequested);

  // The command that provisions this module again, named when its firmware write fails.
  void SetAgain(std::string command) { again = std::move(command); }
  void Run();
  const ModuleRecord& Record() const { return record; }

  void OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) override;

 private:
  bool Identify();
  bool Firmware();
  bool BackToNormal();
  bool Eeprom();
  bool Splash();
  bool Check();

  // Runs one step: body returns false with a message on failure.
  bool Step(const std::string& name, const std::function<bool(std::string*)>& body);
  void Skip(const std::string& name, const std::string& why);
  // Writes the file into the memory and verifies it; false with the reason.
  bool WriteVerified(int32_t memoryType, const std::string& fileName, std::string* why);
  void Finish(ModuleRecord::Outcome outcome, const std::string& message);
  bool StopHere();
  // Switches to the other mode and follows the module to its port; false with the reason
  // when it did not come back, or came back in the mode it left.
  bool SwitchMode(std::string* why);
  // Asks for the splash sizes until accept holds for the answer (at most kQueryTries
  // times): a module may let a query's answer come too late.
  bool AskSplashSizes(const std::function<bool(uint16_t maximum, uint16_t stored)>& accept);

  static constexpr int kQueryTries = 3;

  ModuleBus& bus;
  Clock& clock;
  const ProvisionPlan& plan;
  HidInterfaceInfo module;
  ProvisionObserver& observer;
  const std::atomic<bool>& stopRequested;
  ModuleSession connection;
  std::string lastPath;
  ModuleRecord record;
  std::string currentStep;
  std::string operationFailure;
  std::string again;
  bool firmwareWritten = false;  // the text of the last failed memory operation
};
