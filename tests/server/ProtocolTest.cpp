// The client protocol as one client sees it: each row runs its setup lines, then one line,
// and compares the whole answer.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "server/DisplayServer.h"
#include "tests/server/ClientTalk.h"

namespace {

// One table row holds the setup lines, the single line under test and the exact answer expected
// for it, newlines included; an empty answer means the server sends nothing back.
struct Case {
  const char* name;
  const char* setup;  // lines run first, answers ignored
  const char* line;
  const char* answer;
};

// The setups build on each other: kScreen adds screen s, and kWidget, kNum and kIcon each add to
// that a widget of one type, named w, n or i.
const char* const kHello = "hello\n";
const char* const kScreen = "hello\nscreen_add s\n";
const char* const kWidget = "hello\nscreen_add s\nwidget_add s w string\n";
const char* const kNum = "hello\nscreen_add s\nwidget_add s n num\n";
const char* const kIcon = "hello\nscreen_add s\nwidget_add s i icon\n";

// Each name becomes a test name once its punctuation is replaced, so the names must stay unique
// after that replacement.
const Case kCases[] = {
    {"hello names 20x4 and 5x8 at protocol 0.4", "", "hello",
     "connect LCDproc 0.5.9 protocol 0.4 lcd wid 20 hgt 4 cellwid 5 cellhgt 8\n"},
    {"noop", kHello, "noop", "noop complete\n"},
    {"empty line is a keep-alive", kHello, "", ""},
    {"blank line is a keep-alive", kHello, "  \t ", ""},
    {"commands wait for hello", "", "screen_add s", "huh? Please say hello first\n"},
    {"unknown command", kHello, "frobnicate 1 2", "huh? Invalid command \"frobnicate\"\n"},
    {"missing arguments", kHello, "screen_add", "huh? Usage: screen_add <screenid>\n"},
    {"duplicate screen", kScreen, "screen_add s", "huh? Screen already exists\n"},
    {"duplicate widget", kWidget, "widget_add s w string", "huh? Widget already exists\n"},
    {"widget on an unknown screen", kHello, "widget_add x w string", "huh? Unknown screen id\n"},
    {"unknown widget type", kScreen, "widget_add s w gauge", "huh? Invalid widget type\n"},
    {"widget outside the display is clipped", kWidget, "widget_set s w 30 9 {far away}", "success\n"},
    {"coordinates must be numbers", kWidget, "widget_set s w one 1 x", "huh? Invalid coordinates\n"},
    {"unterminated quote", kWidget, "widget_set s w 1 1 \"open", "huh? unterminated quote\n"},
    {"braces quote like double quotes", kWidget, "widget_set s w 1 2 {two words}", "success\n"},
    {"options with a dash", kScreen, "screen_set s -priority foreground -duration 16", "success\n"},
    {"options without a dash", kScreen, "screen_set s priority foreground duration 16", "success\n"},
    {"numeric priority", kScreen, "screen_set s -priority 128", "success\n"},
    {"bad priority", kScreen, "screen_set s -priority loud", "huh? Invalid value \"loud\" for priority\n"},
    {"option without its value", kScreen, "screen_set s -duration", "huh? Option duration needs a value\n"},
    {"unknown option", kScreen, "screen_set s -colour red", "huh? Invalid parameter \"-colour\"\n"},
    {"big digit above ten blanks it", kNum, "widget_set s n 5 11", "success\n"},
    {"big digit far above ten blanks it too", kNum, "widget_set s n 5 100", "success\n"},
    {"negative big digit", kNum, "widget_set s n 1 -1", "huh? Invalid number\n"},
    {"unknown icon", kIcon, "widget_set s i 1 1 SMILEY", "huh? Invalid icon name\n"},
    {"icon name in small letters", kIcon, "widget_set s i 1 1 heart_filled", "success\n"},
    {"icon name in mixed case", kIcon, "widget_set s i 1 1 Arrow_Up", "success\n"},
    {"screen size is accepted", kScreen, "screen_set s -wid 10 -hgt 2", "success\n"},
    {"screen size must be a number", kScreen, "screen_set s -wid ten", "huh? Invalid value \"ten\" for wid\n"},
    {"timeout zero", kScreen, "screen_set s -timeout 0", "success\n"},
    {"negative timeout", kScreen, "screen_set s -timeout -5", "success\n"},
    {"widget in a frame", "hello\nscreen_add s\nwidget_add s f frame\n", "widget_add s w string -in f",
     "success\n"},
    {"widget in a missing frame", kScreen, "widget_add s w string -in f", "huh? Unknown frame \"f\"\n"},
    {"LEDs", kHello, "output 5", "success\n"},
    {"LEDs beyond eight", kHello, "output 300", "huh? Invalid value \"300\" (the module has eight LEDs: 0..255)\n"},
    {"backlight", kHello, "backlight blink", "success\n"},
    {"bad backlight", kHello, "backlight dim", "huh? Usage: backlight {on|off|toggle|blink|flash}\n"},
    {"sleep is accepted", kHello, "sleep 5", "success\n"},
    {"sleep out of range", kHello, "sleep 0", "huh? Usage: sleep <seconds 1..60>\n"},
    {"one answer per key", kHello, "client_add_key Up Down", "success\nsuccess\n"},
    {"menu item", kHello, "menu_add_item \"\" a action {Do it}", "success\n"},
    {"menu item under a missing menu", kHello, "menu_add_item nosuch a action A",
     "huh? Cannot add item \"a\"\n"},
    {"screen deleted", kScreen, "screen_del s", "success\n"},
    {"unknown screen deleted", kHello, "screen_del s", "huh? Unknown screen id\n"},
    {"bye says nothing", kHello, "bye", ""},
};

class ProtocolCase : public testing::TestWithParam<Case> {};

// Each case runs on a fresh server with a second client that owns screen "mine"; the checks after
// the line show that a bad line from one client leaves the other's session and screen alone.
TEST_P(ProtocolCase, AnswersAsDocumented) {
  DisplayServer server;
  ClientSession& client = server.AddClient();
  ClientSession& other = server.AddClient();
  Say(other, "hello\nscreen_add mine\n");
  // Answers to the setup lines are thrown away, so only the line under test is compared.
  Say(client, GetParam().setup);
  EXPECT_EQ(Say(client, std::string(GetParam().line) + "\n"), GetParam().answer);
  // The other client is unharmed.
  EXPECT_EQ(Say(other, "noop\n"), "noop complete\n");
  EXPECT_NE(other.FindScreen("mine"), nullptr);
}

// Every character that is not alphanumeric becomes '_', so "duplicate screen" gives
// "duplicate_screen"; the cast to unsigned char keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Lines, ProtocolCase, testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

TEST(Protocol, LinesArriveInPiecesAndTogether) {
  DisplayServer server;
  ClientSession& client = server.AddClient();
  // "hel" has no newline yet, so nothing is answered; the next read completes hello and holds
  // "no", and the last read completes two noops, the second ending in "\r\n".
  EXPECT_EQ(Say(client, "hel"), "");
  EXPECT_EQ(Say(client, "lo\nno"), "connect LCDproc 0.5.9 protocol 0.4 lcd wid 20 hgt 4 cellwid 5 cellhgt 8\n");
  EXPECT_EQ(Say(client, "op\nnoop\r\n"), "noop complete\nnoop complete\n");
}

// Every widget type with its arguments: exactly right, one too few, one too many. A wrong
// count is refused whole and nothing of the line is used.
TEST(Protocol, EveryWidgetTypeCountsItsArguments) {
  // fewest lists the words after the widget id on the shortest correct line, and optional says how
  // many more are allowed; for pbar, counts of 4, 5 and 6 succeed, while 3 and 7 are refused.
  const struct {
    const char* type;
    std::vector<std::string> fewest;  // the shortest line that is right
    size_t optional;                  // how many more words it may take
  } kTypes[] = {
      {"string", {"1", "2", "{a text}"}, 0},
      {"title", {"{a title}"}, 0},
      {"hbar", {"1", "2", "12"}, 0},
      {"vbar", {"1", "4", "12"}, 0},
      {"pbar", {"1", "2", "10", "500"}, 2},
      {"icon", {"1", "1", "HEART_FILLED"}, 0},
      {"scroller", {"1", "2", "10", "2", "m", "1", "{a text}"}, 0},
      {"frame", {"1", "1", "20", "4", "20", "8", "v", "1"}, 0},
      {"num", {"1", "5"}, 0},
  };
  for (const auto& t : kTypes) {
    DisplayServer server;
    ClientSession& client = server.AddClient();
    ClientSession& other = server.AddClient();
    Say(other, "hello\nscreen_add mine\n");
    // The foreground priority makes s the screen that Visible is expected to report after the
    // frame.
    Say(client, std::string("hello\nscreen_add s\nscreen_set s -priority foreground\nwidget_add s w ") + t.type + "\n");
    auto line = [&](size_t count) {
      std::string text = "widget_set s w";
      // Words beyond those in fewest are filled with "x", so a line one word too long still has
      // known content.
      for (size_t i = 0; i < count; ++i) text += " " + (i < t.fewest.size() ? t.fewest[i] : std::string("x"));
      return text + "\n";
    };
    const size_t fewest = t.fewest.size();
    // A title without its text is no widget_set line at all.
    const std::string tooFew = fewest > 1 ? "huh? Wrong number of arguments\n"
                                          : "huh? Usage: widget_set <screenid> <widgetid> <widget-SPECIFIC-data>\n";
    EXPECT_EQ(Say(client, line(fewest - 1)), tooFew) << t.type;
    EXPECT_EQ(Say(client, line(fewest + t.optional + 1)), "huh? Wrong number of arguments\n") << t.type;
    server.Frame(std::chrono::milliseconds(0));
    // Both refused lines have gone through a frame by now, and the widget must still be unset.
    EXPECT_FALSE(client.FindScreen("s")->Find("w")->set) << t.type << ": a refused line sets nothing";
    // Every count from fewest to fewest plus optional must succeed.
    for (size_t count = fewest; count <= fewest + t.optional; ++count) {
      EXPECT_EQ(Say(client, line(count)), "success\n") << t.type << " with " << count;
    }
    server.Frame(std::chrono::milliseconds(125));
    EXPECT_EQ(server.Visible(), "1:s") << t.type;
    // After all widget types, the second client still answers normally.
    EXPECT_EQ(Say(other, "noop\n"), "noop complete\n") << t.type;
  }
}

TEST(Protocol, LinesUpToEightKilobytesAreCommandsHoweverTheyArriveAndLongerOnesAreRefusedOnce) {
  // kLimit is the longest line accepted. The prefix "widget_set s w 1 1 {" and the closing brace
  // take 21 bytes, so command(100) holds 79 x's.
  const size_t kLimit = ClientSession::kMaxLine;
  // A command of exactly n bytes before its newline.
  auto command = [](size_t n) { return "widget_set s w 1 1 {" + std::string(n - 21, 'x') + "}"; };
  const struct {
    size_t length;
    size_t piece;  // bytes per read; 0: all at once
    const char* answer;
  } kCases[] = {
      {kLimit, 0, "success\n"},
      {kLimit, 4096, "success\n"},
      {kLimit, 1000, "success\n"},
      {kLimit + 1, 0, "huh? line too long\n"},
      {kLimit + 1, 4096, "huh? line too long\n"},
      {kLimit + 1, 1000, "huh? line too long\n"},
      {12 * 1024, 4096, "huh? line too long\n"},
      {64 * 1024, 4096, "huh? line too long\n"},
  };
  for (const auto& c : kCases) {
    DisplayServer server;
    ClientSession& client = server.AddClient();
    Say(client, "hello\nscreen_add s\nwidget_add s w string\n");
    const std::string bytes = command(c.length) + "\nnoop\n";
    // A piece of 0 means the whole input is sent in one read.
    const size_t piece = c.piece ? c.piece : bytes.size();
    std::string answer;
    // Answers from every read are joined, so an over-long line that arrives across 16 reads of
    // 4096 bytes must still give a single "huh? line too long" and then "noop complete".
    for (size_t at = 0; at < bytes.size(); at += piece) answer += Say(client, bytes.substr(at, piece));
    EXPECT_EQ(answer, std::string(c.answer) + "noop complete\n") << c.length << " bytes in pieces of " << c.piece;
  }
}

// A key that one client holds exclusively refuses the other's shared request, and a key the other
// already shares cannot then be taken exclusively.
TEST(Protocol, ExclusiveKeysAreOnlyOnesAndSharedKeysCannotBecomeExclusive) {
  DisplayServer server;
  ClientSession& a = server.AddClient();
  ClientSession& b = server.AddClient();
  Say(a, "hello\n");
  Say(b, "hello\n");
  EXPECT_EQ(Say(a, "client_add_key -exclusively Enter\n"), "success\n");
  EXPECT_EQ(Say(b, "client_add_key Enter\n"), "huh? Could not reserve key \"Enter\"\n");
  EXPECT_EQ(Say(b, "client_add_key shared Up\n"), "success\n");
  EXPECT_EQ(Say(a, "client_add_key -exclusively Up\n"), "huh? Could not reserve key \"Up\"\n");
}

}  // namespace
