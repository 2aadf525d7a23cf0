/*
 * Runs the commands that need a module, or at least a look for one. Run checks the command's file
 * before anything is touched, asks for confirmation where needed, then either lists the modules or
 * connects, checks the mode and hands over to one handler per command family. Device events arrive
 * through OnDeviceEvent. It sends them to a running self-test, or else drives the progress line
 * and records a failure in operationFailed and failure, which the handlers read once the protocol
 * call has returned. Each erase, write or read is wrapped in BeginOperation and EndOperation, so
 * an optional stop object can refuse the start or turn a failed end into the interrupted status.
 */
#include "cli/DeviceCommands.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "cli/ExitCode.h"
#include "cli/NextCommand.h"
#include "cli/OperationStop.h"
#include "cli/SelfTest.h"
#include "hid/AccessAdvice.h"
#include "protocol/DeviceEventText.h"
#include "protocol/HexImage.h"
#include "protocol/HexWritePlan.h"
#include "protocol/LcdCharset.h"
#include "protocol/MemoryLayout.h"
#include "protocol/MemoryProgrammer.h"
#include "protocol/MemoryRange.h"
#include "protocol/Reports.h"
#include "session/ModuleSession.h"
#include "splash/SplashCompiler.h"
#include "splash/SplashDecoder.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashFigures.h"
#include "splash/SplashImageFile.h"
#include "splash/SplashItemVector.h"
#include "splash/SplashSourceWriter.h"
#include "support/FileAccess.h"
#include "support/ScratchFile.h"
#include "support/Terminal.h"

