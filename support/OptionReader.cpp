/*
 * Turns arguments into items in one pass. After "--", every argument is plain. An option whose
 * table entry names a value takes the next argument as that value.
 */
#include "support/OptionReader.h"

bool OptionReader::Read(const std::vector<std::string>& arguments, const Lookup& lookup, std::vector<Item>* items,
                        std::string* error) {
  bool endOfOptions = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    Item item;
    item.text = argument;
    // A lone "-" is shorter than two characters, so it stays an argument.
    if (endOfOptions || argument.size() < 2 || argument[0] != '-') {
      item.value = argument;
      items->push_back(item);
      continue;
    }
    if (argument == "--") {
      endOfOptions = true;
      continue;
    }
    item.isOption = true;
    item.name = argument;
    // Only long options split at '=': "--trace=3" gives name "--trace" and value "3", while "-t=3"
    // keeps the whole text as its name.
    if (const size_t equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      item.name = argument.substr(0, equals);
      item.value = argument.substr(equals + 1);
      item.inlineValue = true;
    }
    item.option = lookup(item.name);
    // An unknown option has no table entry and so takes no value.
    if (item.option && *item.option->value && !item.inlineValue) {
      if (i + 1 >= arguments.size()) {
        *error = "option " + item.name + " needs a value";
        return false;
      }
      item.value = arguments[++i];
    }
    items->push_back(item);
  }
  return true;
}
