#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "server/Socket.h"
#include "server/Wakeup.h"
#include "support/Clock.h"

class ModuleEmulator;

// The door through which `sim key` in another program presses the keys of the virtual
// module this program holds (--sim-state FILE): a socket on the loopback address, named with
// a random token in "FILE.keys" beside the state's lock, which only the holder writes. A
// sender connects, writes "TOKEN PRESS..." on one line and gets "taken" once every press has
// been made; the token keeps out programs that cannot read the door file. A socket
// rather than a mailbox file, so that the holder waits on the system instead of looking for
// the file again and again, on Windows as on POSIX systems.
class SimKeyListener {
 public:
  // How long a key stays down, and how long all keys stay up before the next press: about
  // what a finger on the module takes, far longer than its keypad's scan.
  static constexpr Clock::Duration kHold{100};
  static constexpr Clock::Duration kGap{100};
  // How long a sender may take to send its line once connected.
  static constexpr int kLineWaitMs = 2000;
  static constexpr size_t kMaxLine = 4096;
  static constexpr const char* kDoorSuffix = ".keys";
  static constexpr const char* kTaken = "taken";

  // clock: the hold and gap (real time in the program, a fake one in tests).
  explicit SimKeyListener(ModuleEmulator& module, Clock& clock = Clock::Real());
  ~SimKeyListener();
  SimKeyListener(const SimKeyListener&) = delete;
  SimKeyListener& operator=(const SimKeyListener&) = delete;

  // Opens the door for the state file statePath (whose lock this program holds). False when
  // it cannot; *problem says why. The door closes, and its file goes, with the listener.
  bool Open(const std::string& statePath, std::string* problem);

  // "3" (key 3) or "1+2" (keys 1 and 2 at once), keys 1..8: the two key numbers, the
  // second 0 for one key. False for anything else.
  static bool ParsePress(const std::string& text, int* first, int* second);

 private:
  void Run();
  void Serve(Socket& client);
  // Presses and releases each of the line's presses in order; false when one is no press.
  bool Press(const std::string& presses);

  ModuleEmulator& module;
  Clock& clock;
  Socket listener;
  Wakeup wakeup;
  std::string doorPath;
  std::string token;
  std::atomic<bool> stopping{false};
  std::thread thread;
};