namespace {

// Printed when a connected session is not working, or when a display write reports that it did not
// arrive.
constexpr const char* kNotConnected = "Device not connected!";
constexpr const char* kDownloadFailed = "Download failed";

// Maps the flasher flag to the word the user types, so "mode flasher" and the printed mode always
// match.
const char* ModeName(bool flasher) { return flasher ? "flasher" : "normal"; }

// Formats up to two ints into a 96-byte buffer, and snprintf truncates anything longer. For
// example, Format("%02d.%02d", 1, 5) gives "01.05".
std::string Format(const char* format, int a, int b = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The range of an erase or read command, as the memory takes it.
MemoryRange RangeOf(const CliRequest& request) {
  // EepromRead takes the internal EEPROM layout and every other command takes the flash. Only
  // FlashErase builds an erase range, which may reach out to whole blocks. The request must carry
  // the two numbers, from and to.
  const CommandId id = request.command->id;
  const MemoryLayout& memory =
      *MemoryLayout::For(id == CommandId::EepromRead ? MEMORY_INTERNAL_EEPROM : MEMORY_FLASH);
  return MemoryRange(
      memory, id == CommandId::FlashErase ? MemoryRange::Use::kErase : MemoryRange::Use::kRead,
      request.numbers[0], request.numbers[1]);
}

// The files a command reads or writes are checked before the module is touched: a typing
// mistake should not cost a connect, which resets the display, nor a whole read. The
// message is the one the operation would end with, the file and the reason below it.
std::string FileProblem(const CliRequest& request) {
  switch (request.command->id) {
    case CommandId::FirmwareWrite:
    case CommandId::FirmwareUpdate:
    case CommandId::EepromWrite:
    case CommandId::SplashUpload:
      // An unreadable file is reported as a bad-input write failure, the same text the write
      // itself would end with.
      if (std::string problem = FileAccess::ReadProblem(request.texts[0]); !problem.empty()) {
        return DeviceEventText::WithDetail(DeviceEventText::Failure(OP_WRITE, static_cast<uint32_t>(RESULT_BAD_INPUT)), problem);
      }
      if (request.command->id != CommandId::SplashUpload) {
        // The whole file is checked before the module is connected, let alone switched or
        // written. (A splash image's budget is the module's to tell: it is checked once
        // connected.)
        HexWritePlan plan;
        std::string detail;
        const MemoryLayout& memory = *MemoryLayout::For(
            request.command->id == CommandId::EepromWrite ? MEMORY_INTERNAL_EEPROM : MEMORY_FLASH);
        // Plans the whole write against the memory's window at address 0 with no size limit,
        // without sending anything. A nonzero refusal code becomes the failure line, with the
        // planner's detail below it.
        if (int32_t refused =
                MemoryProgrammer::Plan(memory, MemoryProgrammer::WindowFor(memory, 0),
                                       request.texts[0], HIDVorlix4x20::kNoLimit, plan, &detail);
            refused != 0) {
          return DeviceEventText::WithDetail(
              DeviceEventText::Failure(OP_WRITE, static_cast<uint32_t>(refused)),
              MemoryProgrammer::RefusalDetail(refused, plan, detail));
        }
      } else if (SplashCompiler::IsSource(request.texts[0])) {
        // A mistake in the script is found before the module is touched; the budget waits
        // for the module.
        SplashEncoder encoder;
        // The script is compiled against the largest budget, so only mistakes in the script fail
        // here. The module's own, possibly smaller, budget is applied in SplashUpload once it is
        // connected.
        const SplashCompiler::Output compiled =
            SplashCompiler::CompileFile(request.texts[0], SplashCompiler::kLargestBudget, encoder);
        if (!compiled.ok) return compiled.problem;
      } else if (std::string problem; ValidateHexFile(request.texts[0], nullptr, &problem) != 0) {
        return DeviceEventText::WithDetail(
            DeviceEventText::Failure(OP_WRITE, static_cast<uint32_t>(RESULT_BAD_INPUT)), problem);
      }
      return {};
    case CommandId::FlashErase:
    case CommandId::FlashRead:
    case CommandId::EepromRead:
      // A range that breaks the memory's rules is refused with its own text. An erase writes no
      // file, so its check ends here.
      if (const MemoryRange range = RangeOf(request); !range.Valid()) return range.Refusal();
      if (request.command->id == CommandId::FlashErase) return {};
      if (std::string problem = FileAccess::WriteProblem(request.texts[0]); !problem.empty()) {
        // A read target that cannot be written is reported as a read failure, with -1 as the code.
        return DeviceEventText::WithDetail(DeviceEventText::Failure(OP_READ, static_cast<uint32_t>(-1)), problem);
      }
      return {};
    case CommandId::SplashDownload:
      if (std::string problem = FileAccess::WriteProblem(request.texts[0]); !problem.empty()) {
        return std::string(kDownloadFailed) + "\n" + problem;
      }
      return {};
    // Every other command reads or writes no file, so nothing is checked.
    default: return {};
  }
}

}  // namespace

DeviceCommands::DeviceCommands(const Console& console, ProgressBar& progress) : console(console), progress(progress) {}

std::string DeviceCommands::PermissionText() { return AccessAdvice::Steps(); }

std::string DeviceCommands::NotFoundText(bool lackedPermission) {
  return lackedPermission ? "Device not found!\n" + PermissionText() : "Device not found!";
}

int DeviceCommands::Run(const CliRequest& request, ModuleSession& connection) {
  const CommandId id = request.command->id;
  // The file check comes first, so that a typing mistake fails before a connect, which would reset
  // the display.
  if (std::string problem = FileProblem(request); !problem.empty()) {
    console.Err(problem);
    return kExitFailed;
  }
  if (id == CommandId::FlashRead || id == CommandId::EepromRead ||
      id == CommandId::SplashDownload) {
    // When the output file is standard output itself, result messages go to the error stream so
    // that they do not mix into the data (see Result).
    resultsApart = FileAccess::SameAs(request.texts[0], console.OutStream());
  }
  // Only an EEPROM write without --yes can stop here. It comes before any connect, so declining
  // leaves the module untouched.
  if (int status = ConfirmEepromSplash(request); status != kExitDone) return status;
  // List opens each module itself and never goes through Connect.
  if (id == CommandId::List) return List(connection);
  if (int status = Connect(request, connection); status != kExitDone) return status;

  // Kept so that OnDeviceEvent can ask the protocol for the detail of a failure.
  operating = connection.Protocol();
  connection.Protocol()->SetVerifyWrites(request.verify);
  const bool flasher = connection.Protocol()->IsFlasherMode();
  const DeviceNeed need = request.command->need;
  // AnyMode and the other needs pass through. A mode mismatch ends with the no-module status and
  // the exact mode command to run, and nothing is switched on its own.
  if ((need == DeviceNeed::NormalMode && flasher) || (need == DeviceNeed::FlasherMode && !flasher)) {
    const char* wanted = ModeName(!flasher);
    console.Err(std::string("The module is in ") + ModeName(flasher) + " mode; '" +
                request.command->words + "' needs " + wanted + " mode.\nSwitch it with: " +
                NextCommand::For(request, std::string("mode ") + wanted));
    return kExitNoModule;
  }
  switch (id) {
    case CommandId::Info: return Info(connection);
    case CommandId::Mode: return Mode(request, connection);
    case CommandId::SplashUpload: return SplashUpload(request.texts[0], connection);
    case CommandId::SplashDownload:
      return SplashDownload(request.texts[0], request.text, connection);
    case CommandId::SelfTest: return RunSelfTest(request, connection);
    case CommandId::FirmwareUpdate: return FirmwareUpdate(request, connection);
    case CommandId::FirmwareWrite:
    case CommandId::FlashErase:
    case CommandId::FlashRead:
    case CommandId::EepromWrite:
    case CommandId::EepromRead: return Memory(request, connection);
    // Splash start and the lcd commands land here. Display answers any other command with the
    // usage status.
    default: return Display(request, connection);
  }
}

int DeviceCommands::Connect(const CliRequest& request, ModuleSession& connection) {
  switch (connection.Connect()) {
    // Found but not working means the device opened but does not answer, so it counts as no
    // module.
    case ModuleSession::Search::Found:
      if (connection.Working()) return kExitDone;
      console.Err(kNotConnected);
      return kExitNoModule;
    case ModuleSession::Search::Several: {
      std::string text = "Several modules found; choose one with --path:";
      for (const HidInterfaceInfo& module : connection.Candidates()) {
        // Each candidate line reads "  LOCATION  PATH  PRODUCT", or "  PATH  PRODUCT" when the
        // port location is unknown.
        text += "\n  " + (module.portLocation.empty() ? module.path : module.portLocation + "  " + module.path) + "  " +
                module.product;
      }
      console.Err(text);
      return kExitNoModule;
    }
    case ModuleSession::Search::NoPermission:
    // Both cases fall through to the shared not-found text. The permission steps are added only
    // when the search lacked permission.
    case ModuleSession::Search::NotFound: break;
  }
  std::string text = NotFoundText(connection.LackedPermission());
  // With --path given, the text adds that nothing answered at that path and points to the list
  // command.
  if (!request.path.empty()) text += NoModuleAtPath(request);
  console.Err(text);
  return kExitNoModule;
}

int DeviceCommands::ConfirmEepromSplash(const CliRequest& request) {
  // Only an EEPROM write can need confirmation, and --yes skips it.
  if (request.command->id != CommandId::EepromWrite || request.yes) return kExitDone;
  const std::string& file = request.texts[0];
  if (!SplashImageFile::LooksLikeSplash(file)) return kExitDone;
  // Not refused: the EEPROM takes any bytes. But a splash image there is most likely the
  // wrong memory, so it is written only when the user says so.
  console.Err(SplashImageFile::LooksLikeSplashText(file) + " The splash memory takes it with '" +
              NextCommand::For(request, "splash upload " + NextCommand::Quoted(file)) +
              "'; to write it into the EEPROM all the same: " +
              NextCommand::For(request, "eeprom write " + NextCommand::Quoted(file) + " --yes"));
  // Status 4: nothing was written. The message gives both command lines, so the user chooses which
  // memory gets the file.
  return kExitNotConfirmed;
}

std::string DeviceCommands::NoModuleAtPath(const CliRequest& request) {
  // The list hint drops --path, so the user sees every module rather than the missing one again.
  return "\nNo module at " + request.path + " (see '" +
         NextCommand::For(request, "list", NextCommand::Path::Drop) + "').";
}

std::string DeviceCommands::VersionText(ModuleSession& connection) {
  // Waits for the version answer before reading it. Major 1 and minor 5 give "01.05".
  connection.WaitForVersion();
  return Format("%02d.%02d", connection.Protocol()->VersionMajor(), connection.Protocol()->VersionMinor());
}

// Each module is opened, asked its mode and version, printed as one tab-separated line and
// released before the next is opened. A missing port location prints as "-".
int DeviceCommands::List(ModuleSession& connection) {
  const std::vector<HidInterfaceInfo> modules = connection.Modules();
  const bool lackedPermission = connection.LackedPermission();
  if (modules.empty()) {
    console.Err(NotFoundText(lackedPermission));
    return kExitNoModule;
  }
  for (const HidInterfaceInfo& module : modules) {
    connection.Open(module);
    const bool flasher = connection.Protocol()->IsFlasherMode();
    console.Out(std::string(ModeName(flasher)) + "\t" + module.product + "\t" + VersionText(connection) + "\t" +
                module.path + "\t" + (module.portLocation.empty() ? "-" : module.portLocation));
    connection.Release();
  }
  if (lackedPermission) {
    // The list is incomplete: a script must not take it for all there is.
    console.Err(PermissionText());
    // Status 1 even though lines were printed, because modules the user may not open are missing
    // from them.
    return kExitFailed;
  }
  return kExitDone;
}

int DeviceCommands::Info(ModuleSession& connection) {
  HIDVorlix4x20& protocol = *connection.Protocol();
  // A module in flasher mode has no splash figures, so those lines appear only in normal mode.
  const bool flasher = protocol.IsFlasherMode();
  std::string text = "product: " + connection.Descriptor()->Product() + "\nmode: " + ModeName(flasher) +
                     "\nfirmware: " + VersionText(connection) + "\npath: " + connection.Descriptor()->DevicePath();
  if (!flasher) {
    // Asked again: the answer given while connecting may have been overtaken by another.
    protocol.RequestMaxStxSize();
    // In the splash editor's terms, so that the figures match "Splash uses N from B bytes".
    const int maximum = protocol.MaxStxSize();
    const int stored = protocol.StxSize();
    // The budget is the splash memory less what the module keeps. The second figure shows both
    // parts, so that the budget plus the kept bytes always adds up to the memory. A stored size of
    // 0 prints "none".
    text += Format("\nsplash budget: %d bytes", SplashBudget(maximum)) +
            Format(" (splash memory %d, less %d the module keeps)", maximum,
                   maximum - SplashBudget(maximum)) +
            (stored == 0
                 ? std::string("\nsplash stored: none")
                 : Format("\nsplash stored: %d bytes",
                          static_cast<int>(MemoryLayout::SplashImageBytes(stored))) +
                       " (" + SplashFigures::Content(MemoryLayout::SplashImageBytes(stored)) + ")");
  }
  console.Out(text);
  return kExitDone;
}

int DeviceCommands::Mode(const CliRequest& request, ModuleSession& connection) {
  // Any word other than "flasher" means normal mode, which relies on the parser having accepted
  // only the two words.
  const bool wanted = request.texts[0] == "flasher";
  // Already in the wanted mode: the mode is printed and the module is left as it is, with no
  // restart.
  if (connection.Protocol()->IsFlasherMode() == wanted) {
    console.Out(ModeName(wanted));
    return kExitDone;
  }
  // One switch toggles the mode. The result is checked afterwards, because the module may come
  // back in the same mode.
  if (!SwitchAndFollow(connection)) return kExitFailed;
  const bool now = connection.Protocol()->IsFlasherMode();
  if (now != wanted) {
    // Back in flasher mode when normal was wanted means the module has no firmware to start, so
    // the message says to write one first.
    if (now) {
      console.Err(DeviceEventText::NoFirmware() + "\nWrite a firmware with '" +
                  NextCommand::For(request, "firmware write FILE") + "', then run '" +
                  NextCommand::For(request, "mode normal") + "' again.");
    } else {
      console.Err(std::string("The module came back in ") + ModeName(now) + " mode.");
    }
    return kExitFailed;
  }
  console.Out(ModeName(now));
  return kExitDone;
}

bool DeviceCommands::BeginOperation(HIDVorlix4x20& protocol) {
  // With no stop object every operation may begin. If the stop object refuses, nothing has been
  // sent yet, which is what the message says.
  if (!stop || stop->Begin(protocol)) return true;
  console.Err("Stopped before anything was written or read: the module's memories are as they were.");
  return false;
}

int DeviceCommands::EndOperation(int status) {
  if (!stop) return status;
  // End is always called. The interrupted status replaces only a result that is not done, so an
  // operation that finished despite Ctrl-C still counts as done.
  stop->End();
  return stop->AbortAsked() && status != kExitDone ? kExitInterrupted : status;
}

namespace {
// The switch's steps on the progress line: how far it is, and the limit's tries as they pass.
class ProgressWatch : public ModuleSession::SwitchWatch {
 public:
  // Starts with the switch's headline. Announce replaces it when the session names a new step, and
  // each Progress repaints the bar with the elapsed time against the limit, both in clock ticks.
  ProgressWatch(ProgressBar& progress, std::string headline) : progress(progress), shown(std::move(headline)) {}
  void Announce(const std::string& title) override { shown = title; }
  void Progress(Clock::Duration elapsed, Clock::Duration limit) override {
    progress.Update(shown, elapsed.count(), limit.count());
  }

