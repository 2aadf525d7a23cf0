#include "tests/common/TempDir.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

TempDir::TempDir() {
  // A name nobody has, made by the one call that fails when it exists.
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; path.empty(); ++attempt) {
    if (attempt == 100) throw std::runtime_error("cannot make a temporary folder");
    std::filesystem::path candidate =
        base / ("vorlix-test-" + std::to_string(random() % 1000000000));
    if (std::filesystem::create_directory(candidate)) path = candidate;
  }
  previous = std::filesystem::current_path();
  std::filesystem::current_path(path);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous, ignored);
  std::filesystem::remove_all(path, ignored);
}

void TempDir::Write(const std::string& name, const std::string& content) const {
  std::ofstream out(path / name, std::ios::binary);
  out << content;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path / name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}
