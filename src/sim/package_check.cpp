/*
 * Decodes strict Base64 and computes a table-driven CRC-32. Both lookup tables are built at
 * compile time by constexpr functions. One maps each byte to its six-bit value in the alphabet, or
 * -1. The other holds the CRC remainder of every byte value. DecodeBase64 drops one or two final
 * "=" characters, shifts six bits per character into an accumulator and emits a byte whenever
 * eight or more are held.
 */
#include "sim/package_check.h"

#include <array>
#include <cstdio>

namespace ovsim {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each byte in the alphabet, -1 for bytes outside it.
constexpr std::array<int8_t, 256> MakeValues() {
  std::array<int8_t, 256> values{};
  values.fill(-1);
  for (size_t i = 0; i < kAlphabet.size(); ++i)
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return values;
}
constexpr std::array<int8_t, 256> kValues = MakeValues();

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0)
    return std::nullopt;
  size_t padding = 0;
  // Only the last two characters can count as padding; an "=" anywhere else maps to -1 and is
  // refused in the loop, so "a===" fails.
  if (!text.empty() && text.back() == '=')
    padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  const size_t dataChars = text.size() - padding;

  std::string bytes;
  // An upper bound: padding only makes the result shorter.
  bytes.reserve(text.size() / 4 * 3);
  uint32_t bits = 0;
  int bitCount = 0;
  for (size_t i = 0; i < dataChars; ++i) {
    const int8_t value = kValues[static_cast<unsigned char>(text[i])];
    if (value < 0)
      return std::nullopt;  // outside the alphabet, or "=" before the end
    // bits keeps shifting left and loses its high bits, which does no harm: only its lowest
    // bitCount bits, fewer than 14 after this step, are ever read.
    bits = (bits << 6) | static_cast<uint32_t>(value);
    bitCount += 6;
    // Example: "TWE=" has three data characters, or 18 bits, which yield two bytes and leave 2
    // bits that the check below requires to be zero.
    if (bitCount >= 8) {
      bitCount -= 8;
      bytes.push_back(static_cast<char>((bits >> bitCount) & 0xFF));
    }
  }
  // What padding leaves over must be zero bits, so every byte string has one form.
  if (bitCount > 0 && (bits & ((1u << bitCount) - 1)) != 0)
    return std::nullopt;
  return bytes;
}

uint32_t Crc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char byte : bytes)
    crc = kCrcTable[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::string Crc32Hex(std::string_view bytes) {
  // Eight digits and the terminating NUL.
  char hex[9];
  (void)snprintf(hex, sizeof hex, "%08x", Crc32(bytes));
  return hex;
}

}  // namespace ovsim
