// What a simulated terminal does with an uploaded package: decode its Base64
// and sum its bytes, so a test can compare size and checksum with the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ovsim {

// Strict standard Base64 (RFC 4648, section 4): the standard alphabet, a
// length that is a multiple of 4, "=" only as one or two final padding
// characters, and zero bits where padding leaves some over. nullopt for
// anything else, line breaks and blanks included. "" decodes to no bytes.
std::optional<std::string> DecodeBase64(std::string_view text);

// CRC-32 as zlib, PNG and `gzip -l` compute it (reflected polynomial
// 0xEDB88320, initial value and final XOR 0xFFFFFFFF): "123456789" gives cbf43926.
uint32_t Crc32(std::string_view bytes);

// The checksum as the answers carry it: eight lower-case hex digits.
std::string Crc32Hex(std::string_view bytes);

}  // namespace ovsim
