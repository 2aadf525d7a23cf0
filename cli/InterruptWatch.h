#pragma once

#include <functional>
#include <memory>

// Turns the user's requests to stop into calls on a thread of its own, one at a time, for a
// command that must end its work in order instead of being killed in the middle of it.
// Requests are Ctrl-C (SIGINT) and SIGTERM, and SIGHUP when hangups are watched; on Windows
// the console's Ctrl-C, Ctrl-Break and close events. While it lives, the signals are blocked
// in the thread that made it and in every thread started after, so that the watch alone
// sees them: make it before starting any.
class InterruptWatch {
 public:
  // What asked, for a message in the right words: Ctrl-C (SIGINT; on Windows also
  // Ctrl-Break), SIGTERM, or the terminal gone (SIGHUP; the console closing on Windows).
  enum class Request { Interrupt, Terminate, Hangup };

  // hangups: whether SIGHUP is a request too (else it ends the program as usual). Windows
  // always watches the console's close: the program would be ended without a word.
  explicit InterruptWatch(std::function<void()> onInterrupt, bool hangups = true);
  explicit InterruptWatch(std::function<void(Request)> onRequest, bool hangups = true);
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // Delivers a request to this process the way the user's comes (Ctrl-C at the terminal, a
  // kill); for tests. Only while a watch lives: without one it ends the program. Only
  // requests CanRaiseForTest allows (Windows has no SIGTERM, and its close ends the
  // program).
  static void RaiseForTest(Request request = Request::Interrupt);
  static bool CanRaiseForTest(Request request);

  // The requests in the words of the platform's users, for the help. kSecondRequest is a
  // phrase: a memory operation is "stopped by" it. The others are whole lines of a
  // command's help: how a server runs and stops (on Linux also as a service) and how a
  // provisioning run stops.
  static const char* const kSecondRequest;
  static const char* const kServerStops;
  static const char* const kProvisionStops;

 private:
  struct Platform;
  std::unique_ptr<Platform> platform;
};
