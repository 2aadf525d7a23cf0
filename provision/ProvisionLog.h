#pragma once

#include <cstdio>
#include <string>

#include "provision/ProvisionObserver.h"

// The record a production line keeps: one JSON object per module and attempt, on a line
// of its own, appended to the log file and flushed as soon as the attempt has ended, so a
// crash or a pulled plug loses nothing already written.
//
//   {"time":"2026-12-14T08:30:00Z","port":"1-1.2","path":"/dev/hidraw3","attempt":1,
//    "mode_before":"normal","version_before":"01.02","mode_after":"normal",
//    "version_after":"01.03","splash_budget":960,"splash_stored":123,
//    "steps":[{"step":"identify","result":"ok","seconds":0.120,"message":"..."},...],
//    "outcome":"done","message":""}
//
// (shown broken over lines here; in the file each object is one line)
class ProvisionLog : public ProvisionObserver {
 public:
  ProvisionLog() = default;
  ~ProvisionLog() override;
  ProvisionLog(const ProvisionLog&) = delete;
  ProvisionLog& operator=(const ProvisionLog&) = delete;

  // Opens the file for appending ("-": standard output); false with the reason.
  bool Open(const std::string& path, std::string* error);

  // The log line of a record, without its line end.
  static std::string Line(const ModuleRecord& record);
  // A plan refused before any module was touched: one line with the reason, so that the
  // log shows the run that did nothing and why.
  //   {"time":"2026-12-14T08:30:00Z","plan":"line3.ini","outcome":"refused","message":"..."}
  void Refused(const std::string& plan, const std::string& reason);
  // The time now, as the log writes it ("2026-12-14T08:30:00Z").
  static std::string UtcNow();

  void OnModuleStarted(const ModuleRecord&) override {}
  void OnProgress(const ModuleRecord&, const std::string&, int64_t, int64_t) override {}
  void OnStepEnded(const ModuleRecord&) override {}
  void OnModuleFinished(const ModuleRecord& record) override;

 private:
  FILE* file = nullptr;
};
