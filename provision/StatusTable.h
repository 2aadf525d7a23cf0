#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "provision/ProvisionObserver.h"

// What a provisioning run shows while it works. On a terminal: a table, one row per module
// and attempt (port, step, progress, result), redrawn in place. Otherwise (a pipe, a log
// file): one plain line per step and per outcome, no progress.
class StatusTable : public ProvisionObserver {
 public:
  // Progress alone redraws the table at most this often.
  static constexpr std::chrono::milliseconds kRedrawInterval{100};

  StatusTable(FILE* out, bool live);

  // Draws the table's final state (live) once the run has ended, and below it in full the
  // result of every module that was not provisioned.
  void Close();
  // The table as it stands, one string per line, heading first, cut at width characters.
  std::vector<std::string> Lines(size_t width) const;

  void OnModuleStarted(const ModuleRecord& record) override;
  void OnProgress(const ModuleRecord& record, const std::string& step, int64_t current, int64_t total) override;
  void OnStepEnded(const ModuleRecord& record) override;
  void OnModuleFinished(const ModuleRecord& record) override;
  void OnStopRequested() override;

  static constexpr const char* kStopping =
      "Stopping: the steps under way finish first (a firmware update with its mode switches runs to its end).";

  // The result column of a finished attempt: "done, ...", "FAILED eeprom: ...", "stopped after ...".
  static std::string Result(const ModuleRecord& record);

 private:
  struct Row {
    std::string port;
    int attempt = 1;
    std::string step;
    std::string progress;
    std::string result;
  };
  Row& RowOf(const ModuleRecord& record);
  void Redraw(bool force);
  void PlainLine(const ModuleRecord& record, const std::string& text);

  FILE* out;
  bool live;
  std::vector<Row> rows;
  std::string note;  // below the table
  std::vector<std::string> unfinished;
  size_t drawnLines = 0;
  std::chrono::steady_clock::time_point lastDraw;
};
