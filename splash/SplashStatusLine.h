#pragma once

#include <string>

// The splash editor's status line: the last result of a transfer.
class SplashStatusLine {
 public:
  virtual ~SplashStatusLine() = default;
  virtual void SetStatusText(const std::string& text) = 0;
};
