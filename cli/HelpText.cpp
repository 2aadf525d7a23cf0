/*
 * Builds the program's help and each command's help from the command catalog, laying free text
 * into 80-column lines with a hanging indent. Wrap fills every text that may run long, with
 * WordEnd keeping bracketed options whole, and CommandLines aligns synopses and summaries in two
 * columns. Topic picks a command by its exact words, then a group, and otherwise falls back to the
 * whole program's help. A command's exit statuses come from the fields of its spec, so its help
 * follows the table.
 */
#include "cli/HelpText.h"

#include <vector>

#include "cli/CommandSpec.h"
#include "cli/InterruptWatch.h"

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
    "Results go to standard output, errors and warnings to standard error. Exit\n"
    "status: 0 done; 1 the operation failed, or it warned that something was lost\n"
    "or changed (each command's help says when); 2 usage error; 3 no module,\n"
    "several modules, or the module in the wrong mode for the command; 130 a\n"
    "memory operation stopped by a second Ctrl-C (the first lets it finish, so\n"
    "that the module is left in a known state). With --simulate, a --sim-state\n"
    "file that cannot be read or saved, or that another program holds, is a\n"
    "failure (1).\n";

// "help flash read" is "flash read --help"; not a command of the table, but listed with them.
constexpr const char* kHelpCommand = "  help [COMMAND]                this help, or one command's\n";

constexpr size_t kWidth = 80;

// The end of the word at pos: the next blank or line break outside square brackets, so
// that "[--trace-file FILE]" stays whole; text.size() when there is none.
size_t WordEnd(const std::string& text, size_t pos) {
  // Counts open brackets, so nested ones such as "[A [B]]" end only at the outermost close; a ']'
  // with no open '[' leaves the depth at zero.
  int depth = 0;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '[') ++depth;
    if (c == ']' && depth > 0) --depth;
    if ((c == ' ' || c == '\n') && depth == 0) return pos;
  }
  return text.size();
}

// Words of text laid into lines of kWidth, each starting with indent (the first with first).
std::string Wrap(const std::string& first, const std::string& indent, const std::string& text) {
  std::string out = first;
  // column counts characters on the current line, starting after first; lineEmpty lets a line's
  // first word in without a width check or leading blank, so even an over-long word is placed.
  size_t column = first.size();
  bool lineEmpty = true;
  size_t pos = 0;
  while (pos < text.size()) {
    // A line break in the text is white space like any other: the lines are laid anew.
    const size_t space = WordEnd(text, pos);
    const std::string word = text.substr(pos, space - pos);
    // Skips the separator; after the last word space equals text.size(), so pos passes the end and
    // the loop stops.
    pos = space + 1;
    // Example: at column 75 a 5-character word needs 75 + 1 + 5 = 81 columns, more than 80, so it
    // starts a new line after indent.
    if (!lineEmpty && column + 1 + word.size() > kWidth) {
      out += "\n" + indent;
      column = indent.size();
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineEmpty = false;
  }
  return out + "\n";
}

// The command's own exit statuses, in the order of their numbers.
std::string CommandExitStatus(const CommandSpec& spec) {
  // Statuses are appended in rising order (0, 1, 2, 3, 4, 130), each optional one only when its
  // spec field or need calls for it.
  std::string text = "Exit status:\n  0  done\n";
  if (spec.failed) text += Wrap("  1  ", "     ", spec.failed);
  text += "  2  usage error\n";
  // The server waits for its module rather than giving up without one.
  if (spec.id != CommandId::Serve) {
    switch (spec.need) {
      case DeviceNeed::None: break;
      case DeviceNeed::Simulator: break;
      case DeviceNeed::AnyMode: text += "  3  no module, or several modules and no --path\n"; break;
      case DeviceNeed::EveryModule: text += "  3  no module\n"; break;
      // The wrong mode named is the other one: a command that needs normal mode fails with the
      // module in flasher mode, and the reverse.
      case DeviceNeed::NormalMode:
      case DeviceNeed::FlasherMode:
        text += Wrap("  3  ", "     ",
                     std::string("no module, several modules and no --path, or the module in ") +
                         (spec.need == DeviceNeed::NormalMode ? "flasher" : "normal") + " mode");
        break;
    }
    if (spec.notConfirmed) text += Wrap("  4  ", "     ", spec.notConfirmed);
  }
  if (spec.stopped) {
    // The seven-blank indent matches the width of the "  130  " prefix, so wrapped lines align
    // under the text.
    text += Wrap("  130  ", "       ",
                 std::string("stopped by ") + InterruptWatch::kSecondRequest + ": " + spec.stopped);
  }
  return text;
}

// Every call connects anew, and connecting in normal mode initialises the display.
constexpr const char* kDisplayReset =
    "Connecting initialises the display first (lcd.ini or the built-in instructions,\n"
    "LEDs off, backlight 20, contrast 255, the start banner), as the GUI's connect\n"
    "does before its LCD page sends its own text, LEDs and sliders: settings of\n"
    "earlier calls do not carry over.\n";

bool ResetsOnConnect(const CommandSpec& spec) {
  return spec.id == CommandId::LcdText || spec.id == CommandId::LcdLeds || spec.id == CommandId::LcdBacklight ||
         spec.id == CommandId::LcdContrast;
}

// Looks for the placeholder names as substrings anywhere in the synopsis, so one inside a longer
// word also brings in the number forms.
bool TakesNumbers(const CommandSpec& spec) {
  for (const char* name : {"FROM", "END", "MASK", "LEVEL", "VALUE", "INDEX"}) {
    if (std::string(spec.synopsis).find(name) != std::string::npos) return true;
  }
  return false;
}

std::string Usage(const std::string& synopsis) {
  // Continuation lines are indented seven blanks, the width of "Usage: ".
  return Wrap(std::string("Usage: ") + HelpText::kProgram + " [OPTIONS] ", std::string(7, ' '), synopsis);
}

std::string CommandLines(const std::vector<const CommandSpec*>& commands) {
  std::string text;
  for (const CommandSpec* spec : commands) {
    std::string line = std::string("  ") + spec->synopsis;
    // Summaries start at column 32; a line already 32 characters or longer puts its summary on the
    // next line instead. Example: a 20-character synopsis gives a 22-character line padded with 10
    // blanks.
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
  // The help command is not in the catalog, so its line is appended after the table's commands.
  for (const CommandSpec& spec : CommandCatalog::All()) all.push_back(&spec);
  return Usage("COMMAND [ARGS]") + "\n" + kDescription + "\nOptions:\n" +
         OptionSpec::HelpLines(CommandCatalog::Options()) + "\nCommands:\n" + CommandLines(all) + kHelpCommand + "\n" + kNumbers +
         "\n" + kExitStatus;
}

std::string HelpText::Topic(const std::string& topic) {
  for (const CommandSpec& spec : CommandCatalog::All()) {
    if (topic == spec.words) {
      const std::string options = spec.options.empty() ? "" : "\nOptions:\n" + OptionSpec::HelpLines(spec.options);
      return Usage(spec.synopsis) + "\n" + spec.details + (ResetsOnConnect(spec) ? kDisplayReset : "") +
             (TakesNumbers(spec) ? kNumbers : "") + options + "\n" + CommandExitStatus(spec);
    }
  }
  std::vector<const CommandSpec*> group = CommandCatalog::Group(topic);
  // An empty topic always yields the program's help, whatever Group returns for it.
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
