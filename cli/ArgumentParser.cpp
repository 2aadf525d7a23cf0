/*
 * Turns the command line's words into a CliRequest in three passes. FindCommand first guesses the
 * command with every error ignored, so that ReadOptions knows which of that command's options take
 * a value. ReadOptions then reads each option into the request or into the Parser's flags, and
 * keeps the other words as positional. Run matches those words against CommandCatalog, checks the
 * argument count and the rules that join options together, and lets ConvertArguments turn the
 * arguments into numbers. The first error goes through Fail and stops the parse.
 */
#include "cli/ArgumentParser.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "cli/SimKeyListener.h"
#include "emulator/ModuleProfile.h"
#include "server/KeyMap.h"
#include "support/FileAccess.h"
#include "support/OptionReader.h"
#include "support/ParseNumber.h"

namespace {

// The message for an empty or reversed range; the callers add RangeProblem's detail on a second
// line.
constexpr const char* kRangeError = "Start or end address eronated! (start>=end)";
// The highest count --sim-modules takes; the lowest is 1.
constexpr uint32_t kMaxSimModules = 16;
constexpr const char* kSimStateNotStandardOutput =
    "--sim-state needs a file, not standard output: the state is read back from it";
// The KIND part of --sim-fault MODULE:KIND must be one of these words.
constexpr const char* kSimFaultKinds[] = {"flasher", "unplug", "eeprom", "late"};

// Both bounds are inclusive, and min defaults to 0: for example, --budget uses {"--budget", 65535,
// 1}, so it takes 1 through 65535.
struct Limits {
  const char* name;
  uint32_t max;
  uint32_t min = 0;
};

// One Parser serves one Parse call. It holds a reference to the argument vector, so that vector
// must outlive it.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments) : arguments(arguments) {}

  ArgumentParser::Result Run();

 private:
  // The command the words name, options and their values skipped; null when they name
  // none. Tells which of a command's options take a value.
  const CommandSpec* FindCommand() const;
  // The option of that name: a global one, else one of the command's own. Before the
  // command is known, the first command's that has one of that name.
  static const OptionSpec* Lookup(const std::string& name, const CommandSpec* command);
  // "--to and --dump belong to compare", for an option of another command.
  static std::string Belonging(const std::string& name);
  bool ReadOptions();
  bool ConvertArguments(const std::vector<std::string>& args);
  bool Number(const std::string& text, Limits limits, uint32_t& value);
  bool Range(const std::vector<std::string>& args, size_t first, uint32_t from, uint32_t to);
  // Always returns false, so a check can end with return Fail(...). Only the last message given is
  // kept.
  bool Fail(std::string message) {
    result.outcome = ArgumentParser::Outcome::Error;
    result.message = std::move(message);
    return false;
  }

  const std::vector<std::string>& arguments;
  ArgumentParser::Result result;
  std::vector<std::string> positional;
  bool help = false;
  bool version = false;
  // Set by --sim-mode and by --sim-profile, so that Run can reject either one without --simulate.
  bool simModeGiven = false;
  // --to is kept as text until the command is known, because only compare converts it, as END.
  bool toGiven = false;
  std::string toText;
  bool simModulesGiven = false;
};

// A global option wins over a command's own option of the same name. With no command known, the
// first catalog command that has the name decides, and with it whether the option takes a value.
const OptionSpec* Parser::Lookup(const std::string& name, const CommandSpec* command) {
  if (const OptionSpec* global = OptionSpec::Find(CommandCatalog::Options(), name)) return global;
  if (command) return OptionSpec::Find(command->options, name);
  for (const CommandSpec& spec : CommandCatalog::All()) {
    if (const OptionSpec* own = OptionSpec::Find(spec.options, name)) return own;
  }
  return nullptr;
}

