#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "splash/SplashEncoder.h"

// A splash script's text (a ".splash" file) made into the image the splash editor's encoder
// makes for the same list, with the editor's refusals: a mistake in the text, too deep a
// nesting, too long for the budget. Every refusal names the file, the line and the column.
class SplashCompiler {
 public:
  static constexpr const char* kExtension = ".splash";
  // Without a module to ask: the budget of 1024 bytes of splash memory (the virtual
  // module's) less the 64 a module keeps.
  static constexpr int32_t kDefaultBudget = 960;
  // Room for any image the header's content length can give: to check a script before
  // the module's budget is known.
  static constexpr int32_t kLargestBudget = 0x10000;

  struct Output {
    bool ok = false;
    // The whole image, header written: what "splash_write.hex" holds after an upload.
    std::vector<uint8_t> image;
    int32_t items = 0;
    // "boot.splash:7:12: contrast level 300 is outside 0–255"; empty when ok.
    std::string problem;
  };

  // Names ending in ".splash" (any case) are splash scripts; others are taken for images.
  static bool IsSource(const std::string& fileName);

  // `name` is the file's name in the messages.
  static Output Compile(std::string_view text, const std::string& name, int32_t budget,
                        SplashEncoder& encoder);
  static Output CompileFile(const std::string& fileName, int32_t budget, SplashEncoder& encoder);
  // The text of a script file; false with the reason ("cannot open a.splash: ...").
  static bool ReadSource(const std::string& fileName, std::string& text, std::string& problem);
};
