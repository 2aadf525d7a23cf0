// Writes the manual pages and the bash completion into a folder; the build runs it, so
// that they are made from the same tables as the programs' help.
#include <cstdio>
#include <fstream>
#include <string>

#include "manual/BashCompletion.h"
#include "manual/ManualPages.h"

namespace {

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) std::fprintf(stderr, "vorlix4x20-manual: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vorlix4x20-manual FOLDER VERSION\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string version = argv[2];
  const bool written = Write(folder + "/vorlix4x20.1", ManualPages::Gui(version)) &&
                       Write(folder + "/vorlix4x20-cli.1", ManualPages::Cli(version)) &&
                       Write(folder + "/vorlix4x20-cli", BashCompletion::Cli());
  return written ? 0 : 1;
}
