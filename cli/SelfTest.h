#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/Console.h"
#include "protocol/HIDGraphics.h"
#include "support/Clock.h"
#include "support/Signal.h"

class HidBackend;
class ModuleSession;

// A check of a connected module from end to end, for the first real module and for
// support: one line per check (ok, failed with the reason, or skipped). It changes nothing
// the module stores unless asked to write, and then restores what it changed.
class SelfTest : public HIDGraphics {
 public:
  struct Options {
    bool keys = false;   // ask for a key press
    bool write = false;  // EEPROM and splash write-and-restore
    bool yes = false;    // without asking first
    // The command that switches this module to normal mode, for the hint.
    std::string switchToNormal = "vorlix4x20-cli mode normal";
  };

  static constexpr Clock::Duration kStepPause{150};  // lets a person see each display step
  static constexpr Clock::Duration kKeyWait{20000};

  SelfTest(const Console& console, ModuleSession& connection, Options options);
  ~SelfTest() override;
  SelfTest(const SelfTest&) = delete;
  SelfTest& operator=(const SelfTest&) = delete;

  // Presses a key on the module when asked to (the virtual module's user).
  void SetKeyPresser(std::function<void()> presser) { keyPresser = std::move(presser); }
  // Where the answer to the write question is read from; null when there is no one to ask
  // (no terminal): then the write checks run only with --yes.
  void SetAnswers(FILE* in) { answers = in; }

  // Exit status: 0 when every check that ran passed and none asked for was left out; 1
  // when a check failed; kExitNotConfirmed when the write checks were asked for but could
  // neither ask nor had --yes.
  int Run();

  void OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) override;

 private:
  void Line(const char* verdict, const std::string& check, const std::string& detail);
  void Ok(const std::string& check, const std::string& detail) {
    ++passed;
    Line("ok", check, detail);
  }
  void Failed(const std::string& check, const std::string& detail);
  void Skipped(const std::string& check, const std::string& detail) {
    ++skipped;
    Line("skipped", check, detail);
  }
  // The last line: what passed, failed and was skipped, counted apart.
  std::string Summary() const;

  void Discovery();
  void Version();
  void SplashSizes();
  void DisplayText();
  void Stepping();
  void Eeprom();
  void StoredSplash();
  void Keys();
  void WriteEeprom();
  void WriteSplash();
  enum class Answer { Yes, No, NoOneToAsk };
  Answer AskToWrite();

  // A memory read into a temporary HEX file and back into bytes; empty with *why on failure.
  std::vector<uint8_t> Read(int32_t memoryType, uint32_t start, uint32_t end, std::string* why);
  // Writes bytes at start, then reads them back; false with *why when they differ.
  bool WriteAndVerify(int32_t memoryType, uint32_t start, const std::vector<uint8_t>& bytes, std::string* why);
  std::string TempFile(const std::string& name) const;
  // The last operation's failure, in the tool's words; empty when it succeeded.
  std::string TakeFailure();

  const Console& console;
  ModuleSession& connection;
  HidBackend& backend;
  Clock& clock;
  Options options;
  std::function<void()> keyPresser;
  FILE* answers = nullptr;
  std::filesystem::path folder;
  std::vector<uint8_t> eeprom;  // as read at the start
  int failures = 0;
  int passed = 0;
  int skipped = 0;
  bool unconfirmed = false;  // --write without --yes and without anyone to ask
  // Written by the reader thread of the input-only interface while keys are awaited.
  Signal keySignal;
  std::mutex eventMutex;
  int firstKey = 0;
  std::string failure;
};
