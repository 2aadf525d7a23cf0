#include "splash/SplashBlocks.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kIntercalate = "Cannot intercalate (mix) repeat blocks!";

SplashItem Marker(SplashItemKind kind) {
  SplashItem item;
  item.kind = kind;
  return item;
}

// One row of a list as an edit would leave it: the kind, and the row it was before the
// edit (-1 for a row the edit adds).
struct Row {
  int origin;
  int kind;
};

// For each row the row of the marker it pairs with; -1 for a start left open, a stop with
// no open block and every other item.
std::vector<int> Partners(const std::vector<Row>& rows) {
  std::vector<int> partner(rows.size(), -1);
  std::vector<int> open;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    if (rows[static_cast<size_t>(i)].kind == CycleStart) {
      open.push_back(i);
    } else if (rows[static_cast<size_t>(i)].kind == CycleStop && !open.empty()) {
      partner[static_cast<size_t>(i)] = open.back();
      partner[static_cast<size_t>(open.back())] = i;
      open.pop_back();
    }
  }
  return partner;
}

// How far the starts lie beyond the deepest nesting the module takes, added up: 0 for a
// list within it.
int Excess(const std::vector<Row>& rows) {
  int depth = 0;
  int excess = 0;
  for (const Row& row : rows) {
    if (row.kind == CycleStart) excess += std::max(0, ++depth - SplashBlocks::MaxCycleNesting);
    if (row.kind == CycleStop && depth > 0) --depth;
  }
  return excess;
}

enum class Verdict { Allowed, Mixed, TooDeep };

// An edit may add pairs and remove whole pairs; every pair it keeps must stay a pair, and
// the starts may lie no deeper beyond the limit than before. A list that passes the nesting check
// therefore passes it afterwards, with every start closed by the same stop.
Verdict Judge(const std::vector<Row>& before, const std::vector<Row>& after) {
  const std::vector<int> was = Partners(before);
  const std::vector<int> is = Partners(after);
  std::vector<int> now(before.size(), -1);  // where each row went; -1 deleted
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i].origin >= 0) now[static_cast<size_t>(after[i].origin)] = static_cast<int>(i);
  for (size_t i = 0; i < before.size(); ++i) {
    if (was[i] < 0) continue;
    const int self = now[i];
    const int partner = now[static_cast<size_t>(was[i])];
    if ((self < 0) != (partner < 0)) return Verdict::Mixed;
    if (self >= 0 && is[static_cast<size_t>(self)] != partner) return Verdict::Mixed;
  }
  return Excess(after) > Excess(before) ? Verdict::TooDeep : Verdict::Allowed;
}

std::vector<Row> Rows(const std::vector<int>& kinds) {
  std::vector<Row> rows;
  for (size_t i = 0; i < kinds.size(); ++i) rows.push_back({static_cast<int>(i), kinds[i]});
  return rows;
}

}  // namespace

SplashBlocks::SplashBlocks(SplashItemList& list, Prompter& prompter, std::function<bool(SplashItem&)> askRepeatCount)
    : list(list), prompter(prompter), askRepeatCount(std::move(askRepeatCount)) {}

bool SplashBlocks::CheckNesting() const {
  int depth = 0;
  for (int i = 0; i < list.Count(); ++i) {
    const int32_t kind = list.ItemAt(i).kind;
    if (kind == CycleStart && ++depth > MaxCycleNesting) return false;
    if (kind == CycleStop && --depth < 0) return false;
  }
  return true;
}

std::vector<int> SplashBlocks::Kinds() const {
  std::vector<int> kinds;
  for (int i = 0; i < list.Count(); ++i) kinds.push_back(list.ItemAt(i).kind);
  return kinds;
}

// A list control reports N selected rows from F, so the run ends within the list; stay
// within it whatever a list implementation says.
int SplashBlocks::RunEnd(int first, int count) const { return std::min(first + count, list.Count()); }

// Counting starts and stops is not enough: ") (" counts one of each and yet closes a block
// from outside and opens one that goes on outside.
bool SplashBlocks::Balanced(int first, int end) const {
  int depth = 0;
  for (int i = first; i < end; ++i) {
    const int32_t kind = list.ItemAt(i).kind;
    if (kind == CycleStart) ++depth;
    if (kind == CycleStop && --depth < 0) return false;
  }
  return depth == 0;
}

