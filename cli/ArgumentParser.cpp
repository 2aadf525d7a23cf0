#include "cli/ArgumentParser.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "emulator/ModuleProfile.h"
#include "server/KeyMap.h"
#include "support/ParseNumber.h"

namespace {

constexpr const char* kRangeError = "Start or end address eronated! (start>=end)";
constexpr uint32_t kMaxSimModules = 16;
constexpr const char* kSimFaultKinds[] = {"flasher", "unplug", "eeprom", "late"};

struct Limits {
  const char* name;
  uint32_t max;
};

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments) : arguments(arguments) {}

  ArgumentParser::Result Run();

 private:
  bool ReadOptions();
  // Options that take a value. serve's --keys takes a key map; selftest's stands alone.
  static bool TakesValue(const std::string& name, bool serving);
  // Whether the command's first word is serve (options and their values skipped).
  bool Serving() const;
  bool TakeValue(size_t& i, const std::string& name, const std::string* inlineValue, std::string& value);
  bool ConvertArguments(const std::vector<std::string>& args);
  bool Number(const std::string& text, Limits limits, uint32_t& value);
  bool Range(const std::vector<std::string>& args, size_t first, uint32_t from, uint32_t to);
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
  bool simModeGiven = false;
  bool toGiven = false;
  bool selftestGiven = false;
  bool serveGiven = false;  // --listen, --port or --keys
  std::string toText;
  bool simModulesGiven = false;
};

bool Parser::TakesValue(const std::string& name, bool serving) {
  return name == "--sim-mode" || name == "--sim-state" || name == "--path" || name == "--trace" || name == "--to" ||
         name == "--sim-profile" || name == "--trace-file" || name == "--listen" || name == "--port" ||
         name == "--log" || name == "--sim-modules" || name == "--sim-fault" || name == "-o" || name == "--output" ||
         (name == "--keys" && serving);
}

bool Parser::Serving() const {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") return i + 1 < arguments.size() && arguments[i + 1] == "serve";
    if (argument.size() < 2 || argument[0] != '-') return argument == "serve";
    if (argument.find('=') == std::string::npos && TakesValue(argument, false)) ++i;
  }
  return false;
}

bool Parser::TakeValue(size_t& i, const std::string& name, const std::string* inlineValue, std::string& value) {
  if (inlineValue) {
    value = *inlineValue;
    return true;
  }
  if (i + 1 >= arguments.size()) return Fail("option " + name + " needs a value");
  value = arguments[++i];
  return true;
}

bool Parser::ReadOptions() {
  CliRequest& request = result.request;
  const bool serving = Serving();
  bool endOfOptions = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (endOfOptions || argument.size() < 2 || argument[0] != '-') {
      positional.push_back(argument);
      continue;
    }
    if (argument == "--") {
      endOfOptions = true;
      continue;
    }
    std::string name = argument;
    std::string inlineText;
    const std::string* inlineValue = nullptr;
    if (size_t equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      name = argument.substr(0, equals);
      inlineText = argument.substr(equals + 1);
      inlineValue = &inlineText;
    }
    const bool takesValue = TakesValue(name, serving);
    if (inlineValue && !takesValue) return Fail("option " + name + " takes no value");

    std::string value;
    if (takesValue && !TakeValue(i, name, inlineValue, value)) return false;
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
    } else if (name == "--keys" && !serving) {
      request.keys = true;
      selftestGiven = true;
    } else if (name == "--write") {
      request.write = true;
      selftestGiven = true;
    } else if (name == "--yes") {
      request.yes = true;
      selftestGiven = true;
    } else if (name == "--trace-file") {
      if (value.empty()) return Fail("--trace-file needs a file name");
      request.traceFile = value;
      selftestGiven = true;
    } else if (name == "--sim-state") {
      if (value.empty()) return Fail("--sim-state needs a file name");
      request.simState = value;
    } else if (name == "--path") {
      if (value.empty()) return Fail("--path needs a device path");
      request.path = value;
    } else if (name == "--trace") {
      uint32_t level = 0;
      if (!Number(value, {"--trace", 3}, level)) return false;
      request.traceLevel = static_cast<int32_t>(level);
    } else if (name == "--listen") {
      if (value.empty()) return Fail("--listen needs an address");
      request.listenAddress = value;
      serveGiven = true;
    } else if (name == "--port") {
      uint32_t number = 0;
      if (!Number(value, {"--port", 65535}, number)) return false;
      request.listenPort = static_cast<uint16_t>(number);
      serveGiven = true;
    } else if (name == "--keys") {
      std::string why;
      if (!KeyMap().Parse(value, &why)) return Fail("--keys: " + why);
      request.keyMap = value;
      serveGiven = true;
    } else if (name == "--to") {
      toGiven = true;
      toText = value;
    } else if (name == "-o" || name == "--output") {
      if (value.empty()) return Fail(name + " needs a file name");
      request.output = value;
    } else if (name == "--watch") {
      request.watch = true;
    } else if (name == "--log") {
      if (value.empty()) return Fail("--log needs a file name");
      request.logFile = value;
    } else if (name == "--sim-modules") {
      uint32_t count = 0;
      if (!Number(value, {"--sim-modules", kMaxSimModules}, count)) return false;
      if (count == 0) return Fail("--sim-modules must be 1.." + std::to_string(kMaxSimModules) + ", not " + value);
      request.simModules = static_cast<int>(count);
      simModulesGiven = true;
    } else if (name == "--sim-fault") {
      request.simFaults.push_back(value);
    } else {
      return Fail("unknown option '" + argument + "'");
    }
  }
  return true;
}

