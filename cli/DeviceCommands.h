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
class ModuleSession;
class OperationStop;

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
  int Run(const CliRequest& request, ModuleSession& connection);

  void OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) override;

  // The text for a search that found no module, or none that may be opened.
  static std::string NotFoundText(bool lackedPermission);
  // Why a module that is attached cannot be opened, and what to do about it.
  static std::string PermissionText();
  // "\nNo module at PATH (see 'vorlix4x20-cli list')." for a --path that found none.
  static std::string NoModuleAtPath(const CliRequest& request);

 private:
  // eeprom write of a file that looks like a splash image goes on only with --yes.
  int ConfirmEepromSplash(const CliRequest& request);
  int Connect(const CliRequest& request, ModuleSession& connection);
  int List(ModuleSession& connection);
  int Info(ModuleSession& connection);
  int Mode(const CliRequest& request, ModuleSession& connection);
  int Memory(const CliRequest& request, ModuleSession& connection);
  // Whether a memory operation may begin on protocol: false, said, when Ctrl-C came first.
  bool BeginOperation(HIDVorlix4x20& protocol);
  // Ends it: kExitInterrupted when a second Ctrl-C stopped it, status otherwise.
  int EndOperation(int status);
  int SplashUpload(const std::string& fileName, ModuleSession& connection);
  // text: the file gets the splash as a script rather than the image.
  int SplashDownload(const std::string& fileName, bool text, ModuleSession& connection);
  int Display(const CliRequest& request, ModuleSession& connection);
  int RunSelfTest(const CliRequest& request, ModuleSession& connection);
  int FirmwareUpdate(const CliRequest& request, ModuleSession& connection);
  // "normal mode, firmware 01.03" or "flasher mode, boot loader 00.07".
  static std::string StateText(ModuleSession& connection);
  static std::string VersionText(ModuleSession& connection);
  // Switches the module's mode and follows it, the steps on the progress line; false
  // (said on the error stream) when it did not come back.
  bool SwitchAndFollow(ModuleSession& connection);
  // A result's words: on the error stream when the command's file is standard output, where
  // they would be taken for data.
  void Result(const std::string& text) const;
  // After a failed firmware write: the command that writes it again, and when.
  void SayFirmwareAgain(const std::string& command);

  const Console& console;
  bool resultsApart = false;
  ProgressBar& progress;
  // Whether a finished memory operation prints its completion text; the splash commands
  // print their own, as the splash page shows no completion box.
  bool announceCompletion = true;
  // Set by a failure event of the running memory operation (erase returns nothing), with
  // its result code.
  bool operationFailed = false;
  uint32_t failure = 0;
  // While selftest runs, every event goes to it instead.
  std::mutex forwardMutex;
  HIDGraphics* forward = nullptr;
  std::function<void()> keyPresser;
  // Where questions are answered; null: standard input when it is a terminal, else no one.
  FILE* answers = nullptr;
  // The protocol object of the running command, asked for a failure's detail.
  const HIDVorlix4x20* operating = nullptr;
  OperationStop* stop = nullptr;
};