// For an option that one command owns, all of that command's options are listed: with two options
// the text is "--to and --dump belong to compare", and with one it is "--to belongs to compare".
// Returns an empty string when no command has the option.
std::string Parser::Belonging(const std::string& name) {
  std::vector<const CommandSpec*> owners;
  for (const CommandSpec& spec : CommandCatalog::All()) {
    if (OptionSpec::Find(spec.options, name)) owners.push_back(&spec);
  }
  if (owners.empty()) return "";
  if (owners.size() > 1) {
    // An option of several commands: name them all, not one that the user may not mean.
    std::string text = OptionSpec::Find(owners[0]->options, name)->Names().front() + " belongs to ";
    for (size_t i = 0; i < owners.size(); ++i) {
      // Joins three names as "a, b and c", and two as "a and b".
      if (i > 0) text += i + 1 == owners.size() ? " and " : ", ";
      text += owners[i]->words;
    }
    return text;
  }
  const CommandSpec& spec = *owners.front();
  std::string names;
  for (size_t i = 0; i < spec.options.size(); ++i) {
    if (i > 0) names += i + 1 == spec.options.size() ? " and " : ", ";
    names += spec.options[i].Names().front();
  }
  return names + (spec.options.size() == 1 ? " belongs to " : " belong to ") + spec.words;
}

// Reads with no command known and drops any errors, because ReadOptions reports them. A leading
// "help" is dropped, so "help flash read" still finds flash read's options.
const CommandSpec* Parser::FindCommand() const {
  std::vector<OptionReader::Item> items;
  std::string ignored;  // ReadOptions says what is wrong
  OptionReader::Read(
      arguments, [](const std::string& name) { return Lookup(name, nullptr); }, &items, &ignored);
  std::vector<std::string> words;
  for (const OptionReader::Item& item : items) {
    if (!item.isOption) words.push_back(item.value);
  }
  if (!words.empty() && words[0] == "help") words.erase(words.begin());
  return CommandCatalog::Match(words, nullptr);
}

