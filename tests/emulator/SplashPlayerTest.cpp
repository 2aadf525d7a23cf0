/*
 * Exercises the splash player on a firmware model with images built byte by byte: waits in 100 ms
 * steps, repeat blocks, initialisation, stepping by item and by record, seeking, damaged images
 * and runaway loops. Image assembles the header, records and markers; the Player fixture binds one
 * SplashPlayer to one ModuleFirmware and samples it at chosen times with AdvanceTo. The
 * ModuleSplash fixture drives the same playback through a whole ModuleEmulator, whose splash
 * follows a manual clock and yields to host writes.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "emulator/ModuleEmulator.h"
#include "emulator/ModuleFirmware.h"
#include "emulator/SplashPlayer.h"
#include "support/ManualClock.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using Status = SplashPlayer::Status;
using Rows = std::array<std::string, 4>;

// Lays an image out as the encoder does: header, initialisation records, start marker,
// item records, end marker. Without Init() there are no initialisation records (an
// "lcd.ini" of comments only), so splash time 0 is the first item.
class Image {
 public:
  // Replaces any earlier initialisation with a fixed record sequence copied verbatim; the tests
  // below observe it taking 2000 ms and clearing the display.
  Image& Init() {
    init = {0x03, 0x71, 0x00, 0x14, 0x18, 0x94, 0x00, 0x07, 0x13, 0x88, 0x30, 0x00, 0xC8, 0x30, 0x00,
            0x64, 0x30, 0x00, 0x64, 0x38, 0x00, 0x64, 0x08, 0x07, 0xD0, 0x01, 0x00, 0x64, 0x06};
    return *this;
  }
  // The count goes high byte first; one step is 100 ms in these tests, so Wait(5) holds the splash
  // for 500 ms.
  Image& Wait(uint16_t steps) { return Record({0x71, Hi(steps), Lo(steps)}); }
  Image& Backlight(uint8_t level) { return Record({0x91, level}); }
  Image& Contrast(uint8_t level) { return Record({0x92, level}); }
  Image& Leds(uint8_t mask) { return Record({0x81, mask}); }
  Image& Repeat(uint16_t count) { return Record({0x72, Hi(count), Lo(count)}); }
  Image& EndRepeat() { return Record({0x73}); }
  // Packs all instructions into one record: a count byte, then three bytes per instruction with
  // the instruction last, so Command({0x0C, 0x01}) gives a 9-byte body.
  Image& Command(const Bytes& instructions) {
    Bytes body{0x94, 0x00, static_cast<uint8_t>(instructions.size())};
    for (uint8_t i : instructions) body.insert(body.end(), {0x00, 0x64, i});
    return Record(body);
  }
  // Emits an address record then a data record, which the player counts as one item; the address
  // ORs 0x80 onto the row start plus the column, e.g. row 1, column 2 gives 0x80 | 0x42 = 0xC2.
  // Row must be 0..3, as starts has four entries.
  Image& Text(int row, int column, const std::string& text) {
    static const int starts[] = {0x00, 0x40, 0x14, 0x54};
    Record({0x94, 0x00, 0x01, 0x00, 0x64, static_cast<uint8_t>(0x80 | (starts[row] + column))});
    return Data(Bytes(text.begin(), text.end()));
  }
  // Addresses glyph memory at 0x40 + 8 * character, so glyph 0 starts at 0x40 and glyph 1 at 0x48,
  // then writes the rows as data.
  Image& Glyph(int character, const Bytes& rows) {
    Record({0x94, 0x00, 0x01, 0x00, 0x64, static_cast<uint8_t>(0x40 + 8 * character)});
    return Data(rows);
  }
  // Appends a length byte then the body, making one record; Text and Glyph add two records that
  // play as one item.
  Image& Record(const Bytes& body) {
    items.push_back(static_cast<uint8_t>(body.size()));
    items.insert(items.end(), body.begin(), body.end());
    return *this;
  }
  // Lays out init, the start marker and the items, prefixes the content size low byte first and
  // ends with 0xFF; the size excludes header and end marker, e.g. Image().Leds(1) has 4 + 3 = 7
  // content bytes and builds 10 bytes in all.
  Bytes Build() const {
    Bytes content = init;
    content.insert(content.end(), {0x03, 0x72, 0x00, 0x00});
    content.insert(content.end(), items.begin(), items.end());
    Bytes image{Lo(static_cast<uint16_t>(content.size())), Hi(static_cast<uint16_t>(content.size()))};
    image.insert(image.end(), content.begin(), content.end());
    image.push_back(0xFF);
    return image;
  }

 private:
  static uint8_t Hi(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
  static uint8_t Lo(uint16_t v) { return static_cast<uint8_t>(v & 0xFF); }
  // Wraps raw bytes in a data record whose fifth byte is their count; Text and Glyph send it after
  // their address record.
  Image& Data(const Bytes& bytes) {
    Bytes body{0x95, 0x01, 0x00, 0x40, static_cast<uint8_t>(bytes.size())};
    body.insert(body.end(), bytes.begin(), bytes.end());
    return Record(body);
  }
  Bytes init;
  Bytes items;
};

// Pads text to a 20-character row; the text must be at most 20 characters, since a longer one
// wraps the size_t subtraction and makes std::string throw length_error.
std::string Row(const std::string& text) { return text + std::string(20 - text.size(), ' '); }
const std::string kBlank = Row("");

// One moment of a splash: what the module shows when the player has got to `at`.
struct Moment {
  std::chrono::milliseconds at;
  std::string row0;
  uint8_t leds;
  int backlight;
  // Index of the item the player is in, counting the caller's records from 0; during the start
  // marker and the initialisation it is -1.
  int item;
};

// firmware is declared before player, so it already exists when player is constructed from it.
class Player : public ::testing::Test {
 protected:
  // Plays the moments in order; each expectation names its time.
  void Expect(const Bytes& image, const std::vector<Moment>& moments) {
    player.Start(image);
    // Moments must come in ascending time, since each one only advances the same running player.
    for (const Moment& m : moments) {
      player.AdvanceTo(m.at);
      SCOPED_TRACE(testing::Message() << "at " << m.at.count() << " ms");
      EXPECT_EQ(firmware.Display().Rows()[0], Row(m.row0));
      EXPECT_EQ(firmware.leds, m.leds);
      EXPECT_EQ(firmware.backlight, m.backlight);
      EXPECT_EQ(player.CurrentItem(), m.item);
    }
  }

  ModuleFirmware firmware;
  SplashPlayer player{firmware};
};

TEST_F(Player, FadesTheBacklightInTimerSteps) {
  Image image;
  image.Backlight(0).Wait(1).Backlight(5).Wait(2).Backlight(10).Wait(1).Backlight(20);
  // Items count from the first Backlight as 0, so each expected item is the wait in progress: 1
  // until 100 ms, 3 until 300 ms, 5 until 400 ms, and 6 once the last record has run.
  Expect(image.Build(), {
                            {0ms, "", 0, 0, 1},
                            {99ms, "", 0, 0, 1},
                            {100ms, "", 0, 5, 3},
                            {299ms, "", 0, 5, 3},
                            {300ms, "", 0, 10, 5},
                            {400ms, "", 0, 20, 6},
                            {60s, "", 0, 20, 6},
                        });
  EXPECT_EQ(player.GetStatus(), Status::Finished);
  // The splash is over at its last record: its clock stops there.
  EXPECT_EQ(player.Elapsed(), 400ms);
}

TEST_F(Player, ScrollsTextAndShowsCustomCharacters) {
  Image image;
  // These literals take an explicit length because '\0', character code 0 that shows glyph 0,
  // would otherwise end them.
  image.Glyph(0, {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F, 0x00})
      .Text(0, 0, std::string("\0Go", 3))
      .Wait(5)
      .Text(0, 0, std::string(" \0Go", 4))
      .Wait(5)
      .Text(0, 0, std::string("  \0Go", 5))
      .Text(3, 19, "!");
  const std::string box(1, '\0');
  Expect(image.Build(), {
                            {0ms, box + "Go", 0, 20, 2},
                            {499ms, box + "Go", 0, 20, 2},
                            {500ms, " " + box + "Go", 0, 20, 4},
                            {1000ms, "  " + box + "Go", 0, 20, 6},
                        });
  // Row 3, column 19 is the last cell, written at address 0x80 | (0x54 + 19).
  EXPECT_EQ(firmware.Display().Rows()[3], Row(std::string(19, ' ') + "!"));
  EXPECT_EQ(firmware.Display().Glyphs()[0][0], 0x1F);
  EXPECT_EQ(firmware.Display().Glyphs()[0][1], 0x11);
}

TEST_F(Player, RepeatsABlockItsCountOfTimes) {
  Image image;
  // Each pass holds two 100 ms waits, so three passes run from 0 to 600 ms, where the block ends
  // and all LEDs light.
  image.Repeat(3).Leds(0x01).Wait(1).Leds(0x02).Wait(1).EndRepeat().Leds(0xFF);
  // Items: 0 start, 1 LED 1, 2 wait, 3 LED 2, 4 wait, 5 stop, 6 all LEDs.
  Expect(image.Build(), {
                            {0ms, "", 0x01, 20, 2},
                            {100ms, "", 0x02, 20, 4},
                            {200ms, "", 0x01, 20, 2},
                            {300ms, "", 0x02, 20, 4},
                            {400ms, "", 0x01, 20, 2},
                            {500ms, "", 0x02, 20, 4},
                            {600ms, "", 0xFF, 20, 6},
                        });
  EXPECT_EQ(player.GetStatus(), Status::Finished);
}

TEST_F(Player, PlaysNestedBlocksInsideOut) {
  Image image;
  image.Repeat(2).Leds(0x01).Wait(1).Repeat(2).Leds(0x02).Wait(1).Leds(0x04).Wait(1).EndRepeat().EndRepeat().Leds(
      0x80);
  // Per outer run: 1, then 2, 4, 2, 4 from the inner block.
  const uint8_t expected[] = {0x01, 0x02, 0x04, 0x02, 0x04, 0x01, 0x02, 0x04, 0x02, 0x04, 0x80};
  player.Start(image.Build());
  // An outer pass takes 100 ms plus two inner passes of 200 ms, 500 ms in all, so the final 0x80
  // comes at 1000 ms.
  for (int step = 0; step < 11; ++step) {
    player.AdvanceTo(step * 100ms);
    EXPECT_EQ(firmware.leds, expected[step]) << "at " << step * 100 << " ms";
  }
  EXPECT_EQ(player.GetStatus(), Status::Finished);
  EXPECT_EQ(player.Elapsed(), 1000ms);
}

TEST_F(Player, AWaitForeverHoldsTheSplashAndStopsItsClock) {
  Image image;
  image.Text(0, 0, "A").Wait(3).Text(0, 0, "B").Wait(SplashPlayer::kForever).Text(0, 0, "C");
  Expect(image.Build(), {
                            {0ms, "A", 0, 20, 1},
                            {300ms, "B", 0, 20, 3},
                            {1h, "B", 0, 20, 3},
                        });
  // Forever is a status of its own: elapsed time stays where the endless wait began, no record is
  // due and Step runs nothing.
  EXPECT_EQ(player.GetStatus(), Status::Forever);
  EXPECT_EQ(player.Elapsed(), 300ms);
  EXPECT_FALSE(player.NextDue().has_value());
  EXPECT_FALSE(player.Step());
  EXPECT_EQ(firmware.Display().Rows()[0], Row("B"));
}

// The rules for what the format leaves open, each on the smallest image that shows it.
TEST_F(Player, OpenRulesForCountsAndUnpairedMarkers) {
  // Each case expects one LED value per 100 ms sample and holds exactly one 100 ms wait per
  // sample, which the final Elapsed check relies on.
  const struct {
    const char* rule;
    Image image;
    std::vector<uint8_t> leds;  // at 0, 100, 200, ... ms
  } cases[] = {
      {"a count of 0 plays the block once", Image().Repeat(0).Leds(1).Wait(1).EndRepeat().Leds(2).Wait(1), {1, 2}},
      {"a count of 1 plays it once", Image().Repeat(1).Leds(1).Wait(1).EndRepeat().Leds(2).Wait(1), {1, 2}},
      {"an open block is not repeated", Image().Leds(1).Wait(1).Repeat(5).Leds(2).Wait(1).Leds(3).Wait(1), {1, 2, 3}},
      {"a stop without a start is ignored", Image().Leds(1).Wait(1).EndRepeat().Leds(2).Wait(1), {1, 2}},
      {"a wait of 0 takes no time", Image().Leds(1).Wait(0).Leds(2).Wait(1).Leds(3).Wait(1), {2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    // A fresh firmware and player per case keep one rule's leftovers out of the next.
    ModuleFirmware module;
    SplashPlayer play(module);
    play.Start(c.image.Build());
    for (size_t i = 0; i < c.leds.size(); ++i) {
      play.AdvanceTo(static_cast<int>(i) * 100ms);
      EXPECT_EQ(module.leds, c.leds[i]) << "at " << i * 100 << " ms";
    }
    play.AdvanceTo(1h);
    EXPECT_EQ(play.GetStatus(), Status::Finished);
    EXPECT_EQ(play.Elapsed(), static_cast<int>(c.leds.size()) * 100ms);
  }
}

TEST_F(Player, InitialisationRunsFirstAndBelongsToNoItem) {
  Image image;
  image.Init().Text(1, 2, "hi").Command({0x0C}).Wait(1);
  firmware.Display().Data('x');  // left over from before: the initialisation clears it
  player.Start(image.Build());
  // At 1999 ms no item has begun and the old 'x' is still shown; at 2000 ms the player is in item
  // 2, the Wait after Text (item 0) and Command (item 1).
  player.AdvanceTo(1999ms);
  EXPECT_EQ(player.CurrentItem(), -1);
  EXPECT_EQ(firmware.Display().Rows()[0], Row("x"));
  player.AdvanceTo(2000ms);
  EXPECT_EQ(player.CurrentItem(), 2);
  EXPECT_EQ(firmware.Display().Rows()[0], kBlank);
  EXPECT_EQ(firmware.Display().Rows()[1], Row("  hi"));
  EXPECT_TRUE(firmware.Display().DisplayOn());
}

TEST_F(Player, DisplayInstructionsReachTheController) {
  Image image;
  image.Text(0, 0, "abc").Wait(1).Command({0x08}).Wait(1).Command({0x0C, 0x01}).Wait(1).Contrast(40);
  player.Start(image.Build());
  // The assertions follow the display item by item: after instruction 0x08 it is off with its text
  // kept, after 0x0C, 0x01 it is on again with row 0 blank.
  player.AdvanceTo(0ms);
  EXPECT_TRUE(firmware.Display().DisplayOn());
  player.AdvanceTo(100ms);
  EXPECT_FALSE(firmware.Display().DisplayOn());
  EXPECT_EQ(firmware.Display().Rows()[0], Row("abc"));
  player.AdvanceTo(200ms);
  EXPECT_TRUE(firmware.Display().DisplayOn());
  EXPECT_EQ(firmware.Display().Rows()[0], kBlank);
  player.AdvanceTo(300ms);
  EXPECT_EQ(firmware.contrast, 40);
}

TEST_F(Player, StepsOneItemAtATime) {
  Image image;
  image.Init().Leds(1).Text(0, 0, "ab").Wait(7).Repeat(2).Leds(2).EndRepeat().Leds(3);
  player.Start(image.Build());
  const struct {
    int item;
    uint8_t leds;
    std::string row0;
    std::chrono::milliseconds elapsed;
  } steps[] = {
      {0, 1, "", 2000ms},      // the initialisation and its wait go with the first item
      {1, 1, "ab", 2000ms},    // a text is two records, one step
      {2, 1, "ab", 2700ms},    // a wait's step ends when the wait does
      {3, 1, "ab", 2700ms},    // start block
      {4, 2, "ab", 2700ms},
      {5, 2, "ab", 2700ms},    // stop block: back to the start of the body
      {4, 2, "ab", 2700ms},
      {5, 2, "ab", 2700ms},
      {6, 3, "ab", 2700ms},
  };
  // Each Step runs one item to its end; the first also runs the initialisation, whose 2000 ms
  // count towards Elapsed, and the Wait(7) step adds 700 ms.
  for (const auto& s : steps) {
    player.Step();
    EXPECT_EQ(player.CurrentItem(), s.item);
    EXPECT_EQ(firmware.leds, s.leds) << "item " << s.item;
    EXPECT_EQ(firmware.Display().Rows()[0], Row(s.row0)) << "item " << s.item;
    EXPECT_EQ(player.Elapsed(), s.elapsed) << "item " << s.item;
  }
  player.Step();
  EXPECT_EQ(player.GetStatus(), Status::Finished);
}

TEST_F(Player, AStepDuringAWaitOnlyEndsTheWait) {
  Image image;
  image.Leds(1).Wait(10).Leds(2);
  player.Start(image.Build());
  // After 300 ms of a 1000 ms wait, Step jumps Elapsed to the wait's end but runs nothing beyond
  // it; the next Step lights LED 2.
  player.AdvanceTo(300ms);
  player.Step();
  EXPECT_EQ(player.Elapsed(), 1000ms);
  EXPECT_EQ(firmware.leds, 1);
  EXPECT_EQ(player.CurrentItem(), 1);
  player.Step();
  EXPECT_EQ(firmware.leds, 2);
}

TEST_F(Player, StepsOneRecordAtATime) {
  Image image;
  image.Text(0, 0, "ab").Wait(3).Leds(1);
  player.Start(image.Build());
  player.StepRecord();  // the start marker
  EXPECT_EQ(player.CurrentItem(), -1);
  player.StepRecord();  // the address of the text
  EXPECT_EQ(firmware.Display().Rows()[0], kBlank);
  player.StepRecord();  // its data
  EXPECT_EQ(firmware.Display().Rows()[0], Row("ab"));
  player.StepRecord();  // the wait starts ...
  EXPECT_EQ(player.Elapsed(), 0ms);
  // The Wait(3) began at 0 ms, so its end is due at 300 ms.
  EXPECT_EQ(player.NextDue(), 300ms);
  player.StepRecord();  // ... runs out, and the LEDs follow
  EXPECT_EQ(player.Elapsed(), 300ms);
  EXPECT_EQ(firmware.leds, 1);
  EXPECT_EQ(player.CurrentItem(), 2);
}

TEST_F(Player, SeeksBothWays) {
  Image image;
  image.Text(0, 0, "one").Leds(1).Wait(2).Text(0, 0, "two").Leds(2).Wait(2).Text(0, 4, "3").Leds(3);
  firmware.backlight = 7;
  player.Start(image.Build());
  // Seeking to 450 ms runs every record up to the last one at 400 ms; the splash is finished
  // there, so Elapsed reports 400 ms.
  player.Seek(450ms);
  EXPECT_EQ(firmware.Display().Rows()[0], Row("two 3"));
  EXPECT_EQ(player.Elapsed(), 400ms);
  // Back to a moment before: what the splash wrote later is gone again.
  player.Seek(250ms);
  EXPECT_EQ(firmware.Display().Rows()[0], Row("two"));
  EXPECT_EQ(firmware.leds, 2);
  EXPECT_EQ(player.Elapsed(), 250ms);
  player.Seek(0ms);
  EXPECT_EQ(firmware.Display().Rows()[0], Row("one"));
  // Restart returns the firmware to how Start found it: the backlight of 7 set before Start comes
  // back and the LEDs go to 0.
  player.Restart();
  EXPECT_EQ(firmware.Display().Rows()[0], kBlank);
  EXPECT_EQ(firmware.leds, 0);
  EXPECT_EQ(firmware.backlight, 7);
  EXPECT_EQ(player.Elapsed(), 0ms);
}

TEST_F(Player, TellsWhenTheNextRecordIsDue) {
  Image image;
  image.Leds(1).Wait(4).Leds(2);
  player.Start(image.Build());
  // Leds(1) is due at once; AdvanceTo tells whether it ran any record: true at 10 ms and 400 ms,
  // false at 399 ms.
  EXPECT_EQ(player.NextDue(), 0ms);
  EXPECT_TRUE(player.AdvanceTo(10ms));
  EXPECT_EQ(player.NextDue(), 400ms);
  EXPECT_FALSE(player.AdvanceTo(399ms));
  EXPECT_TRUE(player.AdvanceTo(400ms));
  EXPECT_FALSE(player.NextDue().has_value());
}

// Damaged or unusual images end the splash cleanly where a record cannot be read.
TEST_F(Player, EndsWhereTheImageCannotBeRead) {
  // Puts the content size in the low header byte with a zero high byte, so content here must stay
  // under 256 bytes.
  auto withHeader = [](Bytes content) {
    Bytes image{static_cast<uint8_t>(content.size()), 0};
    image.insert(image.end(), content.begin(), content.end());
    return image;
  };
  const struct {
    const char* what;
    Bytes image;
    uint8_t leds;
  } cases[] = {
      {"empty", {}, 0},
      {"header only", {0x00, 0x00}, 0},
      {"erased memory", Bytes(16, 0xFF), 0},
      {"record past the content", withHeader({0x03, 0x72, 0x00, 0x00, 0x02, 0x81, 0x05, 0x03, 0x71, 0x00}), 5},
      {"length byte 0", withHeader({0x03, 0x72, 0x00, 0x00, 0x02, 0x81, 0x05, 0x00, 0x02, 0x81, 0x06}), 5},
      {"length above 64", withHeader({0x03, 0x72, 0x00, 0x00, 0x41, 0x81, 0x07}), 0},
      {"unknown opcode skipped", withHeader({0x03, 0x72, 0x00, 0x00, 0x02, 0x55, 0x01, 0x02, 0x81, 0x09}), 9},
      {"short record", withHeader({0x03, 0x72, 0x00, 0x00, 0x02, 0x81, 0x03, 0x01, 0x81, 0x01, 0x71}), 3},
  };
  // Each image begins with the start marker, and the expected LEDs show how far play got: Leds(5)
  // runs before an over-long or zero-length record, an over-long first record stops everything,
  // the 0x55 record is skipped so Leds(9) runs, and a one-byte Leds record ends play at 3.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ModuleFirmware module;
    SplashPlayer play(module);
    play.Start(c.image);
    play.AdvanceTo(1h);
    EXPECT_EQ(play.GetStatus(), Status::Finished);
    EXPECT_EQ(module.leds, c.leds);
  }
}

TEST_F(Player, GivesUpOnBlocksThatRepeatWithoutWaiting) {
  Image image;
  // 65535 times 65535 passes with no wait would run billions of records without time passing, so
  // the player must stop as Stuck before Leds(3).
  image.Repeat(0xFFFF).Repeat(0xFFFF).Leds(1).Leds(2).EndRepeat().EndRepeat().Leds(3);
  player.Start(image.Build());
  player.AdvanceTo(0ms);
  EXPECT_EQ(player.GetStatus(), Status::Stuck);
  EXPECT_NE(firmware.leds, 3);
}

TEST_F(Player, StopKeepsWhatTheDisplayShows) {
  Image image;
  image.Leds(4).Wait(1).Leds(8);
  player.Start(image.Build());
  player.AdvanceTo(0ms);
  // Stop leaves status Idle and the LEDs of records already run; later AdvanceTo calls run nothing
  // and return false.
  player.Stop();
  EXPECT_FALSE(player.AdvanceTo(1s));
  EXPECT_EQ(firmware.leds, 4);
  EXPECT_EQ(player.GetStatus(), Status::Idle);
}

}  // namespace

// The virtual module plays the image in its splash memory by itself.
class ModuleSplash : public ::testing::Test {
 protected:
  ModuleSplash() { Reopen(); }
  ~ModuleSplash() override { module.ClosePort(port); }

  // A port opened before the module left the bus is dead.
  void Reopen() {
    module.ClosePort(port);
    int error = 0;
    port = module.OpenPort(0, &error);
  }

  void Store(const Image& image) { module.WriteMemory(ModuleEmulator::Memory::Splash, 0, image.Build()); }
  void Write(Bytes report) {
    report.resize(64, 0);
    ASSERT_EQ(module.PortWrite(port, report.data(), report.size()), ModuleEmulator::WriteResult::Ok);
  }

  ManualClock clock{10ms};
  // Declared after clock, so the module is built on an existing clock.
  ModuleEmulator module{clock};
  int port = 0;
};

TEST_F(ModuleSplash, StartSplashPlaysTheStoredImageOnTheModulesClock) {
  Store(Image().Text(2, 0, "splash").Leds(1).Wait(5).Leds(2).Backlight(3));
  clock.Advance(7s);  // time before the start does not count
  // Report 0xC1, 0xFF starts the stored splash; its first records run at once and the 5-step wait
  // ends exactly 500 ms later.
  Write({0xC1, 0xFF});
  EXPECT_TRUE(module.SplashPlaying());
  EXPECT_EQ(module.DisplayRows()[2], Row("splash"));
  EXPECT_EQ(module.Leds(), 1);
  clock.Advance(499ms);
  EXPECT_EQ(module.Leds(), 1);
  clock.Advance(1ms);
  EXPECT_EQ(module.Leds(), 2);
  EXPECT_EQ(module.Backlight(), 3);
  EXPECT_FALSE(module.SplashPlaying());
}

TEST_F(ModuleSplash, EveryStartInNormalModePlaysIt) {
  Store(Image().Leds(1).Wait(5).Leds(2));
  module.Unplug();
  // Replugging in normal mode starts the stored splash with no host request.
  module.Plug();
  Reopen();
  EXPECT_EQ(module.Leds(), 1);
  EXPECT_TRUE(module.SplashPlaying());

  // Into flasher mode: no splash there; back into normal mode: it plays again, timed from
  // the moment the module came back, however late someone looks.
  const Clock::Duration restart = module.Profile().restartTime;
  // Per the assertions, this report stops the splash at once and leaves the module in flasher mode
  // after its restart time.
  Write({0xEF, 0x00, 0x00});
  EXPECT_FALSE(module.SplashPlaying());
  clock.Advance(restart);
  EXPECT_EQ(module.CurrentMode(), ModuleEmulator::Mode::Flasher);
  EXPECT_FALSE(module.SplashPlaying());
  Reopen();
  // This report is sent with 37 bytes rather than the 64 that Write pads to.
  Bytes exit{0xFF, 0x00, 0x00};
  exit.resize(37, 0);
  ASSERT_EQ(module.PortWrite(port, exit.data(), exit.size()), ModuleEmulator::WriteResult::Ok);
  clock.Advance(restart + 200ms);
  EXPECT_EQ(module.CurrentMode(), ModuleEmulator::Mode::Normal);
  EXPECT_EQ(module.Leds(), 1);
  clock.Advance(300ms);
  EXPECT_EQ(module.Leds(), 2);
}

TEST_F(ModuleSplash, TheHostTakesTheDisplayOver) {
  const struct {
    const char* what;
    Bytes report;
    bool ends;
  } cases[] = {
      {"LEDs", {0x81, 0x10}, true},
      {"backlight", {0x91, 0x05}, true},
      {"contrast", {0x92, 0x40}, true},
      {"instruction", {0x94, 0x00, 0x01, 0x00, 0x64, 0x80}, true},
      {"data", {0x95, 0x01, 0x00, 0x01, 0x01, 'x'}, true},
      {"version query", {0xF1}, false},
      {"splash size query", {0xF6}, false},
  };
  Store(Image().Leds(1).Wait(5).Leds(2));
  // The module is reused across cases: each restarts the splash, and a case that ends it must keep
  // the LEDs unchanged over the next 500 ms.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write({0xC1, 0xFF});
    Write(c.report);
    EXPECT_EQ(module.SplashPlaying(), !c.ends);
    uint8_t before = module.Leds();
    clock.Advance(500ms);
    EXPECT_EQ(module.Leds(), c.ends ? before : 2);
  }
}

// Nothing was stored in splash memory, so starting plays nothing and the display stays blank.
TEST_F(ModuleSplash, NothingPlaysFromAnErasedMemory) {
  module.Unplug();
  module.Plug();
  Reopen();
  Write({0xC1, 0xFF});
  EXPECT_FALSE(module.SplashPlaying());
  EXPECT_EQ(module.DisplayRows()[0], kBlank);
}

TEST_F(ModuleSplash, AWaitingReaderWakesForTheNextRecord) {
  Store(Image().Leds(1).Wait(1).Leds(2));
  std::atomic<bool> lit{false};
  // The listener runs on module changes and flags the moment Leds(2) has run.
  module.SetChangeListener([&] {
    if (module.Leds() == 2) lit = true;
  });
  Write({0xC1, 0xFF});
  auto begun = std::chrono::steady_clock::now();
  // The reader blocks in PortRead with a 5 s timeout; the splash record due at 100 ms must wake it
  // first.
  std::thread reader([&] {
    Bytes report;
    module.PortRead(port, report, 5s);
  });
  clock.Advance(100ms);
  while (!lit && std::chrono::steady_clock::now() - begun < 3s) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(lit);
  // Woken by the splash, long before its own timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - begun, 2s);
  // Interrupts the still-waiting read so join does not wait out the timeout, then drops the
  // listener, which refers to locals.
  module.InterruptPort(port);
  reader.join();
  module.SetChangeListener(nullptr);
}
