/*
 * Runs the provision command: it opens the optional log, loads the plan, and hands both to a
 * Provisioner that reports progress to a status table and to the log as observers. The
 * provisioner's Run happens inside an InterruptWatch scope, so Ctrl-C becomes a Stop call. The
 * table is closed before any summary is written. Afterwards the records are counted per outcome
 * into one summary line, and the exit status follows from the provisioner's own result.
 */
#include "cli/ProvisionCommand.h"

#include <map>

#include "cli/DeviceCommands.h"
#include "cli/ExitCode.h"
#include "cli/InterruptWatch.h"
#include "cli/NextCommand.h"
#include "provision/ProvisionLog.h"
#include "provision/ProvisionPlan.h"
#include "provision/Provisioner.h"
#include "provision/StatusTable.h"
#include "support/FileAccess.h"

int ProvisionCommand::Run(const CliRequest& request, HidBackend& backend, Clock& clock) {
  // The log first: a plan refused before any module was touched leaves its line there too.
  ProvisionLog log;
  std::string logError;
  // An empty log path counts as logged. If Open fails, the error is held back: a plan error is
  // reported first, then this one follows it.
  const bool logged = request.logFile.empty() || log.Open(request.logFile, &logError);
  ProvisionPlan plan;
  if (std::string error; !plan.Load(request.texts[0], &error)) {
    console.Err(error);
    log.Refused(request.texts[0], error);
    if (!logged) console.Err(logError);
    return kExitFailed;
  }
  // Reached only with a loaded plan. A log that could not be opened still stops the command before
  // any module is touched.
  if (!logged) {
    console.Err(logError);
    return kExitFailed;
  }
  // A log on standard output keeps it to its JSON lines: the table and the summary go to
  // the error stream, plain.
  const bool logOnOut =
      !request.logFile.empty() && FileAccess::SameAs(request.logFile, console.OutStream());
  // words is the stream pair for human text. When the log shares standard output, both of its
  // streams are the error stream, and the live table is turned off as well.
  const Console words = logOnOut ? Console(console.ErrStream(), console.ErrStream()) : console;
  StatusTable table(words.OutStream(), liveTable && !logOnOut);
  Provisioner::Options options;
  options.watch = request.watch;
  options.only = request.path;
  // The next command a failed module's row names; the provisioner adds the module's --path.
  options.again = NextCommand::For(request, "provision " + NextCommand::Quoted(request.texts[0]),
                                   NextCommand::Path::Drop);
  Provisioner provisioner(backend, clock, plan, options);
  provisioner.AddObserver(table);
  provisioner.AddObserver(log);
  bool allDone = false;
  {
    // A Ctrl-C while Run works calls Stop through the watch. The scope ends the watch as soon as
    // Run returns, before the table is closed.
    InterruptWatch interrupt([&provisioner] { provisioner.Stop(); });
    if (request.watch) {
      words.Out("Watching for modules; Ctrl-C stops.");
    }
    allDone = provisioner.Run();
  }
  table.Close();

  const std::vector<ModuleRecord> records = provisioner.Records();
  // No record means no module was found, or none at the --path asked for. This gets its own exit
  // status rather than counting as a failure.
  if (records.empty()) {
    std::string text = DeviceCommands::NotFoundText(false);
    if (!request.path.empty()) text += DeviceCommands::NoModuleAtPath(request);
    console.Err(text);
    return kExitNoModule;
  }
  // Example: three records with outcomes Done, Failed, Done give "3 modules: 2 done, 1 failed".
  // The failed and stopped parts appear only when nonzero.
  std::map<ModuleRecord::Outcome, int> counts;
  for (const ModuleRecord& record : records) ++counts[record.outcome];
  std::string summary = std::to_string(records.size()) + (records.size() == 1 ? " module: " : " modules: ") +
                        std::to_string(counts[ModuleRecord::Outcome::Done]) + " done";
  if (counts[ModuleRecord::Outcome::Failed] > 0) {
    summary += ", " + std::to_string(counts[ModuleRecord::Outcome::Failed]) + " failed";
  }
  if (counts[ModuleRecord::Outcome::Stopped] > 0) {
    summary += ", " + std::to_string(counts[ModuleRecord::Outcome::Stopped]) + " stopped";
  }
  words.Out(summary);
  // The summary is printed either way. The status comes from the provisioner's result, not from
  // these counts.
  return allDone ? kExitDone : kExitFailed;
}
