#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits one line of the client protocol into words. Words are separated by blanks; a word
// may be quoted with double quotes (backslash escapes \" \\ \n \t \r inside) or with braces,
// which clients use alike. False with a reason for an unterminated quote or brace.
class CommandLine {
 public:
  static bool Split(std::string_view line, std::vector<std::string>& words, std::string* error);
};
