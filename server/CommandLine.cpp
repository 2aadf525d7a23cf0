/*
 * Scans a line left to right, skipping blanks and reading one word at a time: a quoted word up to
 * its closing quote, a braced word up to the matching brace, or else a run of non-blanks. A
 * closing quote ends its word, so "ab"cd gives two words.
 */
#include "server/CommandLine.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char Escaped(char c) {
  switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    default: return c;
  }
}

}  // namespace

bool CommandLine::Split(std::string_view line, std::vector<std::string>& words, std::string* error) {
  words.clear();
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n) break;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // A backslash escapes any character; n, t and r become control characters, others stand
        // for themselves.
        if (c == '\\' && i < n) c = Escaped(line[i++]);
        word.push_back(c);
      }
      if (!closed) {
        if (error) *error = "unterminated quote";
        return false;
      }
    } else if (line[i] == '{') {
      ++i;
      int depth = 1;
      while (i < n) {
        const char c = line[i++];
        // Inner braces nest and are kept: {a {b} c} gives a {b} c.
        if (c == '{') ++depth;
        if (c == '}' && --depth == 0) break;
        word.push_back(c);
      }
      if (depth != 0) {
        if (error) *error = "unterminated brace";
        return false;
      }
    } else {
      while (i < n && !IsBlank(line[i])) word.push_back(line[i++]);
    }
    words.push_back(std::move(word));
  }
  return true;
}