bool Parser::ReadOptions() {
  CliRequest& request = result.request;
  const CommandSpec* command = FindCommand();
  std::vector<OptionReader::Item> items;
  std::string error;
  // The second read knows the command, so that command's own options resolve and take their values
  // as its specs say.
  if (!OptionReader::Read(
          arguments, [command](const std::string& name) { return Lookup(name, command); }, &items, &error)) {
    return Fail(error);
  }
  for (const OptionReader::Item& item : items) {
    if (!item.isOption) {
      positional.push_back(item.value);
      continue;
    }
    const std::string& name = item.name;
    // The option is unknown for this command. If another command owns it, the user is told which
    // command that is.
    if (!item.option) {
      const std::string owner = Belonging(name);
      return Fail(owner.empty() ? "unknown option '" + item.text + "'" : owner);
    }
    const bool takesValue = *item.option->value;
    const std::string& value = item.value;
    // --simulate=flasher, as the window takes it: --simulate --sim-mode flasher.
    if (name == "--simulate" && item.inlineValue) {
      if (value != "normal" && value != "flasher") return Fail("--simulate takes normal or flasher, not '" + value + "'");
      request.simulate = true;
      request.simFlasher = value == "flasher";
      continue;
    }
    // A flag given an inline value, such as --quiet=1, is rejected here.
    if (item.inlineValue && !takesValue) return Fail("option " + name + " takes no value");
    if (name == "-h" || name == "--help") {
      help = true;
    } else if (name == "--version") {
      version = true;
    } else if (name == "--simulate") {
      request.simulate = true;
    } else if (name == "-q" || name == "--quiet") {
      request.quiet = true;
    } else if (name == "--dump") {
      request.dump = true;
    } else if (name == "--no-verify") {
      request.verify = false;
    } else if (name == "--sim-mode") {
      if (value != "normal" && value != "flasher") return Fail("--sim-mode takes normal or flasher, not '" + value + "'");
      request.simFlasher = value == "flasher";
      simModeGiven = true;
    } else if (name == "--sim-profile") {
      if (!ModuleProfile::Named(value)) return Fail("--sim-profile takes friendly, strict or slow, not '" + value + "'");
      request.simProfile = value;
      simModeGiven = true;
    } else if (name == "--keys" && !takesValue) {
      request.keys = true;
    } else if (name == "--write") {
      request.write = true;
    } else if (name == "--yes") {
      request.yes = true;
    } else if (name == "--trace-file") {
      if (value.empty()) return Fail("--trace-file needs a file name");
      request.traceFile = value;
    } else if (name == "--sim-state") {
      if (value.empty()) return Fail("--sim-state needs a file name");
      // The state is read back on the next run; standard output cannot give it back.
      if (value == FileAccess::kStandardOutput) return Fail(kSimStateNotStandardOutput);
      request.simState = value;
    } else if (name == "--path") {
      if (value.empty()) return Fail("--path needs a device path");
      request.path = value;
    } else if (name == "--trace") {
      uint32_t level = 0;
      // Trace levels are 0 through 3.
      if (!Number(value, {"--trace", 3}, level)) return false;
      request.traceLevel = static_cast<int32_t>(level);
    } else if (name == "--listen") {
      if (value.empty()) return Fail("--listen needs an address");
      request.listenAddress = value;
    } else if (name == "--port") {
      uint32_t number = 0;
      if (!Number(value, {"--port", 65535}, number)) return false;
      request.listenPort = static_cast<uint16_t>(number);
    } else if (name == "--keys") {
      std::string why;
      if (!KeyMap().Parse(value, &why)) return Fail("--keys: " + why);
      request.keyMap = value;
    } else if (name == "--to") {
      toGiven = true;
      toText = value;
    } else if (name == "-o" || name == "--output") {
      if (value.empty()) return Fail(name + " needs a file name");
      request.output = value;
    } else if (name == "--budget") {
      uint32_t bytes = 0;
      if (!Number(value, {"--budget", 65535, 1}, bytes)) return false;
      request.budget = static_cast<int32_t>(bytes);
    } else if (name == "--text") {
      request.text = true;
    } else if (name == "--watch") {
      request.watch = true;
    } else if (name == "--log") {
      if (value.empty()) return Fail("--log needs a file name");
      request.logFile = value;
    } else if (name == "--sim-modules") {
      uint32_t count = 0;
      if (!Number(value, {"--sim-modules", kMaxSimModules, 1}, count)) return false;
      request.simModules = static_cast<int>(count);
      simModulesGiven = true;
    } else if (name == "--sim-fault") {
      request.simFaults.push_back(value);
    } else {
      // Reached by a name that the catalog resolves but that no branch above handles.
      return Fail("unknown option '" + item.text + "'");
    }
  }
  return true;
}

// Fails when the text does not parse as a number, or when the number falls outside the limits. For
// example, "--trace 4" gives "--trace must be 0..3, not 4".
bool Parser::Number(const std::string& text, Limits limits, uint32_t& value) {
  std::optional<uint32_t> number = ArgumentParser::ParseNumberArgument(text);
  if (!number) return Fail(std::string(limits.name) + ": '" + text + "' is not a number (" + NumberForms() + ")");
  if (*number > limits.max || *number < limits.min) {
    return Fail(std::string(limits.name) + " must be " + std::to_string(limits.min) + ".." +
                std::to_string(limits.max) + ", not " + text);
  }
  value = *number;
  return true;
}

// FROM and TO at args[first] and args[first + 1] when given, else the defaults.
bool Parser::Range(const std::vector<std::string>& args, size_t first, uint32_t from, uint32_t to) {
  // A FROM with no TO is rejected. With no FROM and no TO, the defaults stand. For example, flash
  // read FILE 0x2000 0x4000 reads FROM and TO from args[1] and args[2].
  if (args.size() == first + 1) return Fail("give both FROM and TO, or neither");
  if (args.size() == first + 2) {
    if (!Number(args[first], {"FROM", 0xFFFFFFFF}, from) || !Number(args[first + 1], {"TO", 0xFFFFFFFF}, to)) {
      return false;
    }
  }
  // Equal bounds count as empty, so a FROM of 0x2000 with a TO of 0x2000 fails just as a reversed
  // pair does.
  if (from >= to) return Fail(std::string(kRangeError) + "\n" + RangeProblem(from, to));
  result.request.numbers = {from, to};
  return true;
}