bool Parser::Number(const std::string& text, Limits limits, uint32_t& value) {
  std::optional<uint32_t> number = ArgumentParser::ParseNumberArgument(text);
  if (!number) return Fail(std::string(limits.name) + ": '" + text + "' is not a number (" + NumberForms() + ")");
  if (*number > limits.max) {
    return Fail(std::string(limits.name) + " must be 0.." + std::to_string(limits.max) + ", not " + text);
  }
  value = *number;
  return true;
}

// FROM and TO at args[first] and args[first + 1] when given, else the defaults.
bool Parser::Range(const std::vector<std::string>& args, size_t first, uint32_t from, uint32_t to) {
  if (args.size() == first + 1) return Fail("give both FROM and TO, or neither");
  if (args.size() == first + 2) {
    if (!Number(args[first], {"FROM", 0xFFFFFFFF}, from) || !Number(args[first + 1], {"TO", 0xFFFFFFFF}, to)) {
      return false;
    }
  }
  if (from >= to) return Fail(std::string(kRangeError) + "\n" + RangeProblem(from, to));
  result.request.numbers = {from, to};
  return true;
}

bool Parser::ConvertArguments(const std::vector<std::string>& args) {
  CliRequest& request = result.request;
  uint32_t value = 0;
  switch (request.command->id) {
    case CommandId::Mode:
      if (args[0] != "normal" && args[0] != "flasher") return Fail("mode takes normal or flasher, not '" + args[0] + "'");
      request.texts = args;
      return true;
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
      const Limits limits = id == CommandId::LcdBacklight ? Limits{"LEVEL", 20}
                            : id == CommandId::LcdLeds    ? Limits{"MASK", 255}
                                                          : Limits{"VALUE", 255};
      if (!Number(args[0], limits, value)) return false;
      request.numbers = {value};
      return true;
    }
    case CommandId::LcdChar:
      if (!Number(args[0], {"INDEX", 7}, value)) return false;
      request.numbers = {value};
      for (size_t i = 1; i < args.size(); ++i) {
        // Bits 5..7 are not pixels: a larger value is a mistake, not a glyph.
        if (!Number(args[i], {"a pixel row", 31}, value)) return false;
        request.numbers.push_back(value);
      }
      return true;
    case CommandId::Compare:
      request.texts = args;
      if (toGiven && !Number(toText, {"END", 0xFFFFFFFF}, request.compareEnd)) return false;
      if (request.compareEnd == 0) return Fail(std::string(kRangeError) + "\n" + RangeProblem(0, 0));
      return true;
    default:
      request.texts = args;
      return true;
  }
}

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

  std::vector<std::string> args(positional.begin() + static_cast<std::ptrdiff_t>(used), positional.end());
  const int count = static_cast<int>(args.size());
  if (count < request.command->minArgs || count > request.command->maxArgs) {
    Fail(std::string("usage: vorlix4x20-cli ") + request.command->synopsis);
    return result;
  }
  if ((toGiven || request.dump) && request.command->id != CommandId::Compare) {
    Fail("--to and --dump belong to compare");
    return result;
  }
  if (!request.output.empty() && request.command->id != CommandId::SplashHeader) {
    Fail("-o belongs to splash header");
    return result;
  }
  if (selftestGiven && request.command->id != CommandId::SelfTest) {
    Fail("--keys, --write, --yes and --trace-file belong to selftest");
    return result;
  }
  if ((request.watch || !request.logFile.empty()) && request.command->id != CommandId::Provision) {
    Fail("--watch and --log belong to provision");
    return result;
  }
  if (serveGiven && request.command->id != CommandId::Serve) {
    Fail("--listen, --port and --keys belong to serve");
    return result;
  }
  if (!request.simulate && (simModeGiven || !request.simState.empty())) {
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
  if (!ConvertArguments(args)) return result;
  result.outcome = ArgumentParser::Outcome::Run;
  return result;
}

}  // namespace

ArgumentParser::Result ArgumentParser::Parse(const std::vector<std::string>& arguments) {
  return Parser(arguments).Run();
}

std::optional<uint32_t> ArgumentParser::ParseNumberArgument(const std::string& text) { return ParseNumber(text); }
