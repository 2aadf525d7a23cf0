/*
 * Turns a splash script, given as text or as a file name, into the bytes of a splash image that
 * fits a byte budget, or into one message saying where and why it failed. The steps run in order:
 * reading the file, parsing it into items, then encoding them. The first failure ends the run with
 * ok false and no image.
 */
#include "splash/SplashCompiler.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

#include "splash/SplashItemVector.h"
#include "splash/SplashRecords.h"
#include "splash/SplashSourceReader.h"
#include "support/FileAccess.h"

namespace {

// Text files larger than this are no splash script (the largest takes a few kilobytes).
constexpr long kMaxSourceBytes = 16L << 20;

// Gives the "name:line:column: " prefix of a message, e.g. "a.txt:3:7: ".
std::string Place(const std::string& name, const SplashSourceReader::Result::Place& place) {
  return name + ":" + std::to_string(place.line) + ":" + std::to_string(place.column) + ": ";
}

}  // namespace

// Compares the end of the name with kExtension, ignoring letter case. Names shorter than the
// extension never match.
bool SplashCompiler::IsSource(const std::string& fileName) {
  const std::string extension = kExtension;
  if (fileName.size() < extension.size()) return false;
  return std::equal(extension.begin(), extension.end(),
                    fileName.end() - static_cast<long>(extension.size()), [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

SplashCompiler::Output SplashCompiler::Compile(std::string_view text, const std::string& name,
                                               int32_t budget, SplashEncoder& encoder) {
  Output output;
  const SplashSourceReader::Result read = SplashSourceReader::Read(text);
  if (!read.ok) {
    output.problem = read.Message(name);
    return output;
  }
  const SplashItemVector items(read.items);
  SplashImage image = encoder.EncodeSplash(items, budget, false);
  // An over-long init-file line is reported before any budget problem.
  if (image.longInitLine > 0) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "%s:%d: the line is too long: %d bytes, a splash record holds %zu",
                  SplashEncoder::kInitFileName, image.longInitLine, image.longInitBytes,
                  SplashRecords::kMaxLength);
    output.problem = line;
    return output;
  }
  if (!image.fits) {
    // The first item left out is where the text has to become shorter.
    const size_t first = static_cast<size_t>(image.placedItems);
    const std::string where = first < read.places.size() ? Place(name, read.places[first])
                              : read.places.empty()      ? name + ": "
                                                         : Place(name, read.places.back());
    output.problem = where + "Splash data too long! The image needs " +
                     std::to_string(image.needed) +
                     " bytes with this item and those after it; the budget of " +
                     std::to_string(budget) + " bytes takes images smaller than that";
    // When every item was placed, only the end marker was left out. This message replaces the one
    // above and points at the last item, or at the name alone when there are no items.
    if (first >= read.places.size()) {
      output.problem = where +
                       "Splash data too long! The end marker does not fit: the image needs " +
                       std::to_string(image.needed) + " bytes, the budget of " +
                       std::to_string(budget) + " bytes takes images smaller than that";
    }
    return output;
  }
  // The header is written into the buffer first, so the copied bytes begin with it.
  SplashEncoder::WriteHeader(image);
  output.image.assign(image.buffer.begin(), image.buffer.begin() + image.placed);
  output.items = items.Count();
  output.ok = true;
  return output;
}

SplashCompiler::Output SplashCompiler::CompileFile(const std::string& fileName, int32_t budget,
                                                   SplashEncoder& encoder) {
  Output output;
  std::string text;
  if (!ReadSource(fileName, text, output.problem)) return output;
  return Compile(text, fileName, budget, encoder);
}

// Returns true with the contents in text, or false with the reason in problem. The reason may be a
// problem found before opening, a failed open, a read error, or more than 16 << 20 = 16777216
// bytes.
bool SplashCompiler::ReadSource(const std::string& fileName, std::string& text,
                                std::string& problem) {
  text.clear();
  problem = FileAccess::ReadProblem(fileName);
  if (!problem.empty()) return false;
  FILE* file = FileAccess::Open(fileName, "rb");
  if (!file) {
    problem = FileAccess::ReadProblem(fileName);
    return false;
  }
  char chunk[4096];
  size_t got;
  bool tooLarge = false;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    text.append(chunk, got);
    // Reading stops at the first chunk that passes the limit.
    if (static_cast<long>(text.size()) > kMaxSourceBytes) {
      tooLarge = true;
      break;
    }
  }
  // errno is taken before fclose, which may change it.
  const int error = std::ferror(file) ? errno : 0;
  std::fclose(file);
  if (error != 0) {
    problem = FileAccess::Describe("read", fileName, error);
  } else if (tooLarge) {
    problem = fileName + ": larger than a splash script can be (16 MiB)";
  }
  return problem.empty();
}
