/*
 * An error report answers any request. A memory request defers to its layout, and any other
 * request needs a report of the same id.
 */
#include "protocol/ReplyRule.h"

#include "protocol/MemoryLayout.h"
#include "protocol/Reports.h"

bool ReplyRule::Answers(const HArray& request, const HArray& report) {
  if (report.ByteAt(0) == HID_ERROR) return true;
  if (const MemoryLayout* memory = MemoryLayout::ForRequest(request.ByteAt(0))) return memory->Answers(request, report);
  return report.ByteAt(0) == request.ByteAt(0);
}
