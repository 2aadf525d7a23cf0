/*
 * Runs on one thread, except for Stop, PostKey and Connections, which share only the mutex-guarded
 * key queue, stop flag and count, and wake the loop through `wakeup`. Each turn of Run polls the
 * wakeup handle, the listener and every client socket. It then accepts, reads and writes, drains
 * posted keys, and asks the server for a frame when one is due, handing changed frames to the
 * sink. Dropped connections are closed during the turn and erased afterwards, so indices into the
 * poll list stay valid.
 */
#include "server/ServerLoop.h"

#include <algorithm>

#include "support/Trace.h"

ServerLoop::ServerLoop(DisplayServer& server, Clock& clock) : server(server), clock(clock) {}

ServerLoop::~ServerLoop() = default;

bool ServerLoop::Listen(const std::string& address, uint16_t wantedPort, std::string* error) {
  listener = Socket::Listen(address, wantedPort, error);
  if (!listener.Valid()) return false;
  port = listener.LocalPort();
  return true;
}

void ServerLoop::Stop() {
  {
    std::lock_guard<std::mutex> guard(mutex);
    stopRequested = true;
  }
  wakeup.Wake();
}

void ServerLoop::PostKey(const std::string& name) {
  {
    std::lock_guard<std::mutex> guard(mutex);
    keys.push_back(name);
  }
  wakeup.Wake();
}

size_t ServerLoop::Connections() const {
  std::lock_guard<std::mutex> guard(mutex);
  return connectionCount;
}

void ServerLoop::Accept() {
  for (;;) {
    Socket client;
    std::string reason;
    const Socket::Status status = listener.Accept(&client, &reason);
    if (status == Socket::Status::NoResources) {
      // The waiting client stays queued and the listening socket stays readable: polling it
      // now would spin. Try again when a client leaves or after a pause.
      acceptResumes = clock.Now() + kAcceptPause;
      // The trace is written once per shortage; a later WouldBlock re-arms it.
      if (!toldAcceptPaused) {
        Trace(kTraceFaults,
              "server: cannot accept new clients (%s); they wait until a client leaves\n",
              reason.c_str());
        toldAcceptPaused = true;
      }
      return;
    }
    // No client waiting (with a descriptor to spare: the shortage, if any, is over), or a
    // connection that died before we took it.
    if (status == Socket::Status::WouldBlock) toldAcceptPaused = false;
    if (status != Socket::Status::Done) return;
    // Accepting continues until the queue is empty, since the listener is polled only once per
    // turn.
    connections.push_back(Connection{std::move(client), &server.AddClient()});
    Trace(1, "server: client %d connected\n", connections.back().session->Number());
  }
}

bool ServerLoop::ReadFrom(Connection& connection) {
  char buffer[kReadChunk];
  // A client is read at most kReadsPerTurn * kReadChunk = 16384 bytes per turn.
  for (int turn = 0; turn < kReadsPerTurn; ++turn) {
    const Socket::Io read = connection.socket.Receive(buffer, sizeof buffer);
    if (read.status == Socket::Status::WouldBlock) return true;
    if (read.status != Socket::Status::Done) return false;
    connection.session->Receive(buffer, read.count);
    if (connection.session->Finished()) return false;
    // Reading stops early once answers pile up past kOutputPause; Run then stops watching the
    // socket for reading until they drain.
    if (connection.session->Output().size() > kOutputPause) break;
  }
  return true;
}

bool ServerLoop::WriteTo(Connection& connection) {
  std::string& output = connection.session->Output();
  while (!output.empty()) {
    const Socket::Io sent = connection.socket.Send(output.data(), output.size());
    if (sent.status == Socket::Status::WouldBlock) break;
    if (sent.status != Socket::Status::Done) return false;
    output.erase(0, sent.count);
  }
  // Unsent output waits for the next turn; past kOutputLimit the caller drops the client.
  return output.size() <= kOutputLimit;
}

