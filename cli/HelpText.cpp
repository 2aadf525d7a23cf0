#include "cli/HelpText.h"

#include <vector>

#include "cli/CommandSpec.h"

#ifndef VORLIX_VERSION
#error "the build defines VORLIX_VERSION"
#endif

namespace {

constexpr const char* kDescription =
    "Programs, reads and tests the 4x20 USB display module from scripts: firmware\n"
    "and EEPROM images, splash images, the display itself. It does what the GUI\n"
    "vorlix4x20 does, with the same files and messages.\n";

constexpr const char* kNumbers =
    "Numbers are decimal (8192) or hexadecimal after x or 0x (x2000, 0x2000).\n";

constexpr const char* kExitStatus =
    "Results go to standard output, errors to standard error. Exit status: 0 done;\n"
    "1 the operation failed or the compared files differ; 2 usage error; 3 no module,\n"
    "several modules, or the module in the wrong mode for the command.\n";

// Every call connects anew, and connecting in normal mode initialises the display.
constexpr const char* kDisplayReset =
    "Connecting initialises the display first (start banner, LEDs off, backlight 20,\n"
    "contrast 255), as the GUI does: settings of earlier calls do not carry over.\n";

bool ResetsOnConnect(const CommandSpec& spec) {
  return spec.id == CommandId::LcdText || spec.id == CommandId::LcdLeds || spec.id == CommandId::LcdBacklight ||
         spec.id == CommandId::LcdContrast;
}

bool TakesNumbers(const CommandSpec& spec) {
  for (const char* name : {"FROM", "END", "MASK", "LEVEL", "VALUE", "INDEX"}) {
    if (std::string(spec.synopsis).find(name) != std::string::npos) return true;
  }
  return false;
}

std::string Usage(const std::string& synopsis) {
  return std::string("Usage: ") + HelpText::kProgram + " [OPTIONS] " + synopsis + "\n";
}

std::string CommandLines(const std::vector<const CommandSpec*>& commands) {
  std::string text;
  for (const CommandSpec* spec : commands) {
    std::string line = std::string("  ") + spec->synopsis;
    if (line.size() < 32) {
      line.append(32 - line.size(), ' ');
    } else {
      line += "\n" + std::string(32, ' ');
    }
    text += line + spec->summary + "\n";
  }
  return text;
}

}  // namespace

std::string HelpText::Program() {
  std::vector<const CommandSpec*> all;
  for (const CommandSpec& spec : CommandCatalog::All()) all.push_back(&spec);
  return Usage("COMMAND [ARGS]") + "\n" + kDescription + "\nOptions:\n" +
         OptionSpec::HelpLines(CommandCatalog::Options()) + "\nCommands:\n" + CommandLines(all) + "\n" + kNumbers +
         "\n" + kExitStatus;
}

std::string HelpText::Topic(const std::string& topic) {
  for (const CommandSpec& spec : CommandCatalog::All()) {
    if (topic == spec.words) {
      return Usage(spec.synopsis) + "\n" + spec.details + (ResetsOnConnect(spec) ? kDisplayReset : "") +
             (TakesNumbers(spec) ? kNumbers : "") + "\n" + kExitStatus;
    }
  }
  std::vector<const CommandSpec*> group = CommandCatalog::Group(topic);
  if (topic.empty() || group.empty()) return Program();
  return Usage(topic + " COMMAND [ARGS]") + "\nCommands:\n" + CommandLines(group) + "\nRun '" + kProgram + " " +
         topic + " COMMAND --help' for one of them.\n";
}

std::string HelpText::UsageError(const std::string& message, const std::string& topic) {
  std::string where = topic.empty() ? std::string(kProgram) + " --help" : std::string(kProgram) + " " + topic + " --help";
  return std::string(kProgram) + ": " + message + "\nTry '" + where + "'.\n";
}

std::string HelpText::Version() { return std::string(kProgram) + " " + VORLIX_VERSION; }

std::string HelpText::Description() { return kDescription; }

std::string HelpText::NumberForms() { return kNumbers; }

std::string HelpText::ExitStatus() { return kExitStatus; }
