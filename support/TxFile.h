#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "support/HArray.h"

// Reads a text file of hexadecimal data lines, comments ("#") and directives ("$"),
// such as "lcd.ini".
class TxFile {
 public:
  enum LineKind { kEnd = -1, kData = 1, kEmpty = 2, kComment = 3, kDirective = 4 };
  static constexpr int kMaxLine = 766;

  explicit TxFile(std::string name);
  virtual ~TxFile();
  TxFile(const TxFile&) = delete;
  TxFile& operator=(const TxFile&) = delete;

  // 0 when the file is open, another value when it is not.
  int Open();
  // One line: kData (bytes in array), kEmpty, kComment, kDirective, or kEnd.
  // A line longer than kMaxLine characters arrives in pieces.
  int ReadLine(HArray& array);

  char DirectiveLetter() const { return directiveLetter; }
  int32_t DirectiveValue() const { return directiveValue; }

 private:
  void Close();
  std::string name;
  FILE* file = nullptr;
  char directiveLetter = 0;
  int32_t directiveValue = 0;
};
