// Helpers the fuzz targets share: a property check that stops the run, and
// independent validity checks for the tool's three text worlds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// A violated property is a finding like a crash: libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                              \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      fprintf(stderr, "property violated at %s:%d: %s\n", __FILE__, __LINE__, #condition); \
      abort();                                                                             \
    }                                                                                      \
  } while (0)

namespace fuzz {

// The input cut into pieces: each call takes a length from the front (a byte
// or two), then that many bytes (fewer at the end).
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  std::string_view Bytes(size_t count) {
    count = count < size_ - pos_ ? count : size_ - pos_;
    std::string_view taken(reinterpret_cast<const char*>(data_) + pos_, count);
    pos_ += count;
    return taken;
  }
  std::string_view Rest() { return Bytes(size_ - pos_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Well-formed UTF-8 (no overlong form, no surrogate, at most U+10FFFF).
inline bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    char32_t value = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
      value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      value = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      value = b & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size())
      return false;
    for (size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80)
        return false;
      value = (value << 6) | (c & 0x3F);
    }
    if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF ||
        (value >= 0xD800 && value <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

// UTF-16 whose surrogates all come in pairs.
inline bool IsValidUtf16(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
        return false;
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// The code page's byte structure: a lead byte 0x81-0xFE always takes a trail
// byte 0x40-0xFE other than 0x7F; 0x80 (the euro sign) stands alone, 0xFF is
// no character.
inline bool IsWellFormedGbk(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b <= 0x80)
      continue;
    if (b == 0xFF || i + 1 >= text.size())
      return false;
    const auto t = static_cast<unsigned char>(text[++i]);
    if (t < 0x40 || t == 0x7F || t == 0xFF)
      return false;
  }
  return true;
}

// Copies text into a heap block of exactly capacity units with its NUL, the
// way a C caller's fixed buffer holds it, so a result one unit too long is an
// overflow AddressSanitizer reports.
template <typename Char>
void CopyIntoCapacity(std::basic_string_view<Char> text, size_t capacity) {
  if (capacity == 0) {
    FUZZ_CHECK(text.empty());
    return;
  }
  Char* block = new Char[capacity];
  for (size_t i = 0; i < text.size(); ++i)
    block[i] = text[i];
  block[text.size()] = Char{};
  // The terminator is the first NUL: the text itself holds none.
  for (size_t i = 0; i < text.size(); ++i)
    FUZZ_CHECK(block[i] != Char{});
  delete[] block;
}

}  // namespace fuzz