 private:
  ProgressBar& progress;
  std::string shown;
};
}  // namespace

bool DeviceCommands::SwitchAndFollow(ModuleSession& connection) {
  ProgressWatch watch(progress, ModuleSession::SwitchHeadline(connection.Flasher()));
  const ModuleSession::Switch outcome = connection.SwitchMode(watch);
  // The bar is cleared before any message, so text never lands on the progress line.
  progress.Clear();
  // Only these two outcomes fail here. Which mode the module came back in is left for the caller
  // to check.
  if (outcome == ModuleSession::Switch::NotBack || outcome == ModuleSession::Switch::NotConnected) {
    console.Err(NotFoundText(connection.LackedPermission()));
    console.Err("Device could not be restarted! The program has to be restarted!");
    return false;
  }
  return true;
}

std::string DeviceCommands::StateText(ModuleSession& connection) {
  // For example, "flasher mode, boot loader 01.05" or "normal mode, firmware 02.10".
  const bool flasher = connection.Flasher();
  return std::string(ModeName(flasher)) + " mode, " + (flasher ? "boot loader " : "firmware ") +
         VersionText(connection);
}

int DeviceCommands::FirmwareUpdate(const CliRequest& request, ModuleSession& connection) {
  const std::string& fileName = request.texts[0];
  // The file was checked whole before connecting (FileProblem).
  console.Out("before: " + StateText(connection));
  // A module in normal mode is first switched to flasher mode and must come back in it. Otherwise
  // there is no boot loader to write with.
  if (!connection.Flasher()) {
    if (!SwitchAndFollow(connection)) return kExitFailed;
    if (!connection.Flasher()) {
      console.Err("The module came back in normal mode; its boot loader did not start.");
      return kExitFailed;
    }
  }
  HIDVorlix4x20& protocol = *connection.Protocol();
  // The protocol is fetched again after the switch, and events and verify settings are tied to
  // that one.
  operating = &protocol;
  protocol.SetVerifyWrites(request.verify);
  // Cleared before the write, because OnDeviceEvent sets them only on a failure event.
  operationFailed = false;
  failure = 0;
  if (!BeginOperation(protocol)) return kExitInterrupted;
  const bool written = protocol.WriteHexFile(false, MEMORY_FLASH, fileName, HIDVorlix4x20::kNoLimit);
  if (int status = EndOperation(written && !operationFailed ? kExitDone : kExitFailed); status != kExitDone) {
    // The rerun hint is given only when a failure code was reported and it was not an abort.
    // Otherwise the user is told the module stays in flasher mode.
    if (operationFailed && failure != 0 && static_cast<int32_t>(failure) != RESULT_ABORTED) {
      SayFirmwareAgain(NextCommand::For(request, "firmware update " + NextCommand::Quoted(fileName)));
    } else {
      console.Err("The module stays in flasher mode.");
    }
    return status;
  }
  // The second switch brings the new firmware up. The protocol is fetched again after it, as after
  // the first switch.
  if (!SwitchAndFollow(connection)) return kExitFailed;
  operating = connection.Protocol();
  const std::string after = StateText(connection);
  console.Out("after: " + after);
  // Still in flasher mode after the switch means the written firmware did not start.
  if (connection.Flasher()) {
    console.Err(DeviceEventText::NoFirmware());
    return kExitFailed;
  }
  return kExitDone;
}

// Handles the five memory commands. The outcome comes from both the call's return value and any
// failure event.
int DeviceCommands::Memory(const CliRequest& request, ModuleSession& connection) {
  HIDVorlix4x20& protocol = *connection.Protocol();
  const std::vector<uint32_t>& range = request.numbers;
  operationFailed = false;
  failure = 0;
  bool ok = true;
  if (!BeginOperation(protocol)) return kExitInterrupted;
  switch (request.command->id) {
    case CommandId::FirmwareWrite:
      ok = protocol.WriteHexFile(false, MEMORY_FLASH, request.texts[0], HIDVorlix4x20::kNoLimit);
      break;
    case CommandId::EepromWrite:
      ok = protocol.WriteHexFile(false, MEMORY_INTERNAL_EEPROM, request.texts[0], HIDVorlix4x20::kNoLimit);
      break;
    case CommandId::FlashErase:
      // Whole blocks are erased: said before, when they reach beyond the range.
      if (const std::string note = RangeOf(request).Note(); !note.empty()) console.Out(note);
      // The erase returns nothing here, so ok stays true and only a failure event
      // (operationFailed) can make it fail.
      protocol.EraseFlash(false, range[0], range[1]);
      break;
    case CommandId::FlashRead: ok = protocol.ReadToHexFile(false, MEMORY_FLASH, request.texts[0], range[0], range[1]); break;
    case CommandId::EepromRead:
      ok = protocol.ReadToHexFile(false, MEMORY_INTERNAL_EEPROM, request.texts[0], range[0], range[1]);
      break;
    default: break;
  }
  // The rerun hint is for firmware writes that failed with a reported code, except bad input and
  // the boot loader area. Both are refusals of the file itself.
  if (request.command->id == CommandId::FirmwareWrite && (!ok || operationFailed) && failure != 0 &&
      static_cast<int32_t>(failure) != RESULT_BAD_INPUT &&
      static_cast<int32_t>(failure) != RESULT_BOOT_LOADER_AREA) {
    SayFirmwareAgain(
        NextCommand::For(request, "firmware write " + NextCommand::Quoted(request.texts[0])));
  }
  // EndOperation may still turn a failure into the interrupted status.
  return EndOperation(ok && !operationFailed ? kExitDone : kExitFailed);
}

void DeviceCommands::SayFirmwareAgain(const std::string& command) {
  // When the module is gone, the hint waits for it to return before the same command is run again.
  console.Err(static_cast<int32_t>(failure) == RESULT_MODULE_GONE
                  ? "When the module is back, write the firmware again: " + command
                  : "Write the firmware again: " + command);
}

int DeviceCommands::SplashUpload(const std::string& requested, ModuleSession& connection) {
  HIDVorlix4x20& protocol = *connection.Protocol();
  // A script is compiled for this module's budget into an image file of its own, which
  // then goes the way of every image.
  const bool script = SplashCompiler::IsSource(requested);
  // A ScratchFile with an empty name is made for a ready-made image, so fileName is then the
  // user's file itself.
  const ScratchFile compiledImage(script ? "splash_write.hex" : "");
  const std::string& fileName = script ? compiledImage.Name() : requested;
  if (script) {
    // Asked now, so the script is compiled against this module's current budget rather than the
    // largest one used by FileProblem.
    protocol.RequestMaxStxSize();
    SplashEncoder encoder;
    const SplashCompiler::Output compiled =
        SplashCompiler::CompileFile(requested, SplashBudget(protocol.MaxStxSize()), encoder);
    if (!compiled.ok) {
      console.Err(compiled.problem);
      return kExitFailed;
    }
    if (!WriteHexImage(32, fileName, compiled.image.data(),
                       static_cast<uint32_t>(compiled.image.size()))) {
      console.Err("ERROR: Could not write temporary splash file!");
      return kExitFailed;
    }
  }
  SplashImageFile image;
  // Then come three checks, in this order: that the file loads, that it is a splash image at all,
  // and that it fits the budget. Last, it must decode into items, so the module is never given
  // something it cannot play at power-up.
  if (!image.Load(fileName)) {
    console.Err(DeviceEventText::WithDetail(DeviceEventText::Failure(OP_WRITE, static_cast<uint32_t>(RESULT_BAD_INPUT)),
                                            image.Problem()));
    return kExitFailed;
  }
  // A file that is no splash image at all is said to be one, before its size is weighed.
  if (const std::string why = image.NotAnImage(fileName); !why.empty()) {
    console.Err("Hex file seems to be invalid!\n" + why);
    return kExitFailed;
  }
  protocol.RequestMaxStxSize();
  // For example, a file that is one byte over the budget stops here with the usage figures, before
  // anything is sent.
  const int32_t budget = SplashBudget(protocol.MaxStxSize());
  const std::string usage = SplashFigures::Usage(image.Size(), budget);
  if (!MemoryLayout::SplashFits(image.Size(), budget)) {
    console.Err("Splash data too long!\nERROR: " + usage);
    return kExitFailed;
  }
  // What the module plays at every power-up must be a splash image, not just any file.
  SplashItemVector items;
  if (!image.Decode(items, budget)) {
    console.Err("Hex file seems to be invalid!");
    return kExitFailed;
  }
  // The generic completion message is held back during the write. This command prints its own
  // success line with the usage instead.
  announceCompletion = false;
  operationFailed = false;
  if (!BeginOperation(protocol)) return kExitInterrupted;
  const bool written = protocol.WriteHexFile(false, MEMORY_SPLASH, fileName, HIDVorlix4x20::kNoLimit);
  announceCompletion = true;
  // The size is asked again after the write, whether the write worked or not.
  protocol.RequestMaxStxSize();
  if (!written || operationFailed) {
    console.Err("ERROR: Could not upload splash to LCD!");
    return EndOperation(kExitFailed);
  }
  // On success the interrupted status cannot apply, so the result of EndOperation is not needed.
  EndOperation(kExitDone);
  console.Out("Splash uploaded successfully!\n" + usage);
  return kExitDone;
}

int DeviceCommands::SplashDownload(const std::string& fileName, bool text,
                                   ModuleSession& connection) {
  HIDVorlix4x20& protocol = *connection.Protocol();
  protocol.RequestMaxStxSize();
  // The stored size, converted to image bytes, sets how much is read: addresses 0 up to that size.
  const uint32_t size = MemoryLayout::SplashImageBytes(protocol.StxSize());
  announceCompletion = false;
  operationFailed = false;
  if (!BeginOperation(protocol)) return kExitInterrupted;
  // The file is read back to decode it; a stream cannot be, so its image goes to a scratch
  // file first and from there, whole, to the stream.
  // A script is written from the image once it has decoded.
  const bool stream =
      text || FileAccess::DestinationOf(fileName).kind == FileAccess::Destination::Kind::Stream;
  const ScratchFile scratch(stream ? "splash.hex" : "");
  const std::string& readFile = scratch.Name().empty() ? fileName : scratch.Name();
  const bool read = protocol.ReadToHexFile(false, MEMORY_SPLASH, readFile, 0, size);
  announceCompletion = true;
  if (!read || operationFailed) {
    console.Err(kDownloadFailed);
    return EndOperation(kExitFailed);
  }
  EndOperation(kExitDone);
  // The image is parsed back from the file that was just read, into a buffer of exactly the stored
  // size.
  std::vector<uint8_t> image(size);
  if (!LoadHexImage(image.data(), size, readFile)) {
    console.Err("Parsing not succesfull! (1)");
    return kExitFailed;
  }
  SplashItemVector items;
  // Decoded against this module's budget, the same one an upload is checked against.
  const bool decoded =
      DecodeSplash(image.data(), image.size(), SplashBudget(protocol.MaxStxSize()), items);
  // A script holds only decoded items, so a failed decode writes nothing. A raw download still
  // writes the file (below), but ends with status 1.
  if (text && !decoded) {
    console.Err(
        "Splash downloaded with errors!!!\nNothing was written: a script holds only a splash that "
        "decodes.");
    return kExitFailed;
  }
  std::string problem;
  // A script is written from the items, and otherwise the image is copied from the scratch file. A
  // failure to write either is reported under the download failure line.
  problem = text ? SplashSourceWriter::Save(items, fileName) : scratch.CopyTo(fileName);
  if (!problem.empty()) {
    console.Err(std::string(kDownloadFailed) + "\n" + problem);
    return kExitFailed;
  }
  if (decoded) {
    // For example, "Splash downloaded!\n512 bytes, 7 items". It goes to the error stream when the
    // file is standard output.
    Result(Format("Splash downloaded!\n%d bytes, %d items", static_cast<int>(size), items.Count()));
  } else {
    // The file holds what the module holds, but the splash it stores is not all there.
    console.Err("Splash downloaded with errors!!!");
    return kExitFailed;
  }
  return kExitDone;
}

void DeviceCommands::Result(const std::string& text) const {
  // Keeps result lines out of the data whenever the output file is standard output.
  if (resultsApart) {
    console.Err(text);
  } else {
    console.Out(text);
  }
}

int DeviceCommands::Display(const CliRequest& request, ModuleSession& connection) {
  HIDVorlix4x20& protocol = *connection.Protocol();
  const std::vector<uint32_t>& n = request.numbers;
  bool ok = true;
  // Any altered text ends with status 1 even though the screen was written, so a script learns
  // that the display does not show exactly what it asked for.
  bool changed = false;  // shown, but not as given
  switch (request.command->id) {
    case CommandId::SplashStart: protocol.StartSplash(); break;
    case CommandId::LcdText: {
      // Characters the display lacks are replaced, and the replacements are listed on the error
      // stream.
      const LcdCharset::Mapped mapped = LcdCharset::FromUtf8(request.texts[0]);
      if (!mapped.replaced.empty()) {
        console.Err(LcdCharset::Notice(mapped.replaced));
        changed = true;
      }
      if (ScreenTextCut(mapped.codes)) {
        console.Err(kScreenTextCutNotice);
        changed = true;
      }
      const std::string screen = ComposeScreenText(mapped.codes);
      // Each of the four rows takes 20 bytes of the composed screen, so row 2 starts at byte 40.
      // One lost row makes ok false for good.
      for (int8_t row = 0; row < 4; ++row) {
        protocol.WriteText(row, reinterpret_cast<const uint8_t*>(screen.data()) + 20 * row, 20);
        ok = ok && protocol.LastWriteOk();
      }
      break;
    }
    case CommandId::LcdLeds: protocol.SetLeds(static_cast<uint8_t>(n[0])); break;
    case CommandId::LcdBacklight: protocol.SetBacklight(static_cast<uint8_t>(n[0])); break;
    case CommandId::LcdContrast: protocol.SetContrast(static_cast<uint8_t>(n[0])); break;
    case CommandId::LcdChar: {
      uint8_t glyph[8];
      // The first number is the character slot and the next eight are its rows. Each is cut to a
      // byte.
      for (size_t i = 0; i < 8; ++i) glyph[i] = static_cast<uint8_t>(n[i + 1]);
      protocol.SetCustomChar(static_cast<int8_t>(n[0]), glyph);
      break;
    }
    default: return kExitUsage;
  }
  // For the commands that make a single call, the protocol's last write result alone decides.
  if (!ok || !protocol.LastWriteOk()) {
    console.Err(kNotConnected);
    return kExitFailed;
  }
  return changed ? kExitFailed : kExitDone;
}

int DeviceCommands::RunSelfTest(const CliRequest& request, ModuleSession& connection) {
  SelfTest test(
      console, connection,
      {request.keys, request.write, request.yes, NextCommand::For(request, "mode normal")});
  test.SetKeyPresser(keyPresser);
  // Answers come from the source set on this object, else from standard input when it is a
  // terminal, else from nowhere.
  test.SetAnswers(answers ? answers : Terminal::Is(stdin) ? stdin : nullptr);
  {
    // Set under the mutex because OnDeviceEvent reads it, so events reach the test only while it
    // runs.
    std::lock_guard<std::mutex> guard(forwardMutex);
    forward = &test;
  }
  const int status = test.Run();
  // Cleared after the run, so later events are handled here again.
  std::lock_guard<std::mutex> guard(forwardMutex);
  forward = nullptr;
  return status;
}

void DeviceCommands::OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) {
  {
    std::lock_guard<std::mutex> guard(forwardMutex);
    // The lock stays held while the self-test handles the event, so forward cannot be cleared in
    // the middle of the call.
    if (forward) {
      forward->OnDeviceEvent(quiet, code, param1, param2);
      return;
    }
  }
  switch (code) {
    case EVENT_ERASE_PROGRESS:
    case EVENT_WRITE_PROGRESS:
    case EVENT_READ_PROGRESS:
      // param2 is the amount done and param1 the total, so the bar fills as param2 approaches
      // param1.
      progress.Update(DeviceEventText::Progress(code, param1, param2), param2, param1);
      break;
    case EVENT_OPERATION_DONE:
      progress.Clear();
      // Suppressed while a splash transfer runs, because those commands print their own result.
      if (announceCompletion) Result(DeviceEventText::Completion(param1));
      break;
    case EVENT_OPERATION_FAILED:
      progress.Clear();
      operationFailed = true;
      // Recorded for the handler to read once the protocol call returns. The detail comes from the
      // protocol in use, or is empty before any.
      failure = param2;
      console.Err(DeviceEventText::WithDetail(DeviceEventText::Failure(param1, param2),
                                              operating ? operating->FailureDetail() : ""));
      break;
    default: break;
  }
}
