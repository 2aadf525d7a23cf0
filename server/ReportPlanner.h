#pragma once

#include <cstddef>
#include <vector>

#include "server/DisplayState.h"
#include "support/HArray.h"

// Turns "the module shows `known`, it should show `wanted`" into the fewest output reports.
// The controller's display memory holds rows 0 and 2 as one run of 40 addresses and rows 1
// and 3 as another, so one address instruction and one data report cover every change in
// each run; neighbouring changed custom characters share one pair as well.
class ReportPlanner {
 public:
  // known null: the module's content is unknown (just connected), everything is sent.
  static std::vector<HArray> Plan(const DisplayState* known, const DisplayState& wanted);
};
