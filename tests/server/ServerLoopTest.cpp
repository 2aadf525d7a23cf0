// The server over its sockets: clients that misbehave never disturb the others, and the
// module may come and go.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/server/ServerHarness.h"

namespace {

// The fixed reply to hello, describing a 20 by 4 display of 5 by 8 cells.
const char* const kConnect = "connect LCDproc 0.5.9 protocol 0.4 lcd wid 20 hgt 4 cellwid 5 cellhgt 8";

TEST(ServerLoop, MisbehavingClientsLeaveTheOthersServed) {
  ServerHarness harness;
  TestClient good(harness.Port());
  ASSERT_EQ(good.Ask("hello"), kConnect);
  ASSERT_EQ(good.Ask("screen_add s"), "success");
  ASSERT_EQ(good.Ask("widget_add s w string"), "success");

  struct Misbehaviour {
    const char* name;
    std::function<void(TestClient&)> act;
  } cases[] = {
      {"half a line, then gone", [](TestClient& c) { c.Send("hello\nwidget_set s w 1 1 {half"); c.Close(); }},
      {"garbage bytes", [](TestClient& c) { c.Send(std::string("\x00\xFF\x01\"{\x7F\n\n\x80", 10)); }},
      {"a line of a megabyte", [](TestClient& c) { c.Send(std::string(1 << 20, 'z')); }},
      {"a flood it never reads answers of",
       [](TestClient& c) {
         std::string flood;
         for (int i = 0; i < 20000; ++i) flood += "noop\n";
         c.Send(flood);
       }},
  };
  // Each misbehaviour gets a fresh bad client; afterwards the good client must still have both its
  // requests answered in order.
  for (auto& c : cases) {
    TestClient bad(harness.Port());
    ASSERT_TRUE(bad.Connected()) << c.name;
    c.act(bad);
    EXPECT_EQ(good.Ask("widget_set s w 1 1 {still here}"), "success") << c.name;
    EXPECT_EQ(good.Ask("noop"), "noop complete") << c.name;
  }
  // The string at 1 1 starts in the first cell, so Rows begins with it once a frame reaches the
  // module.
  EXPECT_TRUE(ServerHarness::WaitFor([&] { return harness.Rows().find("still here") == 0; })) << harness.Rows();
}

TEST(ServerLoop, ManyClientsAtOnce) {
  ServerHarness harness;
  std::vector<std::unique_ptr<TestClient>> clients;
  // All thirty send hello and screen_add before any reply is read, so the server holds thirty
  // connections with answers pending.
  for (int i = 0; i < 30; ++i) {
    clients.push_back(std::make_unique<TestClient>(harness.Port()));
    clients.back()->Send("hello\nscreen_add s\n");
  }
  for (auto& client : clients) {
    EXPECT_EQ(client->Reply(), kConnect);
    EXPECT_EQ(client->Reply(), "success");
  }
}

TEST(ServerLoop, UnpluggedModuleIsRedrawnWhenItIsBackAndTheClientsStay) {
  ServerHarness harness;
  TestClient client(harness.Port());
  ASSERT_EQ(client.Ask("hello"), kConnect);
  client.Send("screen_add s\nwidget_add s w string\nwidget_set s w 1 2 {before}\noutput 9\n");
  for (int i = 0; i < 4; ++i) ASSERT_EQ(client.Reply(), "success");
  // Rows ends each row with a newline, so index 21 is the first cell of the second row, where the
  // widget at 1 2 begins.
  ASSERT_TRUE(ServerHarness::WaitFor([&] { return harness.Rows().find("before") == 21; })) << harness.Rows();

  harness.Module().Unplug();
  ASSERT_TRUE(ServerHarness::WaitFor([&] { return !harness.Link().Connected(); }));
  // The client stays connected while the module is gone, and its request still succeeds.
  EXPECT_EQ(client.Ask("widget_set s w 1 2 {while away}"), "success");
  harness.Module().Plug();  // powers up blank, with its own start banner
  // Two connections means the link came back once; the blank module must then get the new text and
  // the LEDs set by output 9.
  ASSERT_TRUE(ServerHarness::WaitFor([&] { return harness.Link().Connections() == 2; }));
  EXPECT_TRUE(ServerHarness::WaitFor([&] { return harness.Rows().find("while away") == 21; })) << harness.Rows();
  EXPECT_EQ(harness.Module().Leds(), 9);
  EXPECT_EQ(client.Ask("noop"), "noop complete");
}

TEST(ServerLoop, KeysOfTheModuleReachTheClientThatReservedThem) {
  // The setting maps key number 2 to Up and infrared code 0x16 to Down.
  ServerHarness harness(32, "2=Up,ir:0x16=Down");
  TestClient client(harness.Port());
  ASSERT_EQ(client.Ask("hello"), kConnect);
  ASSERT_EQ(client.Ask("client_add_key -exclusively Up"), "success");
  ASSERT_TRUE(ServerHarness::WaitFor([&] { return harness.Link().Connected(); }));
  ASSERT_EQ(client.Ask("client_add_key -exclusively Down"), "success");
  // Up from key 2, nothing for key 3 added while 2 is held, nothing on release, Down from infrared
  // 0x16, nothing for 0x17, and Up again from key 2: three replies in that order.
  harness.Module().PressKeys(2, 0);
  harness.Module().PressKeys(2, 3);  // held down while another comes: only the new one counts
  harness.Module().PressKeys(0, 0);
  harness.Module().SendInfrared({0x16, 0x00});
  harness.Module().SendInfrared({0x17, 0x00});  // not in the setting: nobody hears it
  harness.Module().PressKeys(2, 0);
  EXPECT_EQ(client.Reply(), "key Up");
  EXPECT_EQ(client.Reply(), "key Down");
  EXPECT_EQ(client.Reply(), "key Up");
}

}  // namespace
