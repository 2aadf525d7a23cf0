// The client protocol as one client sees it: each row runs its setup lines, then one line,
// and compares the whole answer.
#include <gtest/gtest.h>

#include <string>

#include "server/DisplayServer.h"
#include "tests/server/ClientTalk.h"

namespace {

struct Case {
  const char* name;
  const char* setup;  // lines run first, answers ignored
  const char* line;
  const char* answer;
};

const char* const kHello = "hello\n";
const char* const kScreen = "hello\nscreen_add s\n";
const char* const kWidget = "hello\nscreen_add s\nwidget_add s w string\n";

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
    {"string widget needs its text", kWidget, "widget_set s w 1 1", "huh? Wrong number of arguments\n"},
    {"unterminated quote", kWidget, "widget_set s w 1 1 \"open", "huh? unterminated quote\n"},
    {"braces quote like double quotes", kWidget, "widget_set s w 1 2 {two words}", "success\n"},
    {"options with a dash", kScreen, "screen_set s -priority foreground -duration 16", "success\n"},
    {"options without a dash", kScreen, "screen_set s priority foreground duration 16", "success\n"},
    {"numeric priority", kScreen, "screen_set s -priority 128", "success\n"},
    {"bad priority", kScreen, "screen_set s -priority loud", "huh? Invalid value \"loud\" for priority\n"},
    {"option without its value", kScreen, "screen_set s -duration", "huh? Option duration needs a value\n"},
    {"unknown option", kScreen, "screen_set s -colour red", "huh? Invalid parameter \"-colour\"\n"},
    {"big digit out of range", "hello\nscreen_add s\nwidget_add s n num\n", "widget_set s n 1 11",
     "huh? Invalid number\n"},
    {"unknown icon", "hello\nscreen_add s\nwidget_add s i icon\n", "widget_set s i 1 1 SMILEY",
     "huh? Invalid icon name\n"},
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

TEST_P(ProtocolCase, AnswersAsDocumented) {
  DisplayServer server;
  ClientSession& client = server.AddClient();
  ClientSession& other = server.AddClient();
  Say(other, "hello\nscreen_add mine\n");
  Say(client, GetParam().setup);
  EXPECT_EQ(Say(client, std::string(GetParam().line) + "\n"), GetParam().answer);
  // The other client is unharmed.
  EXPECT_EQ(Say(other, "noop\n"), "noop complete\n");
  EXPECT_NE(other.FindScreen("mine"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lines, ProtocolCase, testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

TEST(Protocol, LinesArriveInPiecesAndTogether) {
  DisplayServer server;
  ClientSession& client = server.AddClient();
  EXPECT_EQ(Say(client, "hel"), "");
  EXPECT_EQ(Say(client, "lo\nno"), "connect LCDproc 0.5.9 protocol 0.4 lcd wid 20 hgt 4 cellwid 5 cellhgt 8\n");
  EXPECT_EQ(Say(client, "op\nnoop\r\n"), "noop complete\nnoop complete\n");
}

TEST(Protocol, FourKilobyteLineIsACommandAndALongerOneIsRefusedOnce) {
  DisplayServer server;
  ClientSession& client = server.AddClient();
  Say(client, "hello\nscreen_add s\nwidget_add s w string\n");
  EXPECT_EQ(Say(client, "widget_set s w 1 1 {" + std::string(4096, 'x') + "}\n"), "success\n");
  // Over the limit: one complaint, the rest of the line is dropped, the next line works.
  std::string answer = Say(client, std::string(ClientSession::kMaxLine + 1, 'y'));
  answer += Say(client, std::string(20000, 'y'));
  answer += Say(client, "\nnoop\n");
  EXPECT_EQ(answer, "huh? line too long\nnoop complete\n");
}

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
