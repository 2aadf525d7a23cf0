#include "cli/SimKeySender.h"

#include <fstream>
#include <sstream>

#include "cli/ExitCode.h"
#include "cli/SimKeyListener.h"
#include "emulator/StateLock.h"
#include "server/Socket.h"
#include "support/FileAccess.h"

bool SimKeySender::ReadDoor(const std::string& path, int* port, std::string* token) {
  std::ifstream in(FileAccess::PathOf(path));
  std::string kind;
  return in >> kind >> *port >> *token && kind == "vorlix4x20-keys" && *port > 0 && *port < 65536;
}

int SimKeySender::Run(const std::string& statePath, const std::vector<std::string>& presses) {
  // The state's lock tells whether a program holds the module: if this one gets it, none does.
  StateLock probe;
  if (probe.Acquire(statePath, clock, Clock::Duration{0}) || !probe.Busy()) {
    probe.Release();
    console.Err("No program is using the virtual module in " + statePath +
                ": start one with --simulate --sim-state " + statePath + " (serve, say).");
    return kExitFailed;
  }
  const std::string holder = probe.Problem();  // "process 1234 (...) uses it"
  std::string line;
  for (const std::string& press : presses) line += " " + press;
  const Clock::Duration pressing =
      static_cast<int>(presses.size()) * (SimKeyListener::kHold + SimKeyListener::kGap);
  const Clock::Duration deadline = clock.Now() + kAnswerWait + pressing;
  auto timedOut = [&] {
    console.Err("The program using the virtual module in " + statePath +
                " did not take the keys within " + std::to_string(kAnswerWait.count() / 1000) +
                " s (" + holder + ").");
    return kExitFailed;
  };

  // The holder opens its door right after it takes the lock; a sender may come in between.
  const std::string door = StateLock::Beside(statePath, SimKeyListener::kDoorSuffix);
  int port = 0;
  std::string token;
  Socket connection;
  for (;;) {
    if (ReadDoor(door, &port, &token)) {
      connection = Socket::Connect("127.0.0.1", static_cast<uint16_t>(port));
      if (connection.Valid()) break;
    }
    if (clock.Now() >= deadline) return timedOut();
    clock.Sleep(kLook);
  }
  const std::string request = token + line + "\n";
  if (connection.Send(request.data(), request.size()).count != request.size()) return timedOut();
  // Looked at every kLook on the clock, so that a test's clock can run the wait out at once.
  std::string answer;
  while (answer.find('\n') == std::string::npos) {
    std::vector<Socket::Watch> watches{{.handle = connection.Native(), .read = true}};
    if (!Socket::Wait(watches, 0)) return timedOut();
    if (!watches[0].readable) {
      if (clock.Now() >= deadline) return timedOut();
      clock.Sleep(kLook);
      continue;
    }
    char chunk[64];
    const Socket::Io got = connection.Receive(chunk, sizeof chunk);
    if (got.status != Socket::Status::Done) break;
    answer.append(chunk, got.count);
  }
  if (answer.rfind(SimKeyListener::kTaken, 0) != 0) {
    console.Err("The program using the virtual module in " + statePath + " did not take the keys" +
                (answer.empty() ? " (it closed the connection)." : "."));
    return kExitFailed;
  }
  return kExitDone;
}