bool Parser::ConvertArguments(const std::vector<std::string>& args) {
  CliRequest& request = result.request;
  uint32_t value = 0;
  // Each case reads args[0] only after Run has checked the count against the command's minArgs and
  // maxArgs.
  switch (request.command->id) {
    case CommandId::Mode:
      if (args[0] != "normal" && args[0] != "flasher") return Fail("mode takes normal or flasher, not '" + args[0] + "'");
      request.texts = args;
      return true;
    // The flash default is 0x2000..0x6000; the EEPROM default below is 0x0000..0x0100.
    case CommandId::FlashErase: return Range(args, 0, 0x2000, 0x6000);
    case CommandId::FlashRead:
      request.texts = {args[0]};
      return Range(args, 1, 0x2000, 0x6000);
    case CommandId::EepromRead:
      request.texts = {args[0]};
      return Range(args, 1, 0x0000, 0x0100);
    case CommandId::LcdLeds:
    case CommandId::LcdBacklight:
    case CommandId::LcdContrast: {
      const CommandId id = request.command->id;
      // LEVEL takes 0..20, while MASK and VALUE take 0..255.
      const Limits limits = id == CommandId::LcdBacklight ? Limits{"LEVEL", 20}
                            : id == CommandId::LcdLeds    ? Limits{"MASK", 255}
                                                          : Limits{"VALUE", 255};
      if (!Number(args[0], limits, value)) return false;
      request.numbers = {value};
      return true;
    }
    case CommandId::LcdChar:
      // INDEX takes 0..7. Each later argument is one pixel row of 0..31, appended after the index.
      if (!Number(args[0], {"INDEX", 7}, value)) return false;
      request.numbers = {value};
      for (size_t i = 1; i < args.size(); ++i) {
        // Bits 5..7 are not pixels: a larger value is a mistake, not a glyph.
        if (!Number(args[i], {"a pixel row", 31}, value)) return false;
        request.numbers.push_back(value);
      }
      return true;
    case CommandId::SimKey:
      for (const std::string& press : args) {
        int first = 0, second = 0;
        // ParsePress only validates the press here. The presses themselves are kept as text.
        if (!SimKeyListener::ParsePress(press, &first, &second)) {
          return Fail("sim key takes keys 1..8, or two different ones joined by + (1+2), not '" +
                      press + "'");
        }
      }
      request.texts = args;
      return true;
    case CommandId::Compare:
      request.texts = args;
      if (!toGiven) return true;
      if (!Number(toText, {"END", 0xFFFFFFFF}, request.compareEnd)) return false;
      request.compareEndGiven = true;
      // An END of 0 leaves nothing to compare, so it is reported as the range from 0 to 0.
      if (request.compareEnd == 0) return Fail(std::string(kRangeError) + "\n" + RangeProblem(0, 0));
      return true;
    default:
      request.texts = args;
      return true;
  }
}

