/*
 * Plays a splash image one record at a time on a clock of its own, and changes the firmware's
 * display, LEDs, backlight and contrast as the module would. Start saves what the firmware shows
 * now and reads the header length; Restart puts that saved state back and rewinds. AdvanceTo,
 * Seek, Step and StepRecord all play through StepRecord and then Execute, which reads the record
 * at pos, numbers items, keeps the open repeat blocks and passes display reports to the firmware.
 * A wait sets waitEnd; FinishWait moves now to it when the next record plays.
 */
#include "emulator/SplashPlayer.h"

#include <algorithm>

#include "emulator/ModuleFirmware.h"

namespace {
constexpr uint8_t kOpWait = 0x71;
constexpr uint8_t kOpCycleStart = 0x72;
constexpr uint8_t kOpCycleStop = 0x73;
constexpr uint8_t kLcdCommand = 0x94;
constexpr uint8_t kLcdData = 0x95;
constexpr size_t kMaxRecord = 64;
constexpr size_t kHeader = 2;
}  // namespace

SplashPlayer::SplashPlayer(ModuleFirmware& firmware) : firmware(firmware) {}

void SplashPlayer::Start(std::vector<uint8_t> bytes) {
  image = std::move(bytes);
  end = 0;
  if (image.size() >= kHeader) {
    // Little-endian: header bytes 0x10 0x01 give 272, so end = min(size, 274), and a length larger
    // than the image stops at the image's last byte.
    size_t length = image[0] | (image[1] << 8);
    end = std::min(image.size(), kHeader + length);
  }
  // The state is saved before Restart, which puts exactly this state back.
  origin.display = firmware.Display().GetState();
  origin.leds = firmware.leds;
  origin.backlight = firmware.backlight;
  origin.contrast = firmware.contrast;
  Restart();
}

void SplashPlayer::Restart() {
  firmware.Display().SetState(origin.display);
  firmware.leds = origin.leds;
  firmware.backlight = origin.backlight;
  firmware.contrast = origin.contrast;
  status = Status::Playing;
  pos = kHeader;
  now = Duration{0};
  waitEnd.reset();
  blocks.clear();
  started = false;
  nextItem = 0;
  currentItem = -1;
  lastWasItem = false;
  lastOpcode = 0;
  recordsThisInstant = 0;
}

void SplashPlayer::Stop() {
  status = Status::Idle;
  waitEnd.reset();
}

std::optional<SplashPlayer::Duration> SplashPlayer::NextDue() const {
  if (status != Status::Playing) return std::nullopt;
  // While no wait runs, the next record is due at once, at now.
  return waitEnd ? *waitEnd : now;
}

size_t SplashPlayer::RecordLength() const {
  if (pos >= end) return 0;
  size_t n = image[pos];
  // A record is its length byte plus n bytes: at pos 2 with n 3 it uses bytes 2..5, so end must be
  // at least 6.
  if (n == 0 || n > kMaxRecord || pos + 1 + n > end) return 0;
  return n;
}

bool SplashPlayer::NextIsContinuation() const {
  return lastOpcode == kLcdCommand && RecordLength() != 0 && image[pos + 1] == kLcdData;
}

void SplashPlayer::FinishWait() {
  if (!waitEnd) return;
  now = std::max(now, *waitEnd);
  waitEnd.reset();
  recordsThisInstant = 0;
}

bool SplashPlayer::Execute() {
  size_t n = RecordLength();
  if (n == 0) {
    status = Status::Finished;
    return false;
  }
  const uint8_t* data = &image[pos + 1];
  const uint8_t op = data[0];
  // Body bytes a short record does not carry read as 0.
  auto word = [&](size_t at) { return static_cast<uint32_t>((at < n ? data[at] << 8 : 0) | (at + 1 < n ? data[at + 1] : 0)); };
  size_t next = pos + 1 + n;

  bool marker = !started && op == kOpCycleStart && n == 3;
  // Taken before started changes, so the start marker itself never counts as an item record.
  lastWasItem = started;
  // Each record after the marker gets the next number, except a 0x95 right after a 0x94, which
  // keeps its instruction's item.
  if (started && !(op == kLcdData && lastOpcode == kLcdCommand)) currentItem = nextItem++;
  if (marker) started = true;
  lastOpcode = op;
  // pos moves on before the switch so that a block stop can set it back to the block's body.
  pos = next;

  switch (op) {
    case kOpWait: {
      uint32_t delay = word(1);
      if (delay == kForever) {
        status = Status::Forever;
      } else if (delay > 0) {
        // 300 steps give 30000 ms of splash time.
        waitEnd = now + static_cast<int>(delay) * kTimerStep;
      }
      return false;
    }
    case kOpCycleStart: {
      uint32_t count = word(1);
      // A count of 3 leaves 2 further runs; 0 and 1 leave none.
      blocks.push_back({next, nextItem, count > 1 ? count - 1 : 0});
      return false;
    }
    case kOpCycleStop: {
      if (blocks.empty()) return false;
      Block& block = blocks.back();
      if (block.repeatsLeft > 0) {
        --block.repeatsLeft;
        pos = block.body;
        // A repeated body gives its items the same numbers again.
        nextItem = block.bodyItem;
      } else {
        blocks.pop_back();
      }
      return false;
    }
    default:
      if (!ModuleFirmware::IsDisplayReport(op)) return false;
      // The whole record, opcode included, goes to the firmware, and its visibleChange is the
      // result.
      return firmware.Handle(0, data, n).visibleChange;
  }
}

bool SplashPlayer::RunUntil(Duration t) {
  bool changed = false;
  while (status == Status::Playing && !(waitEnd && *waitEnd > t)) changed |= StepRecord();
  return changed;
}

bool SplashPlayer::AdvanceTo(Duration t) {
  if (status != Status::Playing) return false;
  bool changed = RunUntil(t);
  // A held or finished splash keeps the time it stopped at.
  if (status == Status::Playing) now = std::max(now, t);
  return changed;
}

bool SplashPlayer::Seek(Duration t) {
  bool changed = false;
  // Records cannot be undone, so going back replays from the saved state, which may itself change
  // what is shown.
  if (t < now) {
    Restart();
    changed = true;
  }
  return AdvanceTo(t) || changed;
}

bool SplashPlayer::StepRecord() {
  if (status != Status::Playing) return false;
  FinishWait();
  // The count restarts only when a wait runs out, so the 1000001st record at one instant gives up.
  if (++recordsThisInstant > kMaxRecordsPerInstant) {
    status = Status::Stuck;
    return false;
  }
  return Execute();
}

bool SplashPlayer::Step() {
  if (status != Status::Playing) return false;
  // Only a wait inside an item stops here; a wait among the initialisation records goes with the
  // first item.
  if (waitEnd && currentItem >= 0) {
    FinishWait();
    return false;
  }
  bool changed = false;
  while (status == Status::Playing) {
    changed |= StepRecord();
    // An item ends unless its data record follows; if the item was a wait, FinishWait lets its
    // time pass now.
    if (lastWasItem && !NextIsContinuation()) {
      FinishWait();
      break;
    }
  }
  return changed;
}
