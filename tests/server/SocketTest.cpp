// The server's sockets where a call would have to wait: each says so instead (the loop must
// never stop for one client), and goes on once the other end has done its part.
#include "server/Socket.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "server/Wakeup.h"

namespace {

// Waits that are expected to succeed use this bound, so a socket that never becomes ready fails
// the test after a while instead of stalling it indefinitely.
constexpr int kPatience = 20000;  // ms; only a busy machine takes more than an instant

// Watches one socket in one direction; true only when Wait itself succeeds and then reports the
// asked-for readiness, so a timeout or a failed wait both give false.
bool Ready(const Socket& socket, bool write, int timeoutMs = kPatience) {
  std::vector<Socket::Watch> watches{{.handle = socket.Native(), .read = !write, .write = write}};
  return Socket::Wait(watches, timeoutMs) && (write ? watches[0].writable : watches[0].readable);
}

// A client (blocking) and the server's end of its connection (non-blocking).
std::pair<Socket, Socket> Connected(Socket& listening) {
  // The listener was opened on port 0, so the port the system actually chose has to be read back.
  Socket client = Socket::Connect("127.0.0.1", listening.LocalPort());
  Socket accepted;
  // The listening socket is non-blocking, so Accept is tried only once a connection is queued; if
  // anything fails, accepted stays invalid and the caller's assertions report it.
  if (client.Valid() && Ready(listening, false)) listening.Accept(&accepted, nullptr);
  return {std::move(client), std::move(accepted)};
}

TEST(Socket, WhatWouldWaitSaysSoAndGoesOnOnceTheOtherEndActs) {
  std::string error;
  Socket listening = Socket::Listen("127.0.0.1", 0, &error);
  ASSERT_TRUE(listening.Valid()) << error;
  ASSERT_NE(listening.LocalPort(), 0);
  Socket none;
  // With no client yet, a non-blocking Accept must return at once and leave its out-parameter
  // invalid.
  EXPECT_EQ(listening.Accept(&none, nullptr), Socket::Status::WouldBlock) << "nobody connected";
  EXPECT_FALSE(none.Valid());

  auto [client, accepted] = Connected(listening);
  ASSERT_TRUE(client.Valid());
  ASSERT_TRUE(accepted.Valid());
  char buffer[64];
  EXPECT_EQ(accepted.Receive(buffer, sizeof buffer).status, Socket::Status::WouldBlock)
      << "nothing sent yet";
  ASSERT_EQ(client.Send("hello\n", 6).status, Socket::Status::Done);
  // Sent bytes are not guaranteed to be readable at the other end immediately, so the test waits
  // before receiving.
  ASSERT_TRUE(Ready(accepted, false));
  const Socket::Io got = accepted.Receive(buffer, sizeof buffer);
  ASSERT_EQ(got.status, Socket::Status::Done);
  EXPECT_EQ(std::string(buffer, got.count), "hello\n");

  // A client that reads nothing: the server's sends fill the way to it, then would block.
  const std::string chunk(64 * 1024, 'x');
  size_t queued = 0;
  Socket::Io sent{Socket::Status::Done, 0};
  // The loop stops at 256 MiB (256 << 20 bytes), so a socket that never reports WouldBlock ends in
  // a failed expectation rather than an endless loop.
  while (queued < (256u << 20)) {
    sent = accepted.Send(chunk.data(), chunk.size());
    if (sent.status != Socket::Status::Done) break;
    // A partial send still has status Done, and only the count it reports is added to queued.
    queued += sent.count;
  }
  EXPECT_EQ(sent.status, Socket::Status::WouldBlock) << queued << " bytes queued";
  // A send that would block must report that it took no bytes.
  EXPECT_EQ(sent.count, 0u);
  std::vector<char> drain(chunk.size());
  size_t read = 0;
  // The client's socket blocks, so each Receive waits for data until exactly the queued bytes have
  // been read back.
  while (read < queued) {
    const Socket::Io part = client.Receive(drain.data(), drain.size());
    ASSERT_EQ(part.status, Socket::Status::Done) << read << " of " << queued;
    read += part.count;
  }
  ASSERT_TRUE(Ready(accepted, true)) << "room again once the client has read";
  EXPECT_EQ(accepted.Send("more\n", 5).status, Socket::Status::Done);
}

TEST(Socket, AClientThatLeavesIsSeenGone) {
  std::string error;
  Socket listening = Socket::Listen("127.0.0.1", 0, &error);
  ASSERT_TRUE(listening.Valid()) << error;
  auto [client, accepted] = Connected(listening);
  ASSERT_TRUE(accepted.Valid());
  // Closing the client sends the end of the stream, which must make the server's end readable and
  // then report Closed rather than WouldBlock.
  client.Close();
  ASSERT_TRUE(Ready(accepted, false)) << "the end of the stream wakes the loop";
  char buffer[16];
  EXPECT_EQ(accepted.Receive(buffer, sizeof buffer).status, Socket::Status::Closed);
}

TEST(Socket, ListeningWhereItCannotSaysWhy) {
  std::string error;
  // This listener keeps its port occupied, so the third case below tries to bind an address
  // already in use.
  Socket first = Socket::Listen("127.0.0.1", 0, &error);
  ASSERT_TRUE(first.Valid()) << error;
  const std::string taken = std::to_string(first.LocalPort());
  struct Case {
    std::string address;
    uint16_t port;
    std::string said;  // the start of the reason
  } cases[] = {
      {"localhost", 0, "'localhost' is not an IP address"},
      {"127.0.0.1.5", 0, "'127.0.0.1.5' is not an IP address"},
      {"127.0.0.1", first.LocalPort(), "cannot listen on 127.0.0.1 port " + taken + ": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    error.clear();
    EXPECT_FALSE(Socket::Listen(c.address, c.port, &error).Valid());
    // Only the start is compared, since the system's own reason follows the ": ".
    EXPECT_EQ(error.substr(0, c.said.size()), c.said) << error;
  }
}

TEST(Wakeup, WakesTheWaitOnceForAnyNumberOfWakes) {
  Wakeup wakeup;
  ASSERT_NE(wakeup.Handle(), Socket::kNoHandle);
  auto readable = [&](int timeoutMs) {
    std::vector<Socket::Watch> watches{{.handle = wakeup.Handle(), .read = true}};
    return Socket::Wait(watches, timeoutMs) && watches[0].readable;
  };
  // A timeout of 0 polls without waiting, so this checks that nothing is pending yet.
  EXPECT_FALSE(readable(0));
  wakeup.Wake();
  // Two wakes before the wait must leave one readable state that a single Clear removes
  // completely.
  wakeup.Wake();
  EXPECT_TRUE(readable(kPatience));
  wakeup.Clear();
  EXPECT_FALSE(readable(0)) << "one Clear takes every wake before it";
  wakeup.Wake();
  EXPECT_TRUE(readable(kPatience));
}

}  // namespace
