#include "cli/OfflineCommands.h"

#include <cstdio>

#include "cli/ExitCode.h"
#include "splash/SplashImageFile.h"
#include "emulator/ModuleEmulator.h"
#include "protocol/HexCompare.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashItemVector.h"
#include "splash/SplashText.h"

namespace {

constexpr const char* kIdentical = "The two files are identical!";
constexpr const char* kInvalidSplash = "Hex file seems to be invalid!";
// Without a module there is no budget to keep to: decode everything the image holds.
constexpr int32_t kNoBudget = 0x7FFFFFFF;
// The largest content length the image header can carry, for an encode without a module.
constexpr int32_t kLargestBudget = 0x10000;

// The compare texts end lines with CR LF, as the GUI's result box wants; a terminal and a
// script want plain line ends.
std::string PlainLineEnds(const std::string& text) {
  std::string plain;
  for (char c : text) {
    if (c != '\r') plain += c;
  }
  return plain;
}

std::string Format(const char* format, int value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

int OfflineCommands::Run(const CliRequest& request) {
  switch (request.command->id) {
    case CommandId::Compare: return Compare(request);
    case CommandId::SplashShow: return SplashShow(request.texts[0]);
    case CommandId::SplashHeader: return SplashHeader(request.texts[0]);
    default: return kExitUsage;
  }
}

int OfflineCommands::Compare(const CliRequest& request) {
  HexCompareResult result = CompareHexFiles(request.texts[0], request.texts[1], request.compareEnd, request.dump);
  if (result.outcome != HexCompareResult::Compared) {
    console.Err(PlainLineEnds(result.text));
    return kExitFailed;
  }
  console.Out(PlainLineEnds(result.text));
  return result.text == kIdentical ? kExitDone : kExitFailed;
}

int OfflineCommands::SplashShow(const std::string& fileName) {
  SplashImageFile image;
  SplashItemVector items;
  if (!image.Load(fileName)) {
    console.Err(kInvalidSplash);
    return kExitFailed;
  }
  const bool ok = image.Decode(items, kNoBudget);
  for (int i = 0; i < items.Count(); ++i) console.Out(DescribeItem(items.ItemAt(i)));
  if (!ok) {
    console.Err(kInvalidSplash);
    return kExitFailed;
  }
  return kExitDone;
}

int OfflineCommands::SplashHeader(const std::string& fileName) {
  SplashImageFile image;
  SplashItemVector items;
  if (!image.Load(fileName) || !image.Decode(items, kNoBudget)) {
    console.Err(kInvalidSplash);
    return kExitFailed;
  }
  // The encoder leaves out an export it cannot create and says nothing; here the header is
  // the whole point, so find out first.
  if (FILE* probe = std::fopen(SplashExport::kDefaultFileName, "a")) {
    std::fclose(probe);
  } else {
    console.Err(std::string("Cannot write ") + SplashExport::kDefaultFileName);
    return kExitFailed;
  }
  SplashEncoder encoder;
  SplashImage encoded = encoder.EncodeSplash(items, kLargestBudget, true);
  if (!encoded.fits) {
    console.Err("Splash data too long!");
    return kExitFailed;
  }
  console.Out(std::string("Wrote ") + SplashExport::kDefaultFileName + Format(": SplashSize = %d", encoded.placed - 3) +
              Format(", %d items", items.Count()));
  return kExitDone;
}

std::string OfflineCommands::ShowRow(const std::string& row) {
  std::string shown;
  for (char c : row) {
    const uint8_t code = static_cast<uint8_t>(c);
    if (code < 8 || c == '\\') {
      shown += EscapeText(&code, 1);
    } else if (code >= 0x20 && code < 0x7F) {
      shown += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", code);
      shown += hex;
    }
  }
  return shown;
}

int OfflineCommands::SimShow(const ModuleEmulator& module) {
  const bool flasher = module.CurrentMode() == ModuleEmulator::Mode::Flasher;
  std::string text = std::string("mode: ") + (flasher ? "flasher" : "normal") + "\n";
  text += std::string("display: ") + (module.DisplayOn() ? "on" : "off") + "\n";
  const std::array<std::string, 4> rows = module.DisplayRows();
  for (size_t i = 0; i < rows.size(); ++i) text += "row " + std::to_string(i) + ": |" + ShowRow(rows[i]) + "|\n";
  char values[96];
  std::snprintf(values, sizeof values, "leds: 0x%02X\nbacklight: %d\ncontrast: %d", module.Leds(), module.Backlight(),
                module.Contrast());
  console.Out(text + values);
  return kExitDone;
}