// --version wins over everything else. Help is decided only once the options have been read, so a
// bad option is still reported with --help.
ArgumentParser::Result Parser::Run() {
  if (!ReadOptions()) return result;
  CliRequest& request = result.request;
  if (version) {
    result.outcome = ArgumentParser::Outcome::Version;
    return result;
  }
  if (!positional.empty() && positional[0] == "help") {
    help = true;
    positional.erase(positional.begin());
  }
  if (positional.empty()) {
    if (help) {
      result.outcome = ArgumentParser::Outcome::Help;
    } else {
      Fail("no command given");
    }
    return result;
  }

  size_t used = 0;
  request.command = CommandCatalog::Match(positional, &used);
  if (!request.command) {
    // The first word names a group but no whole command, such as a group word given alone. The
    // group is kept as the help topic.
    std::vector<const CommandSpec*> group = CommandCatalog::Group(positional[0]);
    if (group.empty()) {
      Fail("unknown command '" + positional[0] + "'");
      return result;
    }
    result.helpTopic = positional[0];
    if (help && positional.size() == 1) {
      result.outcome = ArgumentParser::Outcome::Help;
    } else if (positional.size() == 1) {
      Fail("'" + positional[0] + "' needs one of its commands");
    } else {
      Fail("unknown command '" + positional[0] + " " + positional[1] + "'");
    }
    return result;
  }
  result.helpTopic = request.command->words;
  if (help) {
    result.outcome = ArgumentParser::Outcome::Help;
    return result;
  }

  // The arguments are the words after the ones that Match consumed, which it counts in used.
  std::vector<std::string> args(positional.begin() + static_cast<std::ptrdiff_t>(used), positional.end());
  const int count = static_cast<int>(args.size());
  if (count < request.command->minArgs || count > request.command->maxArgs) {
    Fail(std::string("usage: vorlix4x20-cli ") + request.command->synopsis);
    return result;
  }
  if (!request.simulate && (simModeGiven || !request.simState.empty())) {
    // Clearing the help topic points the user to the global options rather than to the command's
    // usage.
    result.helpTopic.clear();  // a matter of the global options, not of the command
    Fail("--sim-mode, --sim-profile and --sim-state need --simulate");
    return result;
  }
  if (!request.simulate && (simModulesGiven || !request.simFaults.empty())) {
    result.helpTopic.clear();
    Fail("--sim-modules and --sim-fault need --simulate");
    return result;
  }
  if (request.simModules > 1 && !request.simState.empty()) {
    result.helpTopic.clear();
    Fail("--sim-state keeps one virtual module, not --sim-modules " + std::to_string(request.simModules));
    return result;
  }
  // Each fault needs a MODULE of 1..simModules and a known KIND. For example, "2:unplug" needs
  // --sim-modules 2 or more. A fault with no colon has an empty KIND, so it fails.
  for (const std::string& fault : request.simFaults) {
    const size_t colon = fault.find(':');
    std::optional<uint32_t> module = ArgumentParser::ParseNumberArgument(fault.substr(0, colon));
    const std::string kind = colon == std::string::npos ? "" : fault.substr(colon + 1);
    const bool known = std::find(std::begin(kSimFaultKinds), std::end(kSimFaultKinds), kind) != std::end(kSimFaultKinds);
    if (!module || *module < 1 || *module > static_cast<uint32_t>(request.simModules) || !known) {
      result.helpTopic.clear();
      Fail("--sim-fault takes MODULE:KIND with MODULE 1.." + std::to_string(request.simModules) +
           " and KIND flasher, unplug, eeprom or late, not '" + fault + "'");
      return result;
    }
  }
  if (request.command->need == DeviceNeed::Simulator && !request.simulate) {
    Fail(std::string(request.command->words) + " needs --simulate");
    return result;
  }
  if (request.command->id == CommandId::SimKey && request.simState.empty()) {
    Fail(
        "sim key needs --sim-state FILE: it presses the keys of the virtual module that a "
        "program using FILE holds");
    return result;
  }
  if (request.watch && request.command->id == CommandId::SplashStart && !request.simulate) {
    Fail("splash start --watch needs --simulate: only the virtual module's display can be watched");
    return result;
  }
  // Conversion comes last, so that every check of the options is made first.
  if (!ConvertArguments(args)) return result;
  result.outcome = ArgumentParser::Outcome::Run;
  return result;
}

}  // namespace

// Builds a fresh Parser for each call, so no state carries over between calls.
ArgumentParser::Result ArgumentParser::Parse(const std::vector<std::string>& arguments) {
  return Parser(arguments).Run();
}

std::optional<uint32_t> ArgumentParser::ParseNumberArgument(const std::string& text) { return ParseNumber(text); }
