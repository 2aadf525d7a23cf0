#include "cli/ProvisionCommand.h"

#include <map>

#include "cli/DeviceCommands.h"
#include "cli/ExitCode.h"
#include "cli/InterruptWatch.h"
#include "provision/ProvisionLog.h"
#include "provision/ProvisionPlan.h"
#include "provision/Provisioner.h"
#include "provision/StatusTable.h"

int ProvisionCommand::Run(const CliRequest& request, HidBackend& backend, Clock& clock) {
  // The log first: a plan refused before any module was touched leaves its line there too.
  ProvisionLog log;
  std::string logError;
  const bool logged = request.logFile.empty() || log.Open(request.logFile, &logError);
  ProvisionPlan plan;
  if (std::string error; !plan.Load(request.texts[0], &error)) {
    console.Err(error);
    log.Refused(request.texts[0], error);
    if (!logged) console.Err(logError);
    return kExitFailed;
  }
  if (!logged) {
    console.Err(logError);
    return kExitFailed;
  }
  StatusTable table(console.OutStream(), liveTable);
  Provisioner::Options options;
  options.watch = request.watch;
  options.only = request.path;
  Provisioner provisioner(backend, clock, plan, options);
  provisioner.AddObserver(table);
  provisioner.AddObserver(log);
  bool allDone = false;
  {
    InterruptWatch interrupt([&provisioner] { provisioner.Stop(); });
    if (request.watch) {
      console.Out("Watching for modules; Ctrl-C stops.");
    }
    allDone = provisioner.Run();
  }
  table.Close();

  const std::vector<ModuleRecord> records = provisioner.Records();
  if (records.empty()) {
    std::string text = DeviceCommands::NotFoundText(false);
    if (!request.path.empty()) text += DeviceCommands::NoModuleAtPath(request);
    console.Err(text);
    return kExitNoModule;
  }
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
  console.Out(summary);
  return allDone ? kExitDone : kExitFailed;
}
