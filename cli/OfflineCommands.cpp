#include "cli/OfflineCommands.h"

#include <cstdio>

#include "cli/ExitCode.h"
#include "splash/SplashImageFile.h"
#include "emulator/ModuleEmulator.h"
#include "protocol/LcdCharset.h"
#include "protocol/HexCompare.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashItemVector.h"
#include "splash/SplashText.h"
#include "support/FileAccess.h"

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

// The notice for a file that is no splash image, with the system's reason when it cannot
// be read at all.

}  // namespace

int OfflineCommands::Run(const CliRequest& request) {
  switch (request.command->id) {
    case CommandId::Compare: return Compare(request);
    case CommandId::SplashShow: return SplashShow(request.texts[0]);
    case CommandId::SplashHeader: return SplashHeader(request.texts[0], request.output);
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
  for (const std::string& problem : result.dumpProblems) console.Err(problem);
  return result.text == kIdentical && result.dumpProblems.empty() ? kExitDone : kExitFailed;
}

int OfflineCommands::SplashShow(const std::string& fileName) {
  SplashImageFile image;
  SplashItemVector items;
  if (!image.Load(fileName)) {
    console.Err(std::string(kInvalidSplash) + "\n" + image.Problem());
    return kExitFailed;
  }
  const bool ok = image.Decode(items, kNoBudget);
  for (int i = 0; i < items.Count(); ++i) console.Out(LcdCharset::ToUtf8(DescribeItem(items.ItemAt(i))));
  if (!ok) {
    console.Err(kInvalidSplash);
    return kExitFailed;
  }
  return kExitDone;
}

int OfflineCommands::SplashHeader(const std::string& fileName, const std::string& output) {
  SplashImageFile image;
  SplashItemVector items;
  if (!image.Load(fileName)) {
    console.Err(std::string(kInvalidSplash) + "\n" + image.Problem());
    return kExitFailed;
  }
  if (!image.Decode(items, kNoBudget)) {
    console.Err(kInvalidSplash);
    return kExitFailed;
  }
  const std::string header = output.empty() ? SplashExport::kDefaultFileName : output;
  // The encoder leaves out an export it cannot create and says nothing; here the header is
  // the whole point, so find out first.
  if (std::string problem = FileAccess::WriteProblem(header); !problem.empty()) {
    console.Err(problem);
    return kExitFailed;
  }
  SplashEncoder encoder;
  encoder.SetFileNames(SplashEncoder::kInitFileName, header);
  SplashImage encoded = encoder.EncodeSplash(items, kLargestBudget, true);
  // A full disk shows only now; the header it left is the one there before.
  if (const std::string& problem = encoder.Export().Problem(); !problem.empty()) {
    console.Err(problem);
    return kExitFailed;
  }
  if (!encoded.fits) {
    console.Err("Splash data too long!");
    return kExitFailed;
  }
  const bool ownInit = FileAccess::ReadProblem(SplashEncoder::kInitFileName).empty();
  console.Out("Wrote " + header + Format(": SplashSize = %d", encoded.placed - 3) +
              Format(", %d items", items.Count()) + Format(", %d records", encoder.Export().RecordCounter()) +
              (ownInit ? ", initialisation from lcd.ini" : ", built-in initialisation"));
  return kExitDone;
}

std::string OfflineCommands::ShowRow(const std::string& row) {
  std::string codes = row;
  // Codes 8..15 draw the custom characters as 0..7 do.
  for (char& c : codes) {
    if (static_cast<uint8_t>(c) >= 8 && static_cast<uint8_t>(c) < 16) c = static_cast<char>(c - 8);
  }
  return LcdCharset::ToUtf8(EscapeText(reinterpret_cast<const uint8_t*>(codes.data()), codes.size()));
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
