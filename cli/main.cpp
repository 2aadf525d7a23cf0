#include <cstdio>

int main() {
  std::printf("vorlix4x20-cli 1.0\n");
  return 0;
}