int SplashBlocks::FindStopPartner(int start) const {
  int open = 1;
  for (int i = start + 1; i < list.Count(); ++i) {
    const int32_t kind = list.ItemAt(i).kind;
    if (kind == CycleStart) ++open;
    if (kind == CycleStop && --open == 0) return i;
  }
  return -1;
}

int SplashBlocks::FindStartPartner(int stop) const {
  int open = 1;
  for (int i = stop - 1; i >= 0; --i) {
    const int32_t kind = list.ItemAt(i).kind;
    if (kind == CycleStop) ++open;
    if (kind == CycleStart && --open == 0) return i;
  }
  return -1;
}

void SplashBlocks::NestingMessage(const char* format) {
  char text[96];
  std::snprintf(text, sizeof text, format, MaxCycleNesting);
  prompter.Message(text);
}

void SplashBlocks::AddCycle() {
  const int first = list.FirstSelected();
  if (first < 0) return;
  const int end = RunEnd(first, list.SelectedCount());
  if (!Balanced(first, end)) {
    prompter.Message(kIntercalate);
    return;
  }
  // Judged before the count is asked: there is no point in asking for a refused block.
  const std::vector<Row> before = Rows(Kinds());
  std::vector<Row> after = before;
  after.insert(after.begin() + end, Row{-1, CycleStop});
  after.insert(after.begin() + first, Row{-1, CycleStart});
  if (Judge(before, after) != Verdict::Allowed) {
    NestingMessage("Cannot add more than %d nested repeat blocks!");
    return;
  }
  SplashItem start = Marker(CycleStart);
  start.repeatCount = 0;
  if (!askRepeatCount || !askRepeatCount(start)) return;
  list.InsertAt(first, start);
  list.InsertAt(end + 1, Marker(CycleStop));
}

void SplashBlocks::DeleteItems() {
  const int first = list.FirstSelected();
  if (first < 0) return;
  if (!prompter.AskOkCancel("Are you sure?")) return;
  const int count = list.SelectedCount();
  if (count <= 1) {
    const int32_t kind = list.ItemAt(first).kind;
    if (kind == CycleStart) {
      const int partner = FindStopPartner(first);
      if (partner < 0) {
        prompter.Message("ERROR: repeat block cannot be deleted (end of block not found)!");
        return;
      }
      list.DeleteAt(partner);
      list.DeleteAt(first);
    } else if (kind == CycleStop) {
      const int partner = FindStartPartner(first);
      if (partner < 0) {
        prompter.Message("ERROR: repeat block cannot be deleted (start of block not found)!");
        return;
      }
      list.DeleteAt(first);
      list.DeleteAt(partner);
    } else {
      list.DeleteAt(first);
    }
    return;
  }
  const int end = RunEnd(first, count);
  if (!Balanced(first, end)) {
    prompter.Message("Cannot delete different amount of repeat start blocks and end blocks!");
    return;
  }
  for (int i = first; i < end; ++i) list.DeleteAt(first);
}

void SplashBlocks::MoveRow(int from, int to) {
  const std::vector<Row> before = Rows(Kinds());
  std::vector<Row> after = before;
  const Row moved = after[static_cast<size_t>(from)];
  after.erase(after.begin() + from);
  after.insert(after.begin() + to, moved);
  switch (Judge(before, after)) {
    case Verdict::Mixed:
      prompter.Message(kIntercalate);
      return;
    case Verdict::TooDeep:
      NestingMessage("Cannot have more than %d nested repeat blocks!");
      return;
    case Verdict::Allowed:
      break;
  }
  const SplashItem item = list.ItemAt(from);
  list.DeleteAt(from);
  list.InsertAt(to, item);
}

// The run moves by moving the row above it below it, so the run's rows keep their selection.
void SplashBlocks::MoveUp() {
  const int first = list.FirstSelected();
  if (first <= 0) return;
  MoveRow(first - 1, RunEnd(first, list.SelectedCount()) - 1);
}

void SplashBlocks::MoveDown() {
  const int first = list.FirstSelected();
  if (first < 0) return;
  const int end = RunEnd(first, list.SelectedCount());
  if (end >= list.Count()) return;
  MoveRow(end, first);
}
