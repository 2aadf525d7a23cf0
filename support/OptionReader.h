#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/OptionSpec.h"

// Reads a command line by a program's option table: options with their values (after a
// blank, or after '=' for a long option), and the arguments between them; "--" ends the
// options. Both programs read their command lines through it, each with its own table, and
// apply what it finds themselves.
class OptionReader {
 public:
  struct Item {
    bool isOption = false;
    const OptionSpec* option = nullptr;  // the table's option; null for an argument or an unknown option
    std::string name;                    // the option's name, without "=value"
    std::string value;                   // the option's value, or the argument
    bool inlineValue = false;            // the value came after '='
    std::string text;                    // the argument as given
  };
  // The table's option of a name, or null.
  using Lookup = std::function<const OptionSpec*(const std::string& name)>;

  // The items of arguments in order. False at an option that needs a value and is the
  // last argument, with *error "option --trace needs a value"; the items read so far are
  // in *items.
  static bool Read(const std::vector<std::string>& arguments, const Lookup& lookup, std::vector<Item>* items,
                   std::string* error);
};
