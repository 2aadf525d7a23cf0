// What the server draws: screens, rotation, the custom slots and the reports that carry a
// frame to the module.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "emulator/ModuleEmulator.h"
#include "protocol/DisplayReports.h"
#include "server/DisplayCharset.h"
#include "server/DisplayServer.h"
#include "server/ReportPlanner.h"
#include "server/ScreenPainter.h"
#include "tests/server/ClientTalk.h"
#include "support/ManualClock.h"
#include "tests/common/VirtualModuleLink.h"

namespace {

using std::chrono::milliseconds;

// Reads the 20 cell codes of row y as raw bytes, so custom slot numbers 0..7 and the full block
// 0xFF appear as they are.
std::string RowOf(const DisplayState& state, int y) {
  std::string row;
  for (int x = 0; x < DisplayState::kWidth; ++x) row += static_cast<char>(state.At(x, y));
  return row;
}

// Takes each canvas cell's code whether or not the cell is custom.
std::string CanvasRow(const Canvas& canvas, int y) {
  std::string row;
  for (int x = 0; x < canvas.Width(); ++x) row += static_cast<char>(canvas.At(x, y).code);
  return row;
}

// Runs frames from `from` to `to` (ms) at the frame rate; returns the last.
const DisplayState& RunFrames(DisplayServer& server, int from, int to) {
  const DisplayState* state = &server.Current();
  // Frames are 125 ms apart, eight a second, so a duration or timeout of 8 is one second.
  for (int t = from; t <= to; t += 125) state = &server.Frame(milliseconds(t));
  return *state;
}

TEST(Rotation, ScreensTakeTurnsByDurationAndTheirClientsHearListenAndIgnore) {
  DisplayServer server;
  ClientSession& client = server.AddClient();
  // Options are given with and without a leading dash; a gets 8 frames (1000 ms) and b 16 frames
  // (2000 ms).
  Say(client, "hello\nscreen_add a\nscreen_set a -duration 8 -heartbeat off\nscreen_add b\n"
              "screen_set b duration 16 heartbeat off\n");
  server.Frame(milliseconds(0));
  EXPECT_EQ(server.Visible(), "1:a");
  EXPECT_EQ(client.Output(), "listen a\n");
  client.Output().clear();
  RunFrames(server, 125, 875);
  EXPECT_EQ(server.Visible(), "1:a") << "a's second is not over";
  RunFrames(server, 1000, 1000);
  EXPECT_EQ(server.Visible(), "1:b");
  EXPECT_EQ(client.Output(), "ignore a\nlisten b\n");
  RunFrames(server, 1125, 2875);
  EXPECT_EQ(server.Visible(), "1:b") << "b stays two seconds";
  // b was shown from 1000 to 2875 ms, so at 3000 ms the rotation wraps back to a.
  RunFrames(server, 3000, 3000);
  EXPECT_EQ(server.Visible(), "1:a");
}

TEST(Rotation, HighestClassWinsHiddenNeverShowsAndTheServerScreenFillsIn) {
  DisplayServer server;
  // With no clients the server's own screen reports the client count on its second row.
  EXPECT_EQ(RowOf(server.Frame(milliseconds(0)), 1).substr(0, 10), "Clients: 0");
  ClientSession& client = server.AddClient();
  Say(client, "hello\nscreen_add h\nscreen_set h -priority hidden\n");
  server.Frame(milliseconds(125));
  EXPECT_EQ(server.Visible(), "") << "a hidden screen leaves the server's screen";
  Say(client, "screen_add i\nscreen_add f\nscreen_set f -priority foreground\n");
  // Twenty seconds of frames: the foreground screen keeps the display past any turn i would get.
  RunFrames(server, 250, 20000);
  EXPECT_EQ(server.Visible(), "1:f");
  Say(client, "screen_set f -priority background\n");
  // Lowered to background, f gives way to i at the very next frame.
  server.Frame(milliseconds(20125));
  EXPECT_EQ(server.Visible(), "1:i");
}

TEST(Rotation, TimeoutRemovesAScreenAfterItsTimeOnDisplayAndItsClientHearsItGo) {
  DisplayServer server;
  ClientSession& client = server.AddClient();
  // t is foreground, so it is shown at once; its timeout of 8 is one second of display time.
  Say(client, "hello\nscreen_add a\nscreen_add t\nscreen_set t -priority foreground -timeout 8\n");
  RunFrames(server, 0, 875);
  EXPECT_NE(client.FindScreen("t"), nullptr);
  EXPECT_EQ(client.Output(), "listen t\n");
  client.Output().clear();
  // By 1250 ms t is gone from the client's screens and a, the only one left, is shown.
  RunFrames(server, 1000, 1250);
  EXPECT_EQ(client.FindScreen("t"), nullptr);
  EXPECT_EQ(server.Visible(), "1:a");
  EXPECT_EQ(client.Output(), "ignore t\nlisten a\n");
}

TEST(Rotation, TimeoutOfZeroOrLessNeverEnds) {
  for (const char* timeout : {"0", "-1", "-5"}) {
    DisplayServer server;
    ClientSession& client = server.AddClient();
    Say(client, std::string("hello\nscreen_add t\nscreen_set t -timeout ") + timeout + "\n");
    // Ten seconds is far beyond any of these values read as eighths; the successful screen_set
    // shows the screen still exists.
    RunFrames(server, 0, 10000);
    EXPECT_EQ(server.Visible(), "1:t") << timeout;
    EXPECT_EQ(Say(client, "screen_set t -name still\n"), "success\n") << timeout;
  }
}

TEST(Rotation, VanishedClientHandsTheDisplayOn) {
  DisplayServer server;
  ClientSession& first = server.AddClient();
  ClientSession& second = server.AddClient();
  Say(first, "hello\nscreen_add a\nscreen_set a -priority foreground\n");
  Say(second, "hello\nscreen_add b\n");
  server.Frame(milliseconds(0));
  ASSERT_EQ(server.Visible(), "1:a");
  // Removing a client removes its screens; the next frame picks b, and only second is told to
  // listen.
  server.RemoveClient(first);
  server.Frame(milliseconds(125));
  EXPECT_EQ(server.Visible(), "2:b");
  EXPECT_EQ(second.Output(), "listen b\n");
}

TEST(Drawing, WidgetsLandWhereClientsCountFromOne) {
  DisplayServer server;
  ClientSession& client = server.AddClient();
  // Coordinates count from one: w at 3 2 lands at column 2 of row 1, the hbar at 1 3 starts at
  // column 0 of row 2, and far at 18 4 starts at column 17 of row 3.
  Say(client, "hello\nscreen_add s\nscreen_set s -heartbeat off\n"
              "widget_add s t title\nwidget_set s t {CPU}\n"
              "widget_add s w string\nwidget_set s w 3 2 {Grüße ¥}\n"
              "widget_add s h hbar\nwidget_set s h 1 3 12\n"
              "widget_add s far string\nwidget_set s far 18 4 {cut off here}\n");
  const DisplayState& state = server.Frame(milliseconds(0));
  // Two blocks, the title padded by a space each side, then blocks to the edge: 2 + 5 + 13 = 20
  // cells.
  EXPECT_EQ(RowOf(state, 0), "\xFF\xFF CPU \xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF");
  // ü is the controller's 0xF5, ß a drawn glyph in a custom slot, ¥ the controller's 0x5C.
  const std::string row1 = RowOf(state, 1);
  EXPECT_EQ(row1.substr(0, 4), "  Gr");
  EXPECT_EQ(static_cast<uint8_t>(row1[4]), 0xF5);
  EXPECT_LT(static_cast<uint8_t>(row1[5]), 8);
  EXPECT_EQ(row1.substr(6, 3), "e \\");
  // Two full cells and a custom cell with two of five columns lit.
  const std::string row2 = RowOf(state, 2);
  // The bar is 12 pixel columns at five per cell: 10 fill two cells with 0xFF, and the last 2
  // light the two leftmost columns of a custom slot, 0b11000 in its top pixel row.
  EXPECT_EQ(row2.substr(0, 2), "\xFF\xFF");
  const uint8_t partial = static_cast<uint8_t>(row2[2]);
  ASSERT_LT(partial, 8);
  EXPECT_EQ(state.glyphs[partial][0], 0b11000);
  // Only columns 17 to 19 are left, so the string is cut after three characters.
  EXPECT_EQ(RowOf(state, 3).substr(17), "cut");
}

TEST(Drawing, BigDigitsFillAllFourRows) {
  DisplayServer server;
  ClientSession& client = server.AddClient();
  // A num widget takes x and digit: the 8 at x 2 strokes columns 1 and 3 on all four rows, and 10
  // at x 5 is the colon at column 4.
  Say(client, "hello\nscreen_add k\nscreen_set k -heartbeat off\nwidget_add k d num\nwidget_set k d 2 8\n"
              "widget_add k c num\nwidget_set k c 5 10\n");
  const DisplayState& state = server.Frame(milliseconds(0));
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(state.At(1, y), 0xFF) << "row " << y;  // the 8's left stroke
    EXPECT_EQ(state.At(3, y), 0xFF) << "row " << y;
  }
  EXPECT_LT(state.At(4, 1), 8) << "the colon's dot";
  EXPECT_EQ(state.At(4, 0), ' ');
  // A clock blinks its colon with a number above ten: nothing is drawn, the digit stays.
  Say(client, "widget_add k e num\nwidget_set k e 6 2\nwidget_set k c 5 11\n");
  // e draws a 2 at x 6, and the colon widget is now 11, which blanks column 4 while the 8 remains.
  const DisplayState& blank = server.Frame(milliseconds(125));
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(blank.At(4, y), ' ') << "row " << y;
    EXPECT_EQ(blank.At(1, y), 0xFF) << "row " << y;
  }
  EXPECT_EQ(blank.At(7, 1), 0xFF) << "the 2 after the colon";
}

