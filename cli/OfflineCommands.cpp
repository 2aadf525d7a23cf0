#include "cli/OfflineCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cli/ExitCode.h"
#include "emulator/ModuleEmulator.h"
#include "protocol/HexCompare.h"
#include "protocol/HexRecordWriter.h"
#include "protocol/LcdCharset.h"
#include "splash/SplashCompiler.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashFigures.h"
#include "splash/SplashImageFile.h"
#include "splash/SplashItemVector.h"
#include "splash/SplashSourceWriter.h"
#include "splash/SplashText.h"
#include "support/FileAccess.h"

namespace {

constexpr const char* kInvalidSplash = "Hex file seems to be invalid!";
// Without a module there is no budget to keep to: decode everything the image holds.
constexpr int32_t kNoBudget = 0x7FFFFFFF;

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
    case CommandId::SplashCompile:
      return SplashCompile(request);
    case CommandId::SplashDecompile:
      return SplashDecompile(request.texts[0], request.output);
    default: return kExitUsage;
  }
}

int OfflineCommands::Compare(const CliRequest& request) {
  const CompareRange range = request.compareEndGiven ? CompareRange::Of(0, request.compareEnd)
                                                     : CompareRange::Everything();
  HexCompareResult result =
      CompareHexFiles(request.texts[0], request.texts[1], range, request.dump);
  if (result.outcome != HexCompareResult::Compared) {
    console.Err(PlainLineEnds(result.text));
    return kExitFailed;
  }
  console.Out(PlainLineEnds(result.text));
  for (const std::string& problem : result.dumpProblems) console.Err(problem);
  return result.identical && result.dumpProblems.empty() ? kExitDone : kExitFailed;
}

OfflineCommands::Loaded OfflineCommands::LoadImageItems(const std::string& fileName,
                                                        SplashItemVector& items) {
  SplashImageFile image;
  if (!image.Load(fileName)) {
    console.Err(std::string(kInvalidSplash) + "\n" + image.Problem());
    return Loaded::kNoImage;
  }
  if (const std::string why = image.NotAnImage(fileName); !why.empty()) {
    console.Err(std::string(kInvalidSplash) + "\n" + why);
    return Loaded::kNoImage;
  }
  return image.Decode(items, kNoBudget) ? Loaded::kItems : Loaded::kUndecodable;
}

int OfflineCommands::SplashShow(const std::string& fileName) {
  SplashItemVector items;
  const Loaded loaded = LoadImageItems(fileName, items);
  for (int i = 0; i < items.Count(); ++i) console.Out(LcdCharset::ToUtf8(DescribeItem(items.ItemAt(i))));
  if (loaded == Loaded::kUndecodable) console.Err(kInvalidSplash);
  return loaded == Loaded::kItems ? kExitDone : kExitFailed;
}

int OfflineCommands::SplashHeader(const std::string& fileName, const std::string& output) {
  SplashItemVector items;
  if (const Loaded loaded = LoadImageItems(fileName, items); loaded != Loaded::kItems) {
    if (loaded == Loaded::kUndecodable) console.Err(kInvalidSplash);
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
  SplashImage encoded = encoder.EncodeSplash(items, SplashCompiler::kLargestBudget, true);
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
  const std::string summary =
      "Wrote " + FileAccess::Shown(header) + Format(": SplashSize = %d", encoded.placed - 3) +
      Format(", %d items", items.Count()) +
      Format(", %d records", encoder.Export().RecordCounter()) +
      (ownInit ? ", initialisation from lcd.ini" : ", built-in initialisation");
  Wrote(header, summary);
  return kExitDone;
}

void OfflineCommands::Wrote(const std::string& output, const std::string& summary) {
  // Data sent to standard output is kept clean of the words about it.
  if (FileAccess::SameAs(output, console.OutStream())) {
    console.Err(summary);
  } else {
    console.Out(summary);
  }
}

int OfflineCommands::SplashCompile(const CliRequest& request) {
  const std::string& source = request.texts[0];
  std::string output = request.output;
  if (output.empty()) {
    const bool named = SplashCompiler::IsSource(source);
    output = (named ? source.substr(0, source.size() - std::strlen(SplashCompiler::kExtension))
                    : source) +
             ".hex";
  }
  const int32_t budget = request.budget > 0 ? request.budget : SplashCompiler::kDefaultBudget;
  SplashEncoder encoder;
  const SplashCompiler::Output compiled = SplashCompiler::CompileFile(source, budget, encoder);
  if (!compiled.ok) {
    console.Err(compiled.problem);
    return kExitFailed;
  }
  HexRecordWriter writer;
  if (!writer.Create(output)) {
    console.Err(writer.Problem());
    return kExitFailed;
  }
  // In records of 32 bytes, as the splash editor writes its image.
  const uint32_t size = static_cast<uint32_t>(compiled.image.size());
  for (uint32_t at = 0; at < size; at += 32)
    writer.WriteData(at, compiled.image.data() + at, std::min(32u, size - at));
  if (!writer.Finish()) {
    console.Err(writer.Problem());
    return kExitFailed;
  }
  const bool ownInit = FileAccess::ReadProblem(SplashEncoder::kInitFileName).empty();
  Wrote(output, "Wrote " + FileAccess::Shown(output) + ": " + SplashFigures::Usage(size, budget) +
                    Format(", %d items", compiled.items) +
                    (ownInit ? ", initialisation from lcd.ini" : ", built-in initialisation"));
  return kExitDone;
}

int OfflineCommands::SplashDecompile(const std::string& fileName, const std::string& output) {
  SplashItemVector items;
  if (const Loaded loaded = LoadImageItems(fileName, items); loaded != Loaded::kItems) {
    if (loaded == Loaded::kUndecodable)
      console.Err(std::string(kInvalidSplash) + "\nNothing was written.");
    return kExitFailed;
  }
  const std::string target = output.empty() ? FileAccess::kStandardOutput : output;
  if (const std::string problem = SplashSourceWriter::Save(items, target); !problem.empty()) {
    console.Err(problem);
    return kExitFailed;
  }
  Wrote(target, "Wrote " + FileAccess::Shown(target) + Format(": %d items", items.Count()));
  return kExitDone;
}

std::string OfflineCommands::ShowRow(const std::string& row) {
  // One terminal column per display cell, so that the frame around the rows stays
  // aligned: the custom characters (codes 0..15, 8..15 repeating 0..7) as circled digits
  // ⓪..⑦, code 0x5C as the yen sign it draws, every other code as the character it draws.
  static const char* const kCustom[8] = {"\u24EA", "\u2460", "\u2461", "\u2462",
                                         "\u2463", "\u2464", "\u2465", "\u2466"};
  std::string shown;
  for (char c : row) {
    const uint8_t code = static_cast<uint8_t>(c);
    if (code < 16) {
      shown += kCustom[code & 7];
    } else if (code == 0x5C) {
      shown += "\u00A5";
    } else {
      shown += LcdCharset::ToUtf8(std::string_view(&c, 1));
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
