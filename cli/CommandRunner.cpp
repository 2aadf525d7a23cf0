#include "cli/CommandRunner.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "cli/ArgumentParser.h"
#include "cli/DeviceCommands.h"
#include "cli/ErrorStreamRedirect.h"
#include "cli/ExitCode.h"
#include "cli/HelpText.h"
#include "cli/OfflineCommands.h"
#include "cli/OperationStop.h"
#include "cli/ProgressBar.h"
#include "cli/ProvisionCommand.h"
#include "cli/ServeCommand.h"
#include "cli/SimKeyListener.h"
#include "cli/SimKeySender.h"
#include "cli/SimulatedModule.h"
#include "cli/SimulationClock.h"
#include "cli/SplashWatch.h"
#include "cli/StopSignals.h"
#include "emulator/StateLock.h"
#include "hid/PlatformBackend.h"
#include "session/ModuleSession.h"
#include "support/Clock.h"
#include "support/FileAccess.h"
#include "support/Terminal.h"
#include "support/Trace.h"

namespace {

// Commands that change what the virtual module keeps (mode, memories, display): the ones
// that may make its state file.
bool ChangesModule(const CliRequest& request) {
  switch (request.command->id) {
    case CommandId::List:
    case CommandId::Info:
    case CommandId::FlashRead:
    case CommandId::EepromRead:
    case CommandId::SplashDownload:
    case CommandId::SimShow:
      return false;
    case CommandId::SelfTest:
      return request.write;
    default:
      return true;
  }
}

}  // namespace

CommandRunner::CommandRunner(FILE* out, FILE* err, bool progressOnTerminal)
    : console(out, err), progressOnTerminal(progressOnTerminal) {}

CommandRunner::~CommandRunner() = default;

int CommandRunner::Main(const std::vector<std::string>& arguments) {
  ArgumentParser::Result parsed = ArgumentParser::Parse(arguments);
  switch (parsed.outcome) {
    case ArgumentParser::Outcome::Help: console.Out(HelpText::Topic(parsed.helpTopic)); return kExitDone;
    case ArgumentParser::Outcome::Version: console.Out(HelpText::Version()); return kExitDone;
    case ArgumentParser::Outcome::Error:
      std::fputs(HelpText::UsageError(parsed.message, parsed.helpTopic).c_str(), console.ErrStream());
      return kExitUsage;
    case ArgumentParser::Outcome::Run: break;
  }
  return Run(parsed.request);
}

int CommandRunner::Close(int status) {
  FILE* out = console.OutStream();
  FILE* err = console.ErrStream();
  int why = Console::WriteError(out);
  bool failed = why != 0 || std::ferror(out) != 0;
  // A standard output closed before the start (">&-") that was never written is no failure.
  if (std::fclose(out) != 0 && (failed || errno != EBADF)) {
    failed = true;
    if (why == 0) why = errno;
  }
  if (failed) {
    std::fprintf(err, "%s: write error%s%s\n", HelpText::kProgram, why != 0 ? ": " : "",
                 why != 0 ? std::strerror(why) : "");
  }
  // Nothing is left to say that err failed; the status alone says it.
  if (Console::WriteError(err) != 0 || std::ferror(err) != 0) failed = true;
  if (std::fclose(err) != 0 && errno != EBADF) failed = true;
  return failed && status == kExitDone ? kExitFailed : status;
}

int CommandRunner::Run(const CliRequest& request) {
  if (!request.traceFile.empty()) return RunTraced(request);
  SetTraceLevel(request.traceLevel);
  if (request.command->need == DeviceNeed::None) return OfflineCommands(console).Run(request);
  // Before any thread starts (the virtual module's, the channel's reader): they inherit
  // the blocked signals, so only the watch sees them.
  stop.reset();
  if (request.command->stopped) stop = std::make_unique<OperationStop>(console);
  if (request.simulate) return RunSimulated(request);
  if (request.command->id == CommandId::Serve) {
    StopSignals signals;
    const std::unique_ptr<HidBackend> backend = MakePlatformBackend();
    return ServeCommand(console).Run(request, *backend, Clock::Real(), signals);
  }
  const std::unique_ptr<HidBackend> backend = MakePlatformBackend();
  return RunOnModule(request, *backend, Clock::Real());
}

int CommandRunner::RunTraced(const CliRequest& request) {
  // The trace goes to standard error; for the run, that is the file, and the program's
  // own messages go where standard error went before.
  FILE* trace = FileAccess::OpenOutput(request.traceFile, "w");
  if (!trace) {
    console.Err("Cannot write the trace file " + FileAccess::Shown(request.traceFile) + ": " +
                std::strerror(errno));
    return kExitFailed;
  }
  ErrorStreamRedirect redirect;
  const bool redirected = redirect.To(trace);
  std::fclose(trace);
  if (!redirected) {
    console.Err("Cannot send the trace to " + request.traceFile);
    return kExitFailed;
  }
  const Console previous = console;
  console = Console(console.OutStream(), redirect.Previous());
  CliRequest traced = request;
  traced.traceFile.clear();
  traced.traceLevel = 3;  // every report, key and infrared code
  const int status = Run(traced);
  console = previous;  // before the redirect closes the stream it names
  return status;
}