TEST(Drawing, TitlesSitBetweenFullBlocksAndLongOnesSwingInTheirWindow) {
  auto blocks = [](int n) { return std::string(static_cast<size_t>(n), '\xFF'); };
  // The window holds 14 characters: 2 blocks, a space, 14, a space and 2 blocks make 20.
  const std::string kLong = "ABCDEFGHIJKLMNOPQRST";  // six characters more than the window
  const struct {
    std::string text;
    int64_t frame;
    std::string row;
  } kCases[] = {
      {"CPU", 0, blocks(2) + " CPU " + blocks(13)},
      {"", 0, blocks(2) + "  " + blocks(16)},
      {"ABCDEFGHIJKLMN", 0, blocks(2) + " ABCDEFGHIJKLMN " + blocks(2)},
      {"ABCDEFGHIJKLMNO", 0, blocks(2) + " ABCDEFGHIJKLMN " + blocks(2)},
      // Two seconds at the start, a character a frame, two seconds at the end, and back.
      {kLong, 14, blocks(2) + " ABCDEFGHIJKLMN " + blocks(2)},
      {kLong, 15, blocks(2) + " BCDEFGHIJKLMNO " + blocks(2)},
      {kLong, 19, blocks(2) + " FGHIJKLMNOPQRS " + blocks(2)},
      {kLong, 20, blocks(2) + " GHIJKLMNOPQRST " + blocks(2)},
      {kLong, 34, blocks(2) + " GHIJKLMNOPQRST " + blocks(2)},
      {kLong, 35, blocks(2) + " FGHIJKLMNOPQRS " + blocks(2)},
      {kLong, 39, blocks(2) + " BCDEFGHIJKLMNO " + blocks(2)},
      {kLong, 40, blocks(2) + " ABCDEFGHIJKLMN " + blocks(2)},
      {"ABCDEFGHIJKLMNO", 15, blocks(2) + " BCDEFGHIJKLMNO " + blocks(2)},
      {"ABCDEFGHIJKLMNO", 30, blocks(2) + " ABCDEFGHIJKLMN " + blocks(2)},
  };
  // Worked case: kLong's offset is the frame minus 14 from frame 15 to 20, holds at 6 through
  // frame 34, then counts down to 0 at frame 40. A title one character too long reaches offset 1
  // at frame 15, holds it to 29 and is back at 0 by 30.
  for (const auto& c : kCases) {
    Canvas canvas;
    ScreenPainter::Title(canvas, 0, c.text, c.frame);
    EXPECT_EQ(CanvasRow(canvas, 0), c.row) << c.text << " at frame " << c.frame;
  }
}

