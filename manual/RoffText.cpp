/*
 * Accumulates a man page as one string. The constructor writes the title header, and each call
 * appends macros for a section, paragraph, tagged item, options or reference. All plain text
 * passes through Escape. Text switches between filled and no-fill mode by indentation, and
 * Synopsis sets words in bold and placeholders in italics. Page returns the text built so far.
 */
#include "manual/RoffText.h"

#include <cctype>
#include <sstream>

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A placeholder has at least one capital and no lowercase letter: "FILE1" qualifies; "read",
// "--to" and "1" do not.
bool IsPlaceholder(const std::string& word) {
  bool letter = false;
  for (char c : word) {
    if (std::islower(static_cast<unsigned char>(c))) return false;
    if (std::isupper(static_cast<unsigned char>(c))) letter = true;
  }
  return letter;
}

// These characters separate synopsis words and are copied unformatted.
bool IsMarkup(char c) { return c == '[' || c == ']' || c == '|' || c == ' '; }

}  // namespace

RoffText::RoffText(const std::string& name, const std::string& version) {
  // No date: the page of a given version is the same whenever it is built.
  page = ".TH " + Escape(Upper(name)) + " 1 \"\" \"" + Escape(name + " " + version) + "\" \"User Commands\"\n" +
         // Left-aligned and unhyphenated, so that names and options stay whole.
         ".ad l\n.nh\n";
}

void RoffText::Section(const std::string& title) { page += ".SH " + Escape(title) + "\n"; }

// Only the switches between indented and plain lines emit .nf or .fi. An empty line counts as
// plain, so it closes a run of indented lines.
void RoffText::Text(const std::string& text) {
  std::istringstream in(text);
  bool paragraphStart = true;
  bool asWritten = false;
  for (std::string line; std::getline(in, line);) {
    const bool indented = !line.empty() && line[0] == ' ';
    if (indented != asWritten) {
      page += indented ? ".nf\n" : ".fi\n";
      asWritten = indented;
    }
    if (line.empty()) {
      // A paragraph break is emitted only after text, so leading or repeated empty lines add no
      // empty paragraphs.
      if (!paragraphStart) page += ".PP\n";
      paragraphStart = true;
      continue;
    }
    page += Escape(line) + "\n";
    paragraphStart = false;
  }
  // This returns to fill mode, so an indented last line does not leave later sections unfilled.
  if (asWritten) page += ".fi\n";
}

void RoffText::SynopsisLine(const std::string& program, const std::string& arguments) {
  page += ".PP\n\\fB" + Escape(program) + "\\fR " + Synopsis(arguments) + "\n";
}

void RoffText::Item(const std::string& markedTag, const std::string& text) {
  // The tag is inserted unescaped; callers escape and mark it up.
  page += ".TP\n" + markedTag + "\n";
  Text(text);
}

void RoffText::Options(const std::vector<OptionSpec>& options) {
  for (const OptionSpec& option : options) {
    std::string tag;
    for (const std::string& name : option.Names()) {
      if (!tag.empty()) tag += ", ";
      tag += "\\fB" + Escape(name) + "\\fR";
    }
    // A value-taking option gets its placeholder in italics after the names, such as `\fB\-\-to\fR
    // \fIEND\fR`.
    if (*option.value) tag += " \\fI" + Escape(option.value) + "\\fR";
    Item(tag, option.help);
  }
}

void RoffText::NestedOptions(const std::vector<OptionSpec>& options) {
  // Commands without options add no empty indent block.
  if (options.empty()) return;
  page += ".RS\n";
  Options(options);
  page += ".RE\n";
}

void RoffText::Reference(const std::string& program) { page += ".BR " + Escape(program) + " (1)\n"; }

std::string RoffText::Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      // \e prints a literal backslash.
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";  // a minus, so that options copied from the page still work
    } else {
      out += c;
    }
  }
  // A line starting with a dot or a quote would be read as a request.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string RoffText::Synopsis(const std::string& synopsis) {
  std::string out;
  size_t i = 0;
  while (i < synopsis.size()) {
    if (IsMarkup(synopsis[i])) {
      out += synopsis[i++];
      continue;
    }
    size_t end = i;
    while (end < synopsis.size() && !IsMarkup(synopsis[end])) ++end;
    const std::string word = synopsis.substr(i, end - i);
    // For "flash read FILE [FROM TO]": flash and read go bold, FILE, FROM and TO italic, and
    // brackets and spaces stay as written.
    out += (IsPlaceholder(word) ? "\\fI" : "\\fB") + Escape(word) + "\\fR";
    i = end;
  }
  return out;
}
