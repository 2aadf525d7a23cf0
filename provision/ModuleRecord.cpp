/*
 * Gives the lower-case names that the log writes for outcomes and for step results.
 */
#include "provision/ModuleRecord.h"

const char* ModuleRecord::OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Running: return "running";
    case Outcome::Done: return "done";
    case Outcome::Failed: return "failed";
    case Outcome::Stopped: return "stopped";
  }
  // Reached only by a value outside the enumerators, which yields an empty name.
  return "";
}

const char* ModuleRecord::ResultName(StepResult result) {
  switch (result) {
    case StepResult::Ok: return "ok";
    case StepResult::Skipped: return "skipped";
    case StepResult::Failed: return "failed";
  }
  return "";
}
