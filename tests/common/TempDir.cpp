/*
 * Gives a test a fresh folder under the system temp directory that is the working directory while
 * the object lives; the destructor returns to the previous working directory and deletes the
 * folder with its contents. Write and Read place names inside it through FileAccess::PathOf, in
 * binary mode.
 */
#include "tests/common/TempDir.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/FileAccess.h"

TempDir::TempDir() {
  // A name nobody has taken: create_directory says whether it made the folder itself.
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // At most 100 random names are tried, and the loop stops at the first one created.
  for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
    const std::filesystem::path candidate =
        base / ("vorlix-test-" + std::to_string(random() % 1000000000));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) path = candidate;
  }
  if (path.empty()) throw std::runtime_error("cannot make a temporary folder");
  previous = std::filesystem::current_path();
  std::filesystem::current_path(path);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous, ignored);
  std::filesystem::remove_all(path, ignored);
}

void TempDir::Write(const std::string& name, const std::string& content) const {
  std::ofstream out(path / FileAccess::PathOf(name), std::ios::binary);
  out << content;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path / FileAccess::PathOf(name), std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}