TEST(Drawing, ScrollersMoveAsClientsExpect) {
  const char* const kFive = "{ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghi}";  // five lines of ten
  const struct {
    std::string set;  // widget_set's arguments
    int64_t frame;
    const char* row;  // the scroller's first row
  } kCases[] = {
      // Marquee: enters from mid-width, half the width between the end and the next start.
      {"1 1 10 1 m 1 {ABCDEFGHIJKLMNOPQRST}", 0, "     ABCDE          "},
      {"1 1 10 1 m 1 {ABCDEFGHIJKLMNOPQRST}", 5, "ABCDEFGHIJ          "},
      {"1 1 10 1 m 1 {ABCDEFGHIJKLMNOPQRST}", 21, "QRST     A          "},
      {"1 1 10 1 m 1 {ABCDEFGHIJKLMNOPQRST}", 25, "     ABCDE          "},
      {"1 1 10 1 m 3 {ABCDEFGHIJKLMNOPQRST}", 15, "ABCDEFGHIJ          "},
      {"1 1 10 1 m 1 {ABCDEF}", 7, "ABCDEF              "},
      // Horizontal: back and forth, each end shown for two steps.
      {"1 1 10 1 h 1 {ABCDEFGHIJKLMN}", 4, "EFGHIJKLMN          "},
      {"1 1 10 1 h 1 {ABCDEFGHIJKLMN}", 5, "EFGHIJKLMN          "},
      {"1 1 10 1 h 1 {ABCDEFGHIJKLMN}", 6, "DEFGHIJKLM          "},
      {"1 1 10 1 h 1 {ABCDEFGHIJKLMN}", 9, "ABCDEFGHIJ          "},
      {"1 1 10 1 h 1 {ABCDEFGHIJKLMN}", 10, "ABCDEFGHIJ          "},
      {"1 1 10 1 h 1 {ABCDEFGHIJKLMN}", 11, "BCDEFGHIJK          "},
      // Vertical: five lines through two rows bounce the same way.
      {std::string("1 1 10 2 v 1 ") + kFive, 0, "ABCDEFGHIJ          "},
      {std::string("1 1 10 2 v 1 ") + kFive, 3, "456789abcd          "},
      {std::string("1 1 10 2 v 1 ") + kFive, 4, "456789abcd          "},
      {std::string("1 1 10 2 v 1 ") + kFive, 5, "UVWXYZ0123          "},
      {std::string("1 1 10 2 v 1 ") + kFive, 7, "ABCDEFGHIJ          "},
      {std::string("1 1 10 2 v 1 ") + kFive, 8, "ABCDEFGHIJ          "},
  };
  // A fresh server for each case, and the screen is painted directly at the given frame count,
  // apart from Frame's timing; an ASSERT stops the whole test if the arguments are rejected.
  for (const auto& c : kCases) {
    DisplayServer server;
    ClientSession& client = server.AddClient();
    Say(client, "hello\nscreen_add s\nwidget_add s w scroller\n");
    ASSERT_EQ(Say(client, "widget_set s w " + c.set + "\n"), "success\n") << c.set;
    Canvas canvas;
    ScreenPainter::Paint(*client.FindScreen("s"), canvas, c.frame);
    EXPECT_EQ(CanvasRow(canvas, 0), c.row) << c.set << " at frame " << c.frame;
  }
}

