/*
 * Keeps planned faults as fault-to-report-number pairs, and the same pair may be planned twice.
 */
#include "emulator/FaultPlan.h"

void FaultPlan::Plan(Fault fault, int reportNumber) { planned.emplace(fault, reportNumber); }

void FaultPlan::Clear() { planned.clear(); }

bool FaultPlan::Hits(Fault fault, int reportNumber) const {
  auto [first, last] = planned.equal_range(fault);
  for (auto it = first; it != last; ++it) {
    if (it->second == reportNumber) return true;
    // FailWrites planned at 3 hits reports 3, 4, 5 and every later one.
    if (fault == Fault::FailWrites && it->second < reportNumber) return true;
  }
  return false;
}