void ServerLoop::Drop(Connection& connection) {
  Trace(1, "server: client %d gone\n", connection.session->Number());
  WriteTo(connection);  // whatever answers are still due, as far as the socket takes them
  // Closing invalidates the socket, which is how the erase_if calls in Run find it.
  connection.socket.Close();
  // This makes the listener watched again at once, rather than after kAcceptPause.
  acceptResumes = Clock::Duration::min();  // a descriptor is free again
  server.RemoveClient(*connection.session);
}

void ServerLoop::RunKeys() {
  std::vector<std::string> pending;
  {
    std::lock_guard<std::mutex> guard(mutex);
    // Swapping out the queue lets OnKey run without the lock, so PostKey callers never wait on key
    // handling.
    pending.swap(keys);
  }
  for (const std::string& key : pending) server.OnKey(key);
}

void ServerLoop::Run() {
  Clock::Duration nextFrame = clock.Now();
  DisplayState shown;
  bool anyShown = false;
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(mutex);
      if (stopRequested) break;
      // The count is published here for Connections(), which other threads may call.
      connectionCount = connections.size();
    }
    std::vector<Socket::Watch> watches;
    watches.push_back({.handle = wakeup.Handle(), .read = true});
    // During an accept pause the listener is not watched for reading, so a queued client that
    // cannot be taken does not wake the loop at once.
    watches.push_back({.handle = listener.Native(), .read = clock.Now() >= acceptResumes});
    for (const Connection& connection : connections) {
      const std::string& output = connection.session->Output();
      watches.push_back({.handle = connection.socket.Native(),
                         .read = output.size() <= kOutputPause,
                         .write = !output.empty()});
    }
    // The wait lasts until the next frame is due, never longer than one frame interval, and not at
    // all when the frame is already late.
    const Clock::Duration wait = std::clamp(nextFrame - clock.Now(), Clock::Duration{0}, DisplayServer::kFrameInterval);
    // A failed wait ends the loop, which still paints one last frame below.
    if (!Socket::Wait(watches, static_cast<int>(wait.count()))) break;
    if (watches[0].readable) wakeup.Clear();
    if (watches[1].readable) Accept();
    // watches[i + 2] belongs to connections[i]; clients accepted this turn have no watch yet,
    // hence both bounds.
    for (size_t i = 0; i + 2 < watches.size() && i < connections.size(); ++i) {
      Connection& connection = connections[i];
      bool alive = true;
      if (watches[i + 2].readable) alive = ReadFrom(connection);
      if (alive && !connection.session->Output().empty()) alive = WriteTo(connection);
      if (!alive) Drop(connection);
    }
    std::erase_if(connections, [](const Connection& c) { return !c.socket.Valid(); });
    RunKeys();
    const Clock::Duration now = clock.Now();
    if (now >= nextFrame) {
      const DisplayState& state = server.Frame(now);
      // anyShown makes the first frame go out even if it equals the default-constructed `shown`.
      if (frameSink && (!anyShown || !(state == shown))) {
        frameSink(state);
        shown = state;
        anyShown = true;
      }
      // This keeps the schedule without a burst of catch-up frames: with an interval of 125,
      // nextFrame 1000 and now 2000, the next frame is due at 1875, not 1125.
      nextFrame = std::max(nextFrame + DisplayServer::kFrameInterval, now - DisplayServer::kFrameInterval);
    }
    // Answers to keys and listen/ignore lines go out in the same turn.
    for (Connection& connection : connections) {
      // Output queued this turn by keys or the frame is sent now instead of waiting for the next
      // poll.
      if (!connection.session->Output().empty() && !WriteTo(connection)) Drop(connection);
    }
    std::erase_if(connections, [](const Connection& c) { return !c.socket.Valid(); });
  }
  // A last frame, so that what the clients set just before the stop reaches the module.
  const DisplayState& last = server.Frame(std::max(clock.Now(), nextFrame - DisplayServer::kFrameInterval));
  if (frameSink && (!anyShown || !(last == shown))) frameSink(last);
}