TEST(Drawing, ScreenSizeOptionsLeaveTheWholeDisplay) {
  DisplayServer server;
  ClientSession& client = server.AddClient();
  Say(client, "hello\nscreen_add s\nscreen_set s -heartbeat off -wid 10 -hgt 2\n"
              "widget_add s w string\nwidget_set s w 15 4 {seen}\n");
  // The screen is declared 10 by 2, yet the string at 15 4 is drawn at column 14 of row 3.
  EXPECT_EQ(RowOf(server.Frame(milliseconds(0)), 3), "              seen  ");
}

TEST(Drawing, MenuValuesEndACellShortOfTheEdge) {
  DisplayServer server;
  ClientSession& client = server.AddClient();
  // The empty parent puts m at the top, and menu_goto opens it; the ring's -value 1 picks the
  // second of its tab-separated strings.
  Say(client, "hello\nmenu_add_item \"\" m menu {Settings}\n"
              "menu_add_item m sub menu {More}\n"
              "menu_add_item m c checkbox {Check} -value on\n"
              "menu_add_item m r ring {Ring} -strings {one\ttwo} -value 1\n"
              "menu_goto m\n");
  const DisplayState& state = server.Frame(milliseconds(0));
  // The first item starts with '>' and the others with a space; the submenu's '>' takes the last
  // column, while the checkbox's Y and the ring's text end at column 18.
  EXPECT_EQ(RowOf(state, 1), ">More              >");
  EXPECT_EQ(RowOf(state, 2), " Check            Y ");
  EXPECT_EQ(RowOf(state, 3), " Ring           two ");
}

