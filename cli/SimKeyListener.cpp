/*
 * Lets another process press keys on the emulated module over a loopback socket. Open listens on a
 * free port, writes the port and a random token into a door file beside the state file, and starts
 * a thread that serves one connection at a time. Each connection must send a single line made of
 * the token followed by key presses. The destructor stops the thread through the wakeup handle and
 * deletes the door file.
 */
#include "cli/SimKeyListener.h"

#include <filesystem>
#include <random>
#include <sstream>
#include <vector>

#include "emulator/ModuleEmulator.h"
#include "emulator/StateLock.h"
#include "support/FileAccess.h"
#include "support/SaveFile.h"
#include "support/Trace.h"

SimKeyListener::SimKeyListener(ModuleEmulator& module, Clock& clock)
    : module(module), clock(clock) {}

SimKeyListener::~SimKeyListener() {
  stopping = true;
  wakeup.Wake();
  if (thread.joinable()) thread.join();
  if (!doorPath.empty()) {
    std::error_code ignored;  // a door file left behind leads a sender to a closed port
    std::filesystem::remove(FileAccess::PathOf(doorPath), ignored);
  }
}

// A press is either one key from 1 to 8, or two different keys joined by "+". For example, "3+5"
// gives 3 and 5, and "4" gives 4 and 0, while "3+3", "9" and "12" are refused.
bool SimKeyListener::ParsePress(const std::string& text, int* first, int* second) {
  const size_t plus = text.find('+');
  auto key = [](const std::string& digit, int* number) {
    if (digit.size() != 1 || digit[0] < '1' || digit[0] > '8') return false;
    *number = digit[0] - '0';
    return true;
  };
  *second = 0;
  if (plus == std::string::npos) return key(text, first);
  return key(text.substr(0, plus), first) && key(text.substr(plus + 1), second) &&
         *first != *second;
}

bool SimKeyListener::Open(const std::string& statePath, std::string* problem) {
  listener = Socket::Listen("127.0.0.1", 0, problem);
  if (!listener.Valid()) return false;
  std::random_device random;
  std::ostringstream text;
  text << std::hex;
  // Four values from random_device, written in hex, form the token a client must repeat. The door
  // file is where it is published.
  for (int i = 0; i < 4; ++i) text << random();
  token = text.str();
  const std::string door = StateLock::Beside(statePath, kDoorSuffix);
  const std::string content =
      "vorlix4x20-keys " + std::to_string(listener.LocalPort()) + " " + token + "\n";
  SaveFile file(door);
  // If the door cannot be written, the listener is closed, so no port stays open without a door
  // naming it.
  if (!file.Open() || !file.Write(content.data(), content.size()) || !file.Commit()) {
    *problem = file.Problem();
    listener.Close();
    return false;
  }
  // doorPath is set only once the door is written, so the destructor removes only a door that this
  // listener made.
  doorPath = door;
  thread = std::thread([this] { Run(); });
  return true;
}

void SimKeyListener::Run() {
  while (!stopping) {
    std::vector<Socket::Watch> watches{{.handle = listener.Native(), .read = true},
                                       {.handle = wakeup.Handle(), .read = true}};
    if (!Socket::Wait(watches, -1)) return;
    // A wakeup with no pending connection loops back to check stopping.
    if (!watches[0].readable) continue;
    Socket client;
    std::string reason;
    if (listener.Accept(&client, &reason) == Socket::Status::Done) Serve(client);
  }
}

void SimKeyListener::Serve(Socket& client) {
  std::string line;
  // Reads until a newline arrives, kMaxLine bytes are held, a stop is requested or a wait times
  // out. Without a newline the connection is dropped unanswered.
  while (line.find('\n') == std::string::npos && line.size() < kMaxLine && !stopping) {
    std::vector<Socket::Watch> watches{{.handle = client.Native(), .read = true},
                                       {.handle = wakeup.Handle(), .read = true}};
    if (!Socket::Wait(watches, kLineWaitMs) || !watches[0].readable) return;
    char chunk[512];
    const Socket::Io got = client.Receive(chunk, sizeof chunk);
    if (got.status == Socket::Status::WouldBlock) continue;
    if (got.status != Socket::Status::Done) return;
    line.append(chunk, got.count);
  }
  const size_t end = line.find('\n');
  if (end == std::string::npos) return;
  line.erase(end);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const size_t space = line.find(' ');
  // The first word must equal the token. For example, with token abc, the line "abc 1 2+3" presses
  // key 1, then keys 2 and 3 together.
  if (space == std::string::npos || line.compare(0, space, token) != 0) {
    Trace(kTraceFaults, "sim key: a connection without the door's token");
    return;
  }
  const std::string answer =
      Press(line.substr(space + 1)) ? std::string(kTaken) + "\n" : "refused\n";
  client.Send(answer.data(), answer.size());
}

bool SimKeyListener::Press(const std::string& presses) {
  std::istringstream in(presses);
  std::vector<std::pair<int, int>> keys;
  for (std::string word; in >> word;) {
    int first = 0, second = 0;
    // Every word is checked before any key is pressed, so one bad word refuses the whole line with
    // nothing pressed.
    if (!ParsePress(word, &first, &second)) return false;
    keys.emplace_back(first, second);
  }
  for (size_t i = 0; i < keys.size() && !stopping; ++i) {
    // Each press is held for kHold and then released with 0, 0, with kGap between presses. A stop
    // request ends the sequence early.
    if (i > 0) clock.Sleep(kGap);
    module.PressKeys(keys[i].first, keys[i].second);
    clock.Sleep(kHold);
    module.PressKeys(0, 0);
  }
  // A line with no presses is refused.
  return !keys.empty();
}
