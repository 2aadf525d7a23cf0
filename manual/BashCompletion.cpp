/*
 * Builds a bash completion script as one string from CommandCatalog's commands and options.
 * Value-taking option names become cases on the previous word that offer file names, device nodes
 * or listed choices. Commands, sorted longest first, become cases on the words typed so far. Each
 * sets how many words the command name uses, what each following argument offers, and the
 * command's own options. First words and their second words become the fallback offers. Two shell
 * helpers are emitted with it: one lists the module's USB ports from sysfs, the other fills
 * COMPREPLY.
 */
#include "manual/BashCompletion.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <vector>

#include "cli/CommandSpec.h"
#include "cli/HelpText.h"
#include "hid/ModuleIdentity.h"

namespace {

// What the completion offers for a value: file names, device nodes, or a list of words.
constexpr const char* kFiles = "@file";
// A marker, not an option value: the script's offer function recognises it and lists module USB
// ports and hidraw nodes.
constexpr const char* kDevices = "@device";

// Splits on any whitespace; empty or blank text gives an empty vector.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Joins with single spaces, so {"a","b"} gives "a b" and an empty vector gives "".
std::string Join(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// Wraps in single quotes so the shell receives the text as one word.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The names sysfs gives the module's HID devices in either mode ("0003:04D8:C001.*|..."),
// as a case pattern.
std::string ModuleNodeNames() {
  // Both product IDs go into one case pattern separated by '|', so a node in either mode matches.
  std::string pattern;
  for (uint16_t product : {MODULE_PRODUCT_ID_NORMAL, MODULE_PRODUCT_ID_FLASHER}) {
    char name[32];
    std::snprintf(name, sizeof name, "0003:%04X:%04X.*", MODULE_VENDOR_ID, product);
    pattern += (pattern.empty() ? "" : "|") + std::string(name);
  }
  return pattern;
}

// Listed choices win. Otherwise a placeholder starting with FILE, PLAN or OUT (FILE1, OUTPUT)
// offers files, and exactly DEVICE offers devices. Any other placeholder gives "", which offers
// nothing.
std::string Offer(const std::string& placeholder, const std::string& choices) {
  if (!choices.empty()) return choices;
  for (const char* file : {"FILE", "PLAN", "OUT"}) {
    if (placeholder.rfind(file, 0) == 0) return kFiles;
  }
  if (placeholder == "DEVICE") return kDevices;
  return "";
}

// What to offer for each argument of a command in turn, read from its synopsis
// ("compare FILE1 FILE2 [--to END] [--dump]" gives two files); its options and their
// values are not arguments.
std::vector<std::string> ArgumentSlots(const CommandSpec& spec) {
  // Brackets become blanks so that "[--to" and "END]" read as plain tokens.
  std::string plain = spec.synopsis;
  std::replace(plain.begin(), plain.end(), '[', ' ');
  std::replace(plain.begin(), plain.end(), ']', ' ');
  const std::vector<std::string> tokens = Words(plain);
  std::vector<std::string> slots;
  // The loop starts after the command's own words: for "compare", tokens begin at FILE1.
  for (size_t i = Words(spec.words).size(); i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    // Tokens from Words are never empty, so token[0] is always readable.
    if (token[0] == '-') {
      // A command's own option table is searched first, then the global options.
      const OptionSpec* option = OptionSpec::Find(spec.options, token);
      if (!option) option = OptionSpec::Find(CommandCatalog::Options(), token);
      // A value-taking option's next token is its placeholder, such as END after --to, and is
      // skipped, not made a slot.
      if (option && *option->value) ++i;
    } else if (token.find('|') != std::string::npos) {
      std::string choices = token;
      std::replace(choices.begin(), choices.end(), '|', ' ');
      slots.push_back(choices);
    } else {
      slots.push_back(Offer(token, ""));
    }
  }
  return slots;
}

// Whether some command takes an option of that name without a value (selftest's --keys,
// where serve's takes a map): the completion cannot tell which, and takes it as a switch.
bool SomewhereASwitch(const std::string& name) {
  // The first command taking the name as a switch decides it; the order of the catalog does not
  // matter.
  for (const CommandSpec& spec : CommandCatalog::All()) {
    const OptionSpec* option = OptionSpec::Find(spec.options, name);
    if (option && !*option->value) return true;
  }
  return false;
}

}  // namespace

std::string BashCompletion::Cli() {
  const std::string program = HelpText::kProgram;
  // The function name is the program name prefixed with '_' and with hyphens turned into
  // underscores, so "a-b" gives "_a_b".
  std::string function = "_" + program;
  std::replace(function.begin(), function.end(), '-', '_');

  std::vector<std::string> globalOptions;
  std::set<std::string> valueOptions;
  std::string valueCases;
  for (const OptionSpec& option : CommandCatalog::Options()) {
    for (const std::string& name : option.Names()) {
      globalOptions.push_back(name);
      // Switches get no case on the previous word, so the word after them completes normally.
      if (!*option.value) continue;
      valueOptions.insert(name);
      // Produces a line such as `    --out) _p_offer '@file'; return ;;`, which completes the
      // option's value and stops.
      valueCases += "    " + name + ") " + function + "_offer " + Quoted(Offer(option.value, option.choices)) +
                    "; return ;;\n";
    }
  }

  // Longest names first, so that "flash read" is found before a shorter name could be.
  std::vector<const CommandSpec*> commands;
  for (const CommandSpec& spec : CommandCatalog::All()) commands.push_back(&spec);
  std::stable_sort(commands.begin(), commands.end(), [](const CommandSpec* a, const CommandSpec* b) {
    return Words(a->words).size() > Words(b->words).size();
  });
  std::string commandCases;
  // "help" is offered as a first word, and the script drops a leading help before matching
  // commands.
  std::vector<std::string> firstWords{"help"};
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;  // first word, its second words
  for (const CommandSpec* spec : commands) {
    const std::vector<std::string> words = Words(spec->words);
    std::vector<std::string> own;
    for (const OptionSpec& option : spec->options) {
      for (const std::string& name : option.Names()) {
        own.push_back(name);
        // A name gets no case if it takes no value or some command uses it as a switch. It also
        // gets none if it is already in valueOptions. Whichever entry inserts a name first (global
        // options, then commands longest first) defines its case.
        if (!*option.value || SomewhereASwitch(name) || !valueOptions.insert(name).second) continue;
        const std::string offer = Offer(option.value, option.choices);
        // An empty offer still emits a case that returns, so nothing is offered as an unknown
        // value.
        valueCases += "    " + name + ") " + (offer.empty() ? "" : function + "_offer " + Quoted(offer) + "; ") +
                      "return ;;\n";
      }
    }
    std::string slots;
    for (const std::string& slot : ArgumentSlots(*spec)) slots += (slots.empty() ? "" : " ") + Quoted(slot);
    // The pattern " flash read "* matches typed text beginning with those words. used counts them,
    // so the first argument is slots[0].
    commandCases += std::string("    \" ") + spec->words + " \"*) used=" + std::to_string(words.size()) + "; slots=(" + slots +
                    "); own=" + Quoted(Join(own)) + " ;;\n";
  }
  // This loop runs in catalog order, not the sorted order, so first and second words are offered
  // in the catalog's order, each first word once.
  for (const CommandSpec& spec : CommandCatalog::All()) {
    const std::vector<std::string> words = Words(spec.words);
    if (std::find(firstWords.begin(), firstWords.end(), words[0]) == firstWords.end()) firstWords.push_back(words[0]);
    // Single-word commands have no second word to offer.
    if (words.size() < 2) continue;
    auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == words[0]; });
    if (group == groups.end()) group = groups.insert(groups.end(), {words[0], {}});
    group->second.push_back(words[1]);
  }
  // When no words are typed, typed is exactly two spaces, and this case offers every first word.
  std::string groupCases = "    \"  \") " + function + "_offer " + Quoted(Join(firstWords)) + " ;;\n";
  for (const auto& [first, seconds] : groups) {
    groupCases += "    \" " + first + " \") " + function + "_offer " + Quoted(Join(seconds)) + " ;;\n";
  }
  std::string valueNames;
  // valueOptions is a std::set, so the pattern lists each name once, in sorted order.
  for (const std::string& name : valueOptions) valueNames += (valueNames.empty() ? "" : "|") + name;

  // The completion function first completes an option's value. It then gathers non-option words,
  // skipping each value option's argument. With a matched command, slot index = words typed minus
  // used: after "compare a.hex", 2-1=1 selects FILE2's @file. Words starting with '-' get global
  // plus own options.
  return "# bash completion for " + program + ", written by the build from the program's own\n"
         "# command and option tables.\n"
         "\n"
         "# The USB ports the modules' hidraw nodes sit at (1-1.4), read from sysfs without\n"
         "# opening a module: opening one in normal mode would reset its display.\n" +
         function + "_ports() {\n"
         "  local node path\n"
         "  for node in \"${" + function + "_sysfs:-/sys/class/hidraw}\"/hidraw*/device; do\n"
         "    path=$(readlink -f \"$node\") || continue\n"
         "    case ${path##*/} in\n"
         "      " + ModuleNodeNames() + ") ;;\n"
         "      *) continue ;;\n"
         "    esac\n"
         "    path=${path%/*}  # the USB interface, <port>:<configuration>.<interface>\n"
         "    path=${path##*/}\n"
         "    [[ $path == *-*:* ]] && printf '%s\\n' \"${path%%:*}\"\n"
         "  done | sort -u\n"
         "}\n"
         "\n"
         "# Sets COMPREPLY to what matches $cur: @file for file names, @device for device\n"
         "# nodes and the modules' USB ports, else the words given.\n" +
         function + "_offer() {\n"
         "  case $1 in\n"
         "    @file)\n"
         "      compopt -o filenames 2>/dev/null\n"
         "      mapfile -t COMPREPLY < <(compgen -f -- \"$cur\") ;;\n"
         "    @device)\n"
         "      if [[ $cur == /* ]]; then\n"
         "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
         "      else\n"
         "        mapfile -t COMPREPLY < <(compgen -W \"$(" + function + "_ports) $(compgen -f -- /dev/hidraw)\" -- \"$cur\")\n"
         "      fi ;;\n"
         "    *) mapfile -t COMPREPLY < <(compgen -W \"$1\" -- \"$cur\") ;;\n"
         "  esac\n"
         "}\n"
         "\n" +
         function + "() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  COMPREPLY=()\n"
         "  case $prev in\n" +
         valueCases +
         "  esac\n"
         "  # The words before the cursor that are neither options nor their values.\n"
         "  local -a words=()\n"
         "  local i skip=0\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    if ((skip)); then skip=0; continue; fi\n"
         "    case ${COMP_WORDS[i]} in\n"
         "      " + valueNames + ") skip=1 ;;\n"
         "      -?*) ;;\n"
         "      *) words+=(\"${COMP_WORDS[i]}\") ;;\n"
         "    esac\n"
         "  done\n"
         "  [[ ${words[0]-} == help ]] && words=(\"${words[@]:1}\")\n"
         "  local typed=\" ${words[*]} \" used=0 own=''\n"
         "  local -a slots=()\n"
         "  case $typed in\n" +
         commandCases +
         "  esac\n"
         "  if [[ $cur == -* ]]; then\n"
         "    " + function + "_offer " + Quoted(Join(globalOptions)) + "\" $own\"\n"
         "  elif ((used)); then\n"
         "    i=$((${#words[@]} - used))\n"
         "    ((i < ${#slots[@]})) && " + function + "_offer \"${slots[i]}\"\n"
         "  else\n"
         "    case $typed in\n" +
         groupCases +
         "    esac\n"
         "  fi\n"
         "  return 0\n"
         "}\n"
         "complete -F " + function + " " + program + "\n";
}