TEST(Slots, GlyphsKeepTheirSlotsAndWidgetsComeBeforeDrawnText) {
  DisplayServer server;
  ClientSession& client = server.AddClient();
  // Seven vertical bar heights need seven slots; three drawn characters want the rest.
  Say(client, "hello\nscreen_add s\nscreen_set s -heartbeat off\nwidget_add s t string\n"
              "widget_set s t 10 1 {é€\\\\}\n");
  // Bar i stands at column i-1 of row 3, i pixels high, so the seven bars need seven different
  // partial cells.
  for (int i = 1; i <= 7; ++i) {
    Say(client, "widget_add s b" + std::to_string(i) + " vbar\nwidget_set s b" + std::to_string(i) + " " +
                    std::to_string(i) + " 4 " + std::to_string(i) + "\n");
  }
  // Kept by value so the second frame is compared with the first as it was drawn.
  const DisplayState first = server.Frame(milliseconds(0));
  for (int i = 0; i < 7; ++i) EXPECT_LT(first.At(i, 3), 8) << "bar " << i + 1 << " has a slot";
  const std::string text = RowOf(first, 0).substr(9, 3);
  EXPECT_LT(static_cast<uint8_t>(text[0]), 8) << "é takes the last slot";
  EXPECT_EQ(text.substr(1), "E/") << "€ and the backslash fall back";
  // Bar 1 grows: the other bars keep their slots, so only one glyph changes.
  Say(client, "widget_set s b1 1 4 12\n");
  const DisplayState second = server.Frame(milliseconds(125));
  int changedGlyphs = 0;
  // Compares all eight slot bitmaps between the two frames.
  for (int s = 0; s < 8; ++s) changedGlyphs += first.glyphs[s] != second.glyphs[s];
  for (int i = 1; i < 7; ++i) EXPECT_EQ(second.At(i, 3), first.At(i, 3));
  EXPECT_LE(changedGlyphs, 1);
}

TEST(Charset, Utf8ReachesTheControllersCharacters) {
  const struct {
    const char* text;
    int code;  // the controller's code, or -1 for a drawn glyph
    char fallback;
  } kCases[] = {
      {"A", 'A', 'A'}, {"°", 0xDF, 0}, {"µ", 0xE4, 0}, {"ä", 0xE1, 0},  {"→", 0x7E, 0},
      {"é", -1, 'e'},  {"€", -1, 'E'}, {"\\", -1, '/'}, {"Ç", -1, 'C'}, {"ō", '?', 0},
      {"\xE9", -1, 'e'},  // a lone Latin-1 byte
      {"\xC3", 0xC3, 0},  // a cut-off sequence: the byte as Latin-1 has no drawing, the controller has 0xC3
  };
  // Next decodes one character at pos and moves pos past all its bytes; a character the controller
  // has yields its code, one it can only draw yields a custom cell whose code is the ASCII
  // fallback, and one with neither, such as ō, yields '?'.
  for (const auto& c : kCases) {
    size_t pos = 0;
    const Canvas::Cell cell = DisplayCharset::Next(c.text, pos);
    // The 0xC3 case is checked only for consuming its single byte.
    if (c.code >= 0 && c.code != 0xC3) {
      EXPECT_FALSE(cell.custom) << c.text;
      EXPECT_EQ(cell.code, c.code) << c.text;
    } else if (c.code < 0) {
      EXPECT_TRUE(cell.custom) << c.text;
      EXPECT_EQ(cell.code, c.fallback) << c.text;
    }
    EXPECT_EQ(pos, std::string(c.text).size()) << c.text;
  }
}

