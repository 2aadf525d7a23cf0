/*
 * Writes an append-only log with one JSON object per line: one line per finished module, built by
 * Line, and one per refused plan. Every string goes through Quoted, which escapes quotes,
 * backslashes and control characters and passes bytes from 0x80 upward unchanged. Each line is
 * written with a single fwrite and flushed at once, so it reaches the file as soon as the module
 * ends or the plan is refused. Without a successful Open, both writers do nothing.
 */
#include "provision/ProvisionLog.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "provision/ProvisionPlan.h"
#include "support/FileAccess.h"

namespace {

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string VersionValue(const ModuleRecord::Version& version) {
  // An unknown version is written as JSON null, not as a string.
  return version.Known() ? Quoted(ProvisionPlan::VersionText(version.major, version.minor)) : "null";
}

std::string Seconds(Clock::Duration duration) {
  char text[32];
  // The count is taken as thousandths of a second, so 1534 becomes "1.534".
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(duration.count()) / 1000.0);
  return text;
}

}  // namespace

std::string ProvisionLog::UtcNow() {
  // By the calendar of the standard library: the C library's thread-safe form differs
  // between systems.
  using namespace std::chrono;
  // Whole seconds, then the day containing them. The difference is the time of day that hh_mm_ss
  // splits up.
  const auto now = floor<seconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{now - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

ProvisionLog::~ProvisionLog() {
  if (file) std::fclose(file);
}

bool ProvisionLog::Open(const std::string& path, std::string* error) {
  // Append mode keeps the lines of earlier runs.
  file = FileAccess::OpenOutput(path, "a");
  if (!file) {
    *error = "Cannot open the log " + FileAccess::Shown(path) + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string ProvisionLog::Line(const ModuleRecord& r) {
  std::string line =
      "{\"time\":" + Quoted(r.startedAt) + ",\"port\":" + Quoted(r.port) +
      ",\"path\":" + Quoted(r.path) + ",\"attempt\":" + std::to_string(r.attempt) +
      ",\"mode_before\":" + Quoted(r.flasherBefore ? "flasher" : "normal") +
      ",\"version_before\":" + VersionValue(r.versionBefore) +
      ",\"mode_after\":" + Quoted(r.flasherAfter ? "flasher" : "normal") +
      ",\"version_after\":" + VersionValue(r.versionAfter) +
      ",\"splash_budget\":" + (r.splashBudget ? std::to_string(*r.splashBudget) : "null") +
      ",\"splash_stored\":" + (r.splashStored ? std::to_string(*r.splashStored) : "null") +
      ",\"steps\":[";
  // Steps are listed in the order they ran, skipped ones included, with commas placed only between
  // entries.
  for (size_t i = 0; i < r.steps.size(); ++i) {
    const ModuleRecord::Step& step = r.steps[i];
    if (i > 0) line += ",";
    line += "{\"step\":" + Quoted(step.name) + ",\"result\":" + Quoted(ModuleRecord::ResultName(step.result)) +
            ",\"seconds\":" + Seconds(step.duration) + ",\"message\":" + Quoted(step.message) + "}";
  }
  // The outcome and its message close the object, after the steps.
  return line + "],\"outcome\":" + Quoted(ModuleRecord::OutcomeName(r.outcome)) + ",\"message\":" +
         Quoted(r.message) + "}";
}

void ProvisionLog::Refused(const std::string& plan, const std::string& reason) {
  // Without an open log, the refusal goes unrecorded and nothing else happens.
  if (!file) return;
  const std::string line = "{\"time\":" + Quoted(UtcNow()) + ",\"plan\":" + Quoted(plan) +
                           ",\"outcome\":\"refused\",\"message\":" + Quoted(reason) + "}\n";
  std::fwrite(line.data(), 1, line.size(), file);
  std::fflush(file);
}

void ProvisionLog::OnModuleFinished(const ModuleRecord& record) {
  if (!file) return;
  const std::string line = Line(record) + "\n";
  std::fwrite(line.data(), 1, line.size(), file);
  std::fflush(file);
}
