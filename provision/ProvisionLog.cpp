#include "provision/ProvisionLog.h"

#include <cerrno>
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
  return version.Known() ? Quoted(ProvisionPlan::VersionText(version.major, version.minor)) : "null";
}

std::string Seconds(Clock::Duration duration) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(duration.count()) / 1000.0);
  return text;
}

}  // namespace

ProvisionLog::~ProvisionLog() {
  if (file) std::fclose(file);
}

bool ProvisionLog::Open(const std::string& path, std::string* error) {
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
  for (size_t i = 0; i < r.steps.size(); ++i) {
    const ModuleRecord::Step& step = r.steps[i];
    if (i > 0) line += ",";
    line += "{\"step\":" + Quoted(step.name) + ",\"result\":" + Quoted(ModuleRecord::ResultName(step.result)) +
            ",\"seconds\":" + Seconds(step.duration) + ",\"message\":" + Quoted(step.message) + "}";
  }
  return line + "],\"outcome\":" + Quoted(ModuleRecord::OutcomeName(r.outcome)) + ",\"message\":" +
         Quoted(r.message) + "}";
}

void ProvisionLog::OnModuleFinished(const ModuleRecord& record) {
  if (!file) return;
  const std::string line = Line(record) + "\n";
  std::fwrite(line.data(), 1, line.size(), file);
  std::fflush(file);
}
