#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include "cli/CliRequest.h"
#include "cli/Console.h"
#include "cli/ProgressBar.h"
#include "protocol/HIDGraphics.h"

class HIDVorlix4x20;
class OperationStop;
class ModuleConnection;

// The commands that talk to a module. As the protocol's event sink it shows progress on
// the bar and the outcome of memory operations with the GUI's texts.
class DeviceCommands : public HIDGraphics {
 public:
  DeviceCommands(const Console& console, ProgressBar& progress);

  // selftest: the virtual module's user, who presses a key when asked (--simulate), and
  // where the answer to selftest's question comes from.
  void SetKeyPresser(std::function<void()> presser) { keyPresser = std::move(presser); }
  // Where Ctrl-C during a memory operation goes; null: nowhere of ours.
  void SetStop(OperationStop* watch) { stop = watch; }
  void SetAnswers(FILE* in) { answers = in; }

  // Connects (list: to each module in turn), checks the mode, runs the command. Exit status.
  int Run(const CliRequest& request, ModuleConnection& connection);

  void OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) override;

  // The text for a search that found no module, or none that may be opened.
  static std::string NotFoundText(bool lackedPermission);
  // Why a module that is attached cannot be opened, and what to do about it.
  static std::string PermissionText();

 private:
  int Connect(const CliRequest& request, ModuleConnection& connection);
  int List(ModuleConnection& connection);
  int Info(ModuleConnection& connection);
  int Mode(const CliRequest& request, ModuleConnection& connection);
  int Memory(const CliRequest& request, ModuleConnection& connection);
  // Whether a memory operation may begin on protocol: false, said, when Ctrl-C came first.
  bool BeginOperation(HIDVorlix4x20& protocol);
  // Ends it: kExitInterrupted when a second Ctrl-C stopped it, status otherwise.
  int EndOperation(int status);
  int SplashUpload(const std::string& fileName, ModuleConnection& connection);
  int SplashDownload(const std::string& fileName, ModuleConnection& connection);
  int Display(const CliRequest& request, ModuleConnection& connection);
  int RunSelfTest(const CliRequest& request, ModuleConnection& connection);
  static std::string VersionText(ModuleConnection& connection);

  const Console& console;
  ProgressBar& progress;
  // Whether a finished memory operation prints its completion text; the splash commands
  // print their own, as the splash page shows no completion box.
  bool announceCompletion = true;
  // Set by a failure event of the running memory operation (erase returns nothing).
  bool operationFailed = false;
  // While selftest runs, every event goes to it instead.
  std::mutex forwardMutex;
  HIDGraphics* forward = nullptr;
  std::function<void()> keyPresser;
  FILE* answers = stdin;
  // The protocol object of the running command, asked for a failure's detail.
  const HIDVorlix4x20* operating = nullptr;
  OperationStop* stop = nullptr;
};
