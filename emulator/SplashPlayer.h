#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "emulator/DisplayController.h"

class ModuleFirmware;

// Plays a splash image as the module does by itself: header (content length L,
// little-endian), records, end marker. LED, backlight, contrast, instruction and data
// records go through the firmware's own report handling, so the splash changes the same
// display model that the host's reports change. Time is the player's own: the caller says
// how far the splash has got (AdvanceTo), so a test or a preview runs it on any clock.
//
// Where the module's behaviour is open, the player does this:
// - Wait (0x71): d steps of 100 ms; 0 does not wait; 65535 waits forever: the splash
//   holds there and its clock stops (Status::Forever).
// - Repeat block (0x72 count, 0x73): the block plays `count` times; a count of 0 plays it
//   once, like 1. The image's start marker is itself such a block, count 0, never closed,
//   so it changes nothing.
// - A block still open at the end of the image is not repeated: the end ends the splash.
//   A stop without an open block is ignored.
// - The waits inside instruction (0x94) and data (0x95) records are the display
//   controller's settling times, far below the 100 ms of a wait step: the player takes
//   them as no time at all.
// - Opcodes the module does not know are skipped. A length byte of 0 or above 64, the end
//   marker, the end of the L content bytes or a record that runs past them end the splash.
// - Blocks without a wait can repeat millions of records at one instant (65535 × 65535 ...),
//   which would keep the module busy showing nothing new; after kMaxRecordsPerInstant
//   records without time passing the player gives up (Status::Stuck).
//
// Items are numbered as the editor's list rows: from 0, counted from the record after the
// start marker (the first record of length 3 with opcode 0x72); a data record (0x95) right
// after an instruction record (0x94) belongs to that item (a text or a glyph). Records in
// front of the start marker are the initialisation: item -1.
class SplashPlayer {
 public:
  using Duration = std::chrono::milliseconds;
  enum class Status {
    Idle,      // nothing loaded, or stopped
    Playing,   // more records to come
    Forever,   // held by a wait of 65535
    Finished,  // the end of the image reached
    Stuck,     // gave up on blocks that repeat without waiting
  };

  static constexpr Duration kTimerStep{100};
  static constexpr uint16_t kForever = 0xFFFF;
  static constexpr long kMaxRecordsPerInstant = 1000000;

  explicit SplashPlayer(ModuleFirmware& firmware);

  // Loads the image and rewinds to time 0. What the firmware shows now (display, LEDs,
  // backlight, contrast) is where Restart and a backward Seek begin again. Nothing plays
  // until AdvanceTo, Seek or Step.
  void Start(std::vector<uint8_t> image);
  // Back to time 0 and the state of Start.
  void Restart();
  // Stops playing; the display keeps what it shows.
  void Stop();

  // Plays every record due up to splash time t; a t before the current time changes
  // nothing. The three return true when the display, LEDs, backlight or contrast changed.
  bool AdvanceTo(Duration t);
  // Splash time t, from the start again when t lies behind.
  bool Seek(Duration t);
  // Plays the next item whole (a text or a glyph is two records) and, for a wait, its
  // time too; a wait that is already running just runs out. Initialisation records go
  // with the first item.
  bool Step();
  // Plays one record; a running wait runs out first, and a wait record starts its wait.
  bool StepRecord();

  Status GetStatus() const { return status; }
  bool Playing() const { return status == Status::Playing; }
  Duration Elapsed() const { return now; }
  // When the next record is due, in splash time; none unless playing.
  std::optional<Duration> NextDue() const;
  // The item whose record played last (a running wait's item); -1 before the first item.
  int CurrentItem() const { return currentItem; }

 private:
  struct Block {
    size_t body;           // first record inside the block
    int bodyItem;          // item number of that record
    uint32_t repeatsLeft;  // further runs of the body
  };
  struct Snapshot {
    DisplayController::State display;
    uint8_t leds = 0;
    int backlight = 0;
    int contrast = 0;
  };

  // Plays the record at pos; true when something visible changed.
  bool Execute();
  // Records due at the current time, until a wait, the end, or the limit.
  bool RunUntil(Duration t);
  void FinishWait();
  bool NextIsContinuation() const;
  // Length byte of the record at pos, or 0 when there is no whole record there.
  size_t RecordLength() const;

  ModuleFirmware& firmware;
  std::vector<uint8_t> image;
  size_t end = 0;  // one past the last content byte
  Snapshot origin;
  Status status = Status::Idle;

  size_t pos = 0;
  Duration now{0};
  std::optional<Duration> waitEnd;
  std::vector<Block> blocks;
  bool started = false;  // the start marker has been met
  int nextItem = 0;
  int currentItem = -1;
  bool lastWasItem = false;  // the record played last belongs to an item
  uint8_t lastOpcode = 0;
  long recordsThisInstant = 0;
};
