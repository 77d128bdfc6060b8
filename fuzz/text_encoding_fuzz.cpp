// The text conversions: every result fits its capacity, terminator included,
// is valid text of its kind, never ends inside a character and is the start
// of what a larger capacity gives.
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "support/text_encoding.h"

namespace {

// U+FFFD, the Unicode replacement character; a converter writes it where a character has no
// counterpart, so finding it shows a character that did not convert.
constexpr char16_t kReplacement = 0xFFFD;

// One input byte picks the capacity: 0xFF selects kConversionCapacity, anything else gives 0 to 39
// (byte 85 gives 5). Capacity 0 is included on purpose, to reach the empty-result case.
size_t CapacityFrom(fuzz::ByteReader& in) {
  const uint8_t choice = in.Byte();
  // Mostly small capacities, where cuts happen; sometimes the default.
  return choice == 0xFF ? kConversionCapacity : choice % 40;
}

// Pairs bytes little-endian into UTF-16 units and drops an odd last byte: 0x41 0x00 gives u'A',
// and 0x3D 0xD8 gives 0xD83D, a high surrogate. This lets lone and broken surrogates reach the
// converters.
std::u16string WideFrom(std::string_view bytes) {
  std::u16string wide;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return wide;
}

template <typename Char>
std::basic_string_view<Char> UpToNul(std::basic_string_view<Char> text) {
  return text.substr(0, text.find(Char{}));
}

template <typename Text>
bool StartsWith(const Text& whole, const Text& start) {
  // An empty start always passes, which matters when a capacity of 0 or 1 leaves an empty result.
  return whole.size() >= start.size() && whole.compare(0, start.size(), start) == 0;
}

void CheckWideToAnsi(std::u16string_view wide, size_t capacity) {
  const std::string narrow = WideToAnsi(wide, capacity);
  // The capacity counts the terminator. Capacity 5 allows at most 4 bytes, and capacity 0 leaves
  // no room at all, so the result must be empty.
  FUZZ_CHECK(capacity == 0 ? narrow.empty() : narrow.size() <= capacity - 1);
  fuzz::CopyIntoCapacity<char>(narrow, capacity);
  FUZZ_CHECK(fuzz::IsWellFormedGbk(narrow));
  // Every character written is one the code page has: it reads back without
  // a replacement.
  const std::u16string back = AnsiToWide(narrow, narrow.size() + 1);
  FUZZ_CHECK(back.find(kReplacement) == std::u16string::npos);
  // 65536 acts as the uncut result; a smaller capacity may only cut its end.
  FUZZ_CHECK(StartsWith(WideToAnsi(wide, 1 << 16), narrow));
}

void CheckAnsiToWide(std::string_view narrow, size_t capacity) {
  const std::u16string wide = AnsiToWide(narrow, capacity);
  FUZZ_CHECK(capacity == 0 ? wide.empty() : wide.size() <= capacity - 1);
  fuzz::CopyIntoCapacity<char16_t>(wide, capacity);
  FUZZ_CHECK(fuzz::IsValidUtf16(wide));
  FUZZ_CHECK(StartsWith(AnsiToWide(narrow, 1 << 16), wide));
  // Every byte of the text yields at most one unit: a text shorter than the
  // capacity is never cut.
  const std::string_view text = UpToNul(narrow);
  // Example: with capacity 10 and a text of 9 bytes, the whole text must have been converted.
  if (capacity > 0 && text.size() <= capacity - 1) {
    const std::string again = WideToAnsi(wide, 1 << 16);
    // The round trip is asserted only when nothing was malformed or replaced; otherwise the bytes
    // cannot come back unchanged.
    if (fuzz::IsWellFormedGbk(text) && wide.find(kReplacement) == std::u16string::npos)
      FUZZ_CHECK(again == text);
  }
}

void CheckWideToUtf8(std::u16string_view wide, size_t capacity) {
  const std::string utf8 = WideToUtf8(wide, capacity);
  FUZZ_CHECK(capacity == 0 ? utf8.empty() : utf8.size() <= capacity - 1);
  fuzz::CopyIntoCapacity<char>(utf8, capacity);
  FUZZ_CHECK(fuzz::IsValidUtf8(utf8));
  // 1 << 18 bytes is used as the uncut conversion; the cut one at capacity must be its prefix.
  const std::string whole = WideToUtf8(wide, 1 << 18);
  FUZZ_CHECK(StartsWith(whole, utf8));
  // Valid UTF-16 goes there and back unchanged.
  const std::u16string_view text = UpToNul(wide);
  if (fuzz::IsValidUtf16(text))
    FUZZ_CHECK(Utf8ToWide(whole) == text);
}

// This converter takes no capacity and reports malformed input by throwing std::runtime_error.
void CheckUtf8ToWide(std::string_view utf8) {
  std::u16string wide;
  try {
    wide = Utf8ToWide(utf8);
  } catch (const std::runtime_error&) {
    // Only malformed input may be refused.
    FUZZ_CHECK(!fuzz::IsValidUtf8(UpToNul(utf8)));
    return;
  }
  FUZZ_CHECK(fuzz::IsValidUtf16(wide));
  // The result holds only what came before the first NUL.
  FUZZ_CHECK(wide.find(u'\0') == std::u16string::npos);
  const std::string_view text = UpToNul(utf8);
  if (fuzz::IsValidUtf8(text))
    FUZZ_CHECK(WideToUtf8(wide, text.size() + 1) == text);
}

void CheckCuts(std::string_view narrow, std::u16string_view wide, size_t limit) {
  const std::u16string_view wideCut = CutWideText(wide, limit);
  FUZZ_CHECK(wideCut.size() <= limit && StartsWith(wide, wideCut));
  // A cut may be one short of the limit, but not more. With limit 5, a size of 4 passes, which
  // lets a character that straddles the limit stay whole.
  FUZZ_CHECK(wide.size() <= limit ? wideCut.size() == wide.size() : wideCut.size() + 1 >= limit);
  if (!wideCut.empty() && wideCut.size() < wide.size()) {
    // A high surrogate (D800–DBFF) may end the cut only when the next unit is not a low one
    // (DC00–DFFF). A surrogate pair is never split, but a lone high surrogate may be kept.
    const char16_t last = wideCut.back();
    FUZZ_CHECK(!(last >= 0xD800 && last <= 0xDBFF && wide[wideCut.size()] >= 0xDC00 &&
                 wide[wideCut.size()] <= 0xDFFF));
  }
  const std::string_view ansiCut = CutAnsiText(narrow, limit);
  FUZZ_CHECK(ansiCut.size() <= limit && StartsWith(narrow, ansiCut));
  // The narrow cut may drop one byte, so that a double-byte character's lead byte is not left
  // alone at the end.
  FUZZ_CHECK(narrow.size() <= limit ? ansiCut.size() == narrow.size()
                                    : ansiCut.size() + 1 >= limit);
  // A cut of well-formed text is well-formed.
  if (fuzz::IsWellFormedGbk(narrow))
    FUZZ_CHECK(fuzz::IsWellFormedGbk(ansiCut));
}

unsigned char Base64Value(char c) {
  // find returns nullptr for a character outside the 64-character alphabet, which fails the check.
  // For that reason '=' is tested before this is called.
  const char* at = std::char_traits<char>::find(kBase64Alphabet, 64, c);
  FUZZ_CHECK(at != nullptr);
  return static_cast<unsigned char>(at - kBase64Alphabet);
}

void CheckBase64(std::string_view bytes) {
  const std::string encoded = Base64Encode(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Four characters for every three bytes, rounded up: 5 bytes give (7 / 3) * 4 = 8 characters,
  // and 0 bytes give none.
  FUZZ_CHECK(encoded.size() == (bytes.size() + 2) / 3 * 4);
  std::string decoded;
  for (size_t i = 0; i < encoded.size(); i += 4) {
    const unsigned char a = Base64Value(encoded[i]);
    const unsigned char b = Base64Value(encoded[i + 1]);
    // Each group of four 6-bit values a, b, c, d rebuilds up to three bytes. The first byte is a's
    // six bits followed by b's top two.
    decoded.push_back(static_cast<char>((a << 2) | (b >> 4)));
    if (encoded[i + 2] != '=') {
      const unsigned char c = Base64Value(encoded[i + 2]);
      decoded.push_back(static_cast<char>(((b & 15) << 4) | (c >> 2)));
      if (encoded[i + 3] != '=')
        decoded.push_back(static_cast<char>(((c & 3) << 6) | Base64Value(encoded[i + 3])));
    } else {
      // A '=' in third place requires a '=' in fourth place, and padding may only appear in the
      // last group.
      FUZZ_CHECK(encoded[i + 3] == '=' && i + 4 == encoded.size());
    }
  }
  FUZZ_CHECK(decoded == bytes);
}

}  // namespace

// The first byte picks the check and the second picks the capacity. The rest serves as both the
// narrow text and, paired, the wide text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ByteReader in(data, size);
  const uint8_t which = in.Byte();
  const size_t capacity = CapacityFrom(in);
  const std::string_view rest = in.Rest();
  const std::u16string wide = WideFrom(rest);
  switch (which % 6) {
    case 0:
      CheckWideToAnsi(wide, capacity);
      break;
    case 1:
      CheckAnsiToWide(rest, capacity);
      break;
    case 2:
      CheckWideToUtf8(wide, capacity);
      break;
    case 3:
      CheckUtf8ToWide(rest);
      break;
    case 4:
      CheckCuts(rest, wide, capacity);
      break;
    // which % 6 == 5 lands here, so Base64 receives one sixth of the inputs.
    default:
      CheckBase64(rest);
      break;
  }
  return 0;
}