int CommandRunner::RunSimulated(const CliRequest& request) {
  // Before the virtual module starts any thread: a stop signal must end the server, not the
  // process, so that the module's state is saved.
  const bool watch = request.command->id == CommandId::SplashStart && request.watch;
  std::optional<StopSignals> signals;
  if (request.command->id == CommandId::Serve || watch) signals.emplace();
  // `sim key` reaches the program that holds the state rather than holding it itself.
  if (request.command->id == CommandId::SimKey) {
    return SimKeySender(console).Run(request.simState, request.texts);
  }
  // One process at a time on a state file: each loads it, changes it and saves it whole.
  StateLock lock;
  if (!request.simState.empty() && !lock.Acquire(request.simState, Clock::Real())) {
    console.Err("Cannot use the virtual module's state " + request.simState + ": " + lock.Problem());
    return kExitFailed;
  }
  // A state file that is not there is made only by a command that changes the module; any
  // other runs on a fresh module and says that the file is missing, so that a mistyped
  // name is seen rather than taken for a blank module.
  std::string statePath = request.simState;
  std::error_code unknown;
  if (!statePath.empty() && !std::filesystem::exists(FileAccess::PathOf(statePath), unknown) &&
      !unknown && !ChangesModule(request)) {
    console.Err(
        "The virtual module's state file " + statePath +
        " does not exist: this run uses a fresh module and does not create the file (a command "
        "that changes the module does).");
    statePath.clear();
  }
  const ModuleProfile profile =
      ModuleProfile::Named(request.simProfile).value_or(ModuleProfile::Friendly());
  SimulationClock clock(profile);
  SimulatedModule simulated(clock.Get(), request.simFlasher, statePath, request.simModules,
                            request.simFaults, profile);
  if (std::string problem; !simulated.Load(&problem)) {
    console.Err("Cannot read the virtual module's state from " + request.simState +
                (problem.empty() ? "" : "\n" + problem));
    return kExitFailed;
  }
  // Another program's `sim key` presses this module's keys.
  std::optional<SimKeyListener> keys;
  if (!request.simState.empty()) {
    keys.emplace(simulated.Module());
    if (std::string problem; !keys->Open(request.simState, &problem)) {
      Trace(kTraceFaults, "sim key cannot reach this program: %s", problem.c_str());
    }
  }
  int status = 0;
  if (request.command->need == DeviceNeed::Simulator) {
    status = OfflineCommands(console).SimShow(simulated.Module());
  } else if (request.command->id == CommandId::Serve) {
    status =
        ServeCommand(console).Run(request, simulated.Backend(), simulated.ModuleClock(), *signals);
  } else {
    status = RunOnModule(request, simulated.Backend(), simulated.ModuleClock(), &simulated.Module());
    if (status == kExitDone && watch) {
      const bool inPlace = progressOnTerminal && Terminal::EnableEscapes(console.OutStream());
      SplashWatch splash(console, inPlace);
      signals->OnStop([&splash] { splash.Stop(); });
      splash.Run(simulated.Module(), simulated.ModuleClock());
      signals->OnStop(nullptr);
    } else if (status == kExitDone && request.command->id == CommandId::SplashStart) {
      console.Err(
          "The virtual module plays the splash only while a program uses it: 'splash start "
          "--watch' shows it play.");
    }
  }
  if (std::string problem; !simulated.Save(&problem)) {
    console.Err("Cannot save the virtual module's state to " + request.simState +
                (problem.empty() ? "" : "\n" + problem));
    if (status == kExitDone) status = kExitFailed;
  }
  return status;
}

int CommandRunner::RunOnModule(const CliRequest& request, HidBackend& backend, Clock& clock,
                               ModuleEmulator* simulated) {
  if (request.command->need == DeviceNeed::EveryModule) {
    // The live table moves the cursor: a console that cannot follow that gets plain lines.
    const bool live =
        progressOnTerminal && !request.quiet && Terminal::EnableEscapes(console.OutStream());
    return ProvisionCommand(console, live).Run(request, backend, clock);
  }
  ProgressBar progress(console.ErrStream(), progressOnTerminal && ProgressBar::WantedFor(console.ErrStream(), request.quiet));
  DeviceCommands commands(console, progress);
  commands.SetStop(stop.get());
  if (simulated) {
    // The virtual module's user presses key 1 when selftest asks for a key.
    ModuleEmulator& module = *simulated;
    commands.SetKeyPresser([&module] {
      module.PressKeys(1, 0);
      module.PressKeys(0, 0);
    });
  }
  ModuleSession connection(backend, clock, request.path, &commands);
  const int status = commands.Run(request, connection);
  // The channel's reader must be gone before the module it reads from.
  connection.Release();
  return status;
}
