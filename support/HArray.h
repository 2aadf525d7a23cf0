#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// An owned byte buffer: every report, reply and memory image travels in one.
class HArray {
 public:
  HArray() = default;
  explicit HArray(uint32_t n) : bytes(n, 0) {}
  HArray(std::initializer_list<uint8_t> init) : bytes(init) {}
  virtual ~HArray() = default;
  HArray(const HArray&) = default;
  HArray& operator=(const HArray&) = default;
  HArray(HArray&&) noexcept = default;
  HArray& operator=(HArray&&) noexcept = default;

  // Replaces the content with a copy of n bytes; n <= 0 leaves it empty.
  void Assign(const uint8_t* data, int64_t n);
  void CopyFrom(const HArray& other) { Assign(other.Data(), other.Size()); }

  // A report of total + 1 bytes: byte 0 is id, bytes 1..k the given values (low 8 bits
  // of each), the rest zero for the caller to fill.
  void Build(int id, uint32_t total, std::initializer_list<int> values);

  // The byte at pos, or 0xFF past the end.
  uint8_t ByteAt(uint32_t pos) const { return pos < bytes.size() ? bytes[pos] : 0xFF; }

  uint8_t* Data() { return bytes.empty() ? nullptr : bytes.data(); }
  const uint8_t* Data() const { return bytes.empty() ? nullptr : bytes.data(); }
  uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }

  // Both at least n bytes long and bytes 0..n-1 equal.
  bool EqualPrefix(const HArray& other, uint32_t n) const;
  // Both at least n bytes long and bytes 1..n-1 equal (the ids may differ).
  bool EqualPrefixAfterId(const HArray& other, uint32_t n) const;

  bool operator==(const HArray& other) const = default;

 private:
  std::vector<uint8_t> bytes;
};
