#pragma once

#include <string>
#include <vector>

#include "support/OptionSpec.h"

enum class CommandId {
  List,
  Info,
  Mode,
  FirmwareWrite,
  FirmwareUpdate,
  FlashErase,
  FlashRead,
  EepromWrite,
  EepromRead,
  SplashUpload,
  SplashDownload,
  SplashStart,
  SplashShow,
  SplashHeader,
  SplashCompile,
  SplashDecompile,
  LcdText,
  LcdLeds,
  LcdBacklight,
  LcdContrast,
  LcdChar,
  Compare,
  SimShow,
  SimKey,
  SelfTest,
  Provision,
  Serve,
};

// What a command needs before it can run.
enum class DeviceNeed {
  None,       // works on files only
  Simulator,  // reads the virtual module without connecting
  AnyMode,
  NormalMode,
  FlasherMode,
  EveryModule,  // every module on the bus, each through a connection of its own
};

// One command of the companion: the words that name it, how many arguments it takes, its
// own options and its help. The parser, the help, the manual page and the completion all
// read this table, so they cannot disagree.
struct CommandSpec {
  CommandId id;
  const char* words;     // "flash read"
  const char* synopsis;  // "flash read FILE [FROM TO]"
  int minArgs;
  int maxArgs;
  DeviceNeed need;
  const char* summary;  // one line for the command list
  const char* details;  // the command's own help
  // When the command exits with status 1 (failed), for its help; null when it never does.
  // Usage errors (2) and a missing or wrong module (3) are the same for every command.
  const char* failed = nullptr;
  // For the commands that erase, write or read a memory: what a second Ctrl-C (status 130)
  // leaves behind, for their help. The first lets the operation finish. Null for commands
  // that Ctrl-C simply ends.
  const char* stopped = nullptr;
  // The options only this command takes (the global ones are CommandCatalog::Options()).
  std::vector<OptionSpec> options = {};
  // When the command exits with status 4 (not confirmed, so not done), for its help; null
  // when it never does.
  const char* notConfirmed = nullptr;
};

class CommandCatalog {
 public:
  static const std::vector<CommandSpec>& All();
  // The options every command takes.
  static const std::vector<OptionSpec>& Options();
  // The command named by the first words of `words`, or null; *used says how many words
  // named it.
  static const CommandSpec* Match(const std::vector<std::string>& words, size_t* used);
  // Commands whose first word is `group` ("splash" gives the five splash commands).
  static std::vector<const CommandSpec*> Group(const std::string& group);
};
