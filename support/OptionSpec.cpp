/*
 * Lays out an option table as help text and finds options by name. It does both by splitting each
 * entry's names string at whitespace.
 */
#include "support/OptionSpec.h"

#include <sstream>

namespace {

// The help starts in this column. "  -q, --quiet" is 13 characters, so 9 blanks follow it. A head
// of 22 or more characters gets a line of its own.
constexpr size_t kHelpColumn = 22;

}  // namespace

std::string OptionSpec::HelpLines(const std::vector<OptionSpec>& options) {
  std::string text;
  for (const OptionSpec& option : options) {
    std::string head = std::string("  ") + option.names;
    if (*option.value) head += std::string(" ") + option.value;
    std::istringstream help(option.help);
    std::string line;
    bool first = true;
    // Later help lines are indented to the column. An empty help yields no line, so the head is
    // not printed either.
    while (std::getline(help, line)) {
      if (first && head.size() < kHelpColumn) {
        text += head + std::string(kHelpColumn - head.size(), ' ') + line + "\n";
      } else {
        if (first) text += head + "\n";
        text += std::string(kHelpColumn, ' ') + line + "\n";
      }
      first = false;
    }
  }
  return text;
}

std::vector<std::string> OptionSpec::Names() const {
  std::vector<std::string> result;
  std::istringstream in(names);
  for (std::string name; in >> name;) {
    // "-q," loses its comma and becomes "-q".
    if (!name.empty() && name.back() == ',') name.pop_back();
    result.push_back(name);
  }
  return result;
}

const OptionSpec* OptionSpec::Find(const std::vector<OptionSpec>& options, const std::string& name) {
  for (const OptionSpec& option : options) {
    for (const std::string& each : option.Names()) {
      // The first table entry with the name wins.
      if (each == name) return &option;
    }
  }
  return nullptr;
}
