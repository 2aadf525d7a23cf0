#pragma once

#include <string>
#include <vector>

#include "support/OptionSpec.h"

// A manual page in the man macros, built section by section. Text goes in as plain text;
// what roff would read as a request or an escape is escaped on the way.
class RoffText {
 public:
  RoffText(const std::string& name, const std::string& version);

  void Section(const std::string& title);
  // Lines of text, filled into paragraphs; an empty line starts a new paragraph. Lines
  // that start with a blank (an example, a file's lines) are shown as written, each a
  // line of its own.
  void Text(const std::string& text);
  // A synopsis line: the program in bold, then its arguments as Synopsis() marks them.
  void SynopsisLine(const std::string& program, const std::string& arguments);
  // A tagged paragraph: tag (already marked up) above, text indented below.
  void Item(const std::string& markedTag, const std::string& text);
  // One tagged paragraph per option.
  void Options(const std::vector<OptionSpec>& options);
  // The same, indented under the item above: a command's own options.
  void NestedOptions(const std::vector<OptionSpec>& options);

  // A reference to another program's page: "vorlix4x20(1)".
  void Reference(const std::string& program);

  const std::string& Page() const { return page; }

  // Plain text made safe for roff: backslashes, hyphens, leading dots and quotes.
  static std::string Escape(const std::string& text);
  // "flash read FILE [FROM TO]": words in bold, placeholders (upper case) in italics,
  // brackets and bars plain.
  static std::string Synopsis(const std::string& synopsis);

 private:
  std::string page;
};
