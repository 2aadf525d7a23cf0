#pragma once

#include <string>
#include <vector>

// One command-line option of a program. A program keeps its options in a table that its
// help text, its manual page and its shell completion all read, so they cannot disagree.
struct OptionSpec {
  const char* names;    // "-q, --quiet"
  const char* value;    // what follows the option ("FILE"), or "" for a switch
  const char* help;     // one or more lines, without indentation
  const char* choices;  // the values it takes, space-separated ("normal flasher"), or ""

  // The options as a help text lists them: names and value, the help beside them.
  static std::string HelpLines(const std::vector<OptionSpec>& options);
  // The long and short names, without the separating comma ("-q", "--quiet").
  std::vector<std::string> Names() const;
  // The option of the table that has that name ("-q" or "--quiet"), or null.
  static const OptionSpec* Find(const std::vector<OptionSpec>& options, const std::string& name);
};
