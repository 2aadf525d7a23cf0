#pragma once

#include "support/HArray.h"

// Which input report is the reply to which request. The module answers one request at a
// time, but a reply may come after its request was given up, or a stale one may come
// again: only the reply that belongs to the awaited request may end its wait.
class ReplyRule {
 public:
  // Memory requests: the memory's reply id with the request's address and count (see
  // MemoryLayout::Answers). The size query and the mode exits: a report of the same id.
  // HID_ERROR answers whatever request waits: its bytes do not say which request it
  // refuses.
  static bool Answers(const HArray& request, const HArray& report);
};