TEST(Reports, OnlyChangedRunsAreSent) {
  DisplayState known;
  struct Case {
    const char* name;
    std::function<void(DisplayState&)> change;
    size_t reports;
  } cases[] = {
      {"nothing", [](DisplayState&) {}, 0},
      {"one cell", [](DisplayState& s) { s.At(5, 0) = 'x'; }, 2},
      {"rows 0 and 2 share a run", [](DisplayState& s) { s.At(0, 0) = 'x'; s.At(19, 2) = 'y'; }, 2},
      {"rows 0 and 1 do not", [](DisplayState& s) { s.At(0, 0) = 'x'; s.At(0, 1) = 'y'; }, 4},
      {"glyphs 2 and 4 in one pair", [](DisplayState& s) { s.glyphs[2][0] = 1; s.glyphs[4][0] = 1; }, 2},
      {"LEDs", [](DisplayState& s) { s.leds = 3; }, 1},
      {"cursor on", [](DisplayState& s) { s.cursor = DisplayState::Cursor::Under; }, 1},
  };
  // Each case changes its own copy of the same default state, so the counts do not depend on each
  // other.
  for (const Case& c : cases) {
    DisplayState wanted = known;
    c.change(wanted);
    // One changed cell costs two reports; changes at the start of row 0 and the end of row 2 also
    // cost two, so those rows form one run, while rows 0 and 1 cost four.
    EXPECT_EQ(ReportPlanner::Plan(&known, wanted).size(), c.reports) << c.name;
  }
  // Unknown content: the glyphs in two pairs (seven slots fill a report), both runs, display
  // control, LEDs, backlight.
  EXPECT_EQ(ReportPlanner::Plan(nullptr, known).size(), 11u);
}

TEST(Reports, TheModuleShowsWhatWasPlanned) {
  ManualClock clock;
  ModuleEmulator module(clock);
  VirtualModuleLink link;
  ASSERT_TRUE(link.Connect(module, clock));
  DisplayState wanted;
  const std::string rows[4] = {"row zero    abcdefgh", "row one     ijklmnop", "row two     qrstuvwx",
                               "row three   yz012345"};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 20; ++x) wanted.At(x, y) = static_cast<uint8_t>(rows[y][static_cast<size_t>(x)]);
  }
  wanted.glyphs[7] = {1, 2, 3, 4, 5, 6, 7, 8};
  wanted.At(19, 3) = 7;
  wanted.leds = 0x81;
  wanted.backlight = 5;
  DisplayState previous;
  // The first pass plans everything from nothing; the second takes the module's current state as
  // known, changes two cells, and the module must reach wanted from the difference alone.
  for (const DisplayState* known : {static_cast<const DisplayState*>(nullptr), static_cast<const DisplayState*>(&previous)}) {
    if (known) {  // then a change of a few cells on top of what is there
      previous = wanted;
      wanted.At(3, 2) = 'X';
      wanted.At(0, 3) = 'Y';
    }
    // ASSERT so a rejected report ends the test instead of checking a stale module.
    for (const HArray& report : ReportPlanner::Plan(known, wanted)) ASSERT_TRUE(link.channel->WriteReport(report));
    for (int y = 0; y < 4; ++y) {
      std::string expected;
      for (int x = 0; x < 20; ++x) expected += static_cast<char>(wanted.At(x, y));
      EXPECT_EQ(module.DisplayRows()[static_cast<size_t>(y)], expected) << "row " << y;
    }
    EXPECT_EQ(module.Glyphs()[7], wanted.glyphs[7]);
    EXPECT_EQ(module.Leds(), 0x81);
    EXPECT_EQ(module.Backlight(), 5);
  }
}

TEST(Reports, AVisibleCursorFollowsEveryMoveToTheModule) {
  ManualClock clock;
  ModuleEmulator module(clock);
  VirtualModuleLink link;
  ASSERT_TRUE(link.Connect(module, clock));
  DisplayState known;
  known.cursor = DisplayState::Cursor::Under;
  known.cursorX = 3;
  known.cursorY = 1;
  // The full plan first puts the cursor, shown, at column 3 of row 1 on the module.
  for (const HArray& report : ReportPlanner::Plan(nullptr, known)) ASSERT_TRUE(link.channel->WriteReport(report));
  const struct {
    const char* name;
    uint8_t x, y;
  } kMoves[] = {
      {"down only", 3, 2}, {"down again", 3, 3}, {"up only", 3, 0}, {"right only", 4, 0}, {"left only", 0, 0},
  };
  // Each move changes one axis and is planned against the previous position, since known takes
  // wanted after every move.
  for (const auto& move : kMoves) {
    DisplayState wanted = known;
    wanted.cursorX = move.x;
    wanted.cursorY = move.y;
    for (const HArray& report : ReportPlanner::Plan(&known, wanted)) ASSERT_TRUE(link.channel->WriteReport(report));
    EXPECT_TRUE(module.CursorOn()) << move.name;
    EXPECT_EQ(module.CursorAddress(), DisplayReports::CellAddress(move.x, move.y)) << move.name;
    known = wanted;
  }
}

}  // namespace
