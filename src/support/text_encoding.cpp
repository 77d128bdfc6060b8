#include "support/text_encoding.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "support/error_text.h"
#include "support/ov_log.h"

namespace {

constexpr char16_t kReplacementCharacter = 0xFFFD;
// What the code page writes for a character it lacks.
constexpr char kAnsiDefaultCharacter = '?';

#ifndef _WIN32
// GBK (code page 936) stands for the system code page here; glibc's table maps
// 0x80 to the euro sign as Windows does.
constexpr const char* kSystemCodePage = "GBK";
constexpr const char* kNativeUtf16 =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
#endif

bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Units taken by the character at text[pos]: 2 for a surrogate pair, else 1.
size_t WideCharacterLength(std::u16string_view text, size_t pos) {
  if (IsHighSurrogate(text[pos]) && pos + 1 < text.size() && IsLowSurrogate(text[pos + 1]))
    return 2;
  return 1;
}

bool IsGbkLeadByte(unsigned char byte) {
#ifdef _WIN32
  // The ANSI code page's own lead bytes (0x81..0xFE under code page 936).
  return IsDBCSLeadByteEx(CP_ACP, byte) != 0;
#else
  return byte >= 0x81 && byte <= 0xFE;
#endif
}
bool IsGbkTrailByte(unsigned char byte) {
  return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// Bytes taken by the character at text[pos]: 2 for a lead byte with a trail
// byte after it, else 1. A lead byte without a trail stands alone, so the byte
// after it is read as a character of its own.
size_t AnsiCharacterLength(std::string_view text, size_t pos) {
  if (IsGbkLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() &&
      IsGbkTrailByte(static_cast<unsigned char>(text[pos + 1]))) {
    return 2;
  }
  return 1;
}

template <typename Char>
std::basic_string_view<Char> UpToFirstNul(std::basic_string_view<Char> text) {
  return text.substr(0, text.find(Char{}));
}

#ifdef _WIN32
// The ANSI code page through the system's own conversions. They keep no state,
// but convert one character at a time here, so that a character the code page
// lacks, or one that does not fit, stops the conversion in front of it as
// iconv does elsewhere.
class CodePageConverter {
 public:
  enum class Outcome { kDone, kOutputFull, kUnconvertible };

  explicit CodePageConverter(bool toAnsi) : to_ansi_(toAnsi) {}

  Outcome Convert(const char** input, size_t* input_left, char** output, size_t* output_left) {
    while (*input_left > 0) {
      char converted[8];
      size_t taken = 0;
      const int length = to_ansi_ ? OneToAnsi(*input, *input_left, converted, &taken)
                                  : OneToWide(*input, *input_left, converted, &taken);
      if (length <= 0)
        return Outcome::kUnconvertible;
      if (static_cast<size_t>(length) > *output_left)
        return Outcome::kOutputFull;
      memcpy(*output, converted, static_cast<size_t>(length));
      *output += length;
      *output_left -= static_cast<size_t>(length);
      *input += taken;
      *input_left -= taken;
    }
    return Outcome::kDone;
  }

 private:
  // The bytes of the next UTF-16 character in the code page; 0 when the code
  // page lacks it (the system would put its default character there).
  static int OneToAnsi(const char* input, size_t input_left, char (&out)[8], size_t* taken) {
    const std::u16string_view text(reinterpret_cast<const char16_t*>(input),
                                   input_left / sizeof(char16_t));
    const size_t units = WideCharacterLength(text, 0);
    *taken = units * sizeof(char16_t);
    BOOL usedDefault = FALSE;
    // UTF-8 as the ANSI code page takes neither flag nor default character.
    const bool utf8 = GetACP() == CP_UTF8;
    const int length =
        WideCharToMultiByte(CP_ACP, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS,
                            reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(units),
                            out, sizeof out, nullptr, utf8 ? nullptr : &usedDefault);
    if (usedDefault || length <= 0)
      return 0;
    // A character whose bytes read back as another one is lacking too: wine
    // writes U+F8F5 as 0xFF, yet reads 0xFF as no character at all.
    wchar_t back[4];
    const int units_back = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, out, length, back, 4);
    if (units_back != static_cast<int>(units) ||
        memcmp(back, text.data(), units * sizeof(char16_t)) != 0)
      return 0;
    return length;
  }

  // The UTF-16 bytes of the next character of the code page: the shortest run
  // of bytes the system takes as valid; 0 when none is.
  static int OneToWide(const char* input, size_t input_left, char (&out)[8], size_t* taken) {
    wchar_t wide[4];
    const size_t longest = std::min<size_t>(input_left, GetACP() == CP_UTF8 ? 4 : 2);
    for (size_t bytes = 1; bytes <= longest; ++bytes) {
      const int units = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, input,
                                            static_cast<int>(bytes), wide, 4);
      if (units > 0 && units <= 2) {
        *taken = bytes;
        memcpy(out, wide, static_cast<size_t>(units) * sizeof(wchar_t));
        return units * static_cast<int>(sizeof(wchar_t));
      }
      // A byte that is no lead byte is a character on its own or none at all.
      if (bytes == 1 && !IsGbkLeadByte(static_cast<unsigned char>(input[0])) && longest == 2)
        return 0;
    }
    return 0;
  }

  bool to_ansi_;
};

CodePageConverter& WideToAnsiConverter() {
  thread_local CodePageConverter converter(true);
  return converter;
}

CodePageConverter& AnsiToWideConverter() {
  thread_local CodePageConverter converter(false);
  return converter;
}
#else
// One iconv descriptor. A descriptor carries conversion state, so each thread
// keeps its own (see the thread_local holders below) and never shares it.
class CodePageConverter {
 public:
  enum class Outcome { kDone, kOutputFull, kUnconvertible };

  CodePageConverter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {
    if (NoDescriptor(descriptor_)) {
      const int error = errno;
      // Without the converter only ASCII gets through; everything else takes
      // the callers' usual replacement path.
      OV_LOG("OV_ERROR", "[text_encoding] iconv_open %s -> %s failed: %s", from, to,
             ErrorText(error).c_str());
    }
  }
  ~CodePageConverter() {
    if (!NoDescriptor(descriptor_))
      iconv_close(descriptor_);
  }
  CodePageConverter(const CodePageConverter&) = delete;
  CodePageConverter& operator=(const CodePageConverter&) = delete;

  // Converts as much of [*input, *input + *input_left) as fits into the output
  // and advances all four like iconv does. Stops in front of a character that
  // does not fit (iconv never writes part of one) or cannot be converted.
  Outcome Convert(const char** input, size_t* input_left, char** output, size_t* output_left) {
    if (NoDescriptor(descriptor_))
      return Outcome::kUnconvertible;
    // Back to the initial state, in case an earlier call stopped mid-way.
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    // glibc's iconv takes a non-const input pointer but never writes through it.
    char* in = const_cast<char*>(*input);
    const size_t result = iconv(descriptor_, &in, input_left, output, output_left);
    const int error = errno;
    *input = in;
    if (result != static_cast<size_t>(-1))
      return Outcome::kDone;
    if (error == E2BIG)
      return Outcome::kOutputFull;
    // EILSEQ: a character the target lacks or input that does not decode.
    // EINVAL: the input ends inside a character.
    return Outcome::kUnconvertible;
  }

 private:
  // iconv_open's failure value is (iconv_t)-1.
  static bool NoDescriptor(iconv_t descriptor) {
    return reinterpret_cast<std::intptr_t>(descriptor) == -1;
  }
  iconv_t descriptor_;
};

CodePageConverter& WideToAnsiConverter() {
  thread_local CodePageConverter converter(kSystemCodePage, kNativeUtf16);
  return converter;
}

CodePageConverter& AnsiToWideConverter() {
  thread_local CodePageConverter converter(kNativeUtf16, kSystemCodePage);
  return converter;
}

#endif

// UTF-8 encoding of one code point into out; returns the byte count.
size_t EncodeUtf8(char32_t code_point, char (&out)[4]) {
  if (code_point < 0x80) {
    out[0] = static_cast<char>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code_point >> 6));
    out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 2;
  }
  if (code_point < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code_point >> 12));
    out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code_point >> 18));
  out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
  return 4;
}

struct Utf8Character {
  char32_t code_point;  // U+FFFD for a malformed sequence
  size_t length;        // bytes consumed
};

// Decodes the sequence at text[pos]. A malformed sequence yields one U+FFFD
// for its maximal subpart, the longest start that could still have become a
// well-formed sequence (Unicode, chapter 3, "U+FFFD substitution of maximal
// subparts"); the byte that broke it is read again as the next sequence.
// Overlong forms, encoded surrogates and code points above U+10FFFF are ruled
// out by the narrowed range of the second byte.
Utf8Character DecodeUtf8Character(std::string_view text, size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80)
    return {lead, 1};

  size_t continuation_bytes;
  char32_t code_point;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation_bytes = 1;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation_bytes = 2;
    code_point = lead & 0x0F;
    if (lead == 0xE0)
      second_low = 0xA0;  // below: overlong
    else if (lead == 0xED)
      second_high = 0x9F;  // above: a surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuation_bytes = 3;
    code_point = lead & 0x07;
    if (lead == 0xF0)
      second_low = 0x90;  // below: overlong
    else if (lead == 0xF4)
      second_high = 0x8F;  // above: beyond U+10FFFF
  } else {
    // A continuation byte without a lead, C0/C1 (always overlong) or F5..FF.
    return {kReplacementCharacter, 1};
  }

  unsigned char low = second_low;
  unsigned char high = second_high;
  size_t length = 1;
  for (; length <= continuation_bytes; ++length) {
    if (pos + length >= text.size())
      return {kReplacementCharacter, length};  // cut off by the end of the text
    const auto byte = static_cast<unsigned char>(text[pos + length]);
    if (byte < low || byte > high)
      return {kReplacementCharacter, length};
    code_point = (code_point << 6) | (byte & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {code_point, length};
}

enum class Utf8DecodeStatus { kOk, kMalformed, kFailed };

struct Utf8DecodeResult {
  Utf8DecodeStatus status;
  size_t units;  // UTF-16 units produced, terminator not counted
};

// Decodes all of text into out, or only counts the units when out is null.
// Malformed sequences are replaced rather than refused, so this decoder always
// reports kOk; Utf8ToWide still checks the status as its contract says.
Utf8DecodeResult DecodeUtf8(std::string_view text, char16_t* out) {
  size_t units = 0;
  for (size_t pos = 0; pos < text.size();) {
    const Utf8Character character = DecodeUtf8Character(text, pos);
    pos += character.length;
    if (character.code_point < 0x10000) {
      if (out != nullptr)
        out[units] = static_cast<char16_t>(character.code_point);
      units += 1;
    } else {
      if (out != nullptr) {
        const char32_t offset = character.code_point - 0x10000;
        out[units] = static_cast<char16_t>(0xD800 + (offset >> 10));
        out[units + 1] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
      }
      units += 2;
    }
  }
  return {Utf8DecodeStatus::kOk, units};
}

}  // namespace

std::string WideToAnsi(std::u16string_view text, size_t capacity) {
  text = UpToFirstNul(text);
  if (capacity == 0)
    return {};
  // A UTF-16 unit never becomes more than two bytes of the code page.
  std::string result(std::min(capacity - 1, text.size() * 2), '\0');
  size_t in = 0;
  size_t out = 0;
  while (in < text.size() && out < result.size()) {
    // ASCII is the same in the code page; most texts never reach iconv.
    while (in < text.size() && out < result.size() && text[in] < 0x80)
      result[out++] = static_cast<char>(text[in++]);
    if (in == text.size() || out == result.size())
      break;

    const char* input = reinterpret_cast<const char*>(text.data() + in);
    size_t input_left = (text.size() - in) * sizeof(char16_t);
    char* output = result.data() + out;
    size_t output_left = result.size() - out;
    const auto outcome = WideToAnsiConverter().Convert(&input, &input_left, &output, &output_left);
    in = text.size() - input_left / sizeof(char16_t);
    out = result.size() - output_left;
    if (outcome != CodePageConverter::Outcome::kUnconvertible)
      break;  // all done, or the next character does not fit
    if (out == result.size())
      break;
    // A character the code page lacks, or a lone surrogate.
    result[out++] = kAnsiDefaultCharacter;
    in += WideCharacterLength(text, in);
  }
  result.resize(out);
  return result;
}

std::u16string AnsiToWide(std::string_view text, size_t capacity) {
  text = UpToFirstNul(text);
  if (capacity == 0)
    return {};
  // Every character of the code page is one UTF-16 unit, and at least one byte.
  std::u16string result(std::min(capacity - 1, text.size()), u'\0');
  size_t in = 0;
  size_t out = 0;
  while (in < text.size() && out < result.size()) {
    while (in < text.size() && out < result.size() && static_cast<unsigned char>(text[in]) < 0x80)
      result[out++] = static_cast<unsigned char>(text[in++]);
    if (in == text.size() || out == result.size())
      break;

    const char* input = text.data() + in;
    size_t input_left = text.size() - in;
    char* output = reinterpret_cast<char*>(result.data() + out);
    size_t output_left = (result.size() - out) * sizeof(char16_t);
    const auto outcome = AnsiToWideConverter().Convert(&input, &input_left, &output, &output_left);
    in = text.size() - input_left;
    out = result.size() - output_left / sizeof(char16_t);
    if (outcome != CodePageConverter::Outcome::kUnconvertible)
      break;
    if (out == result.size())
      break;
    // Bytes that are no character of the code page: a lone or unassigned
    // double-byte character, 0xFF, or a lead byte at the very end.
    result[out++] = kReplacementCharacter;
    in += AnsiCharacterLength(text, in);
  }
  result.resize(out);
  return result;
}

std::string WideToUtf8(std::u16string_view text, size_t capacity) {
  text = UpToFirstNul(text);
  if (capacity == 0)
    return {};
  const size_t limit = capacity - 1;
  std::string result;
  result.reserve(std::min(limit, text.size() * 3));
  for (size_t pos = 0; pos < text.size();) {
    const size_t units = WideCharacterLength(text, pos);
    char32_t code_point = text[pos];
    if (units == 2)
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (text[pos + 1] - 0xDC00);
    else if (IsHighSurrogate(code_point) || IsLowSurrogate(code_point))
      code_point = kReplacementCharacter;

    char bytes[4];
    const size_t length = EncodeUtf8(code_point, bytes);
    if (result.size() + length > limit)
      break;
    result.append(bytes, length);
    pos += units;
  }
  return result;
}

std::optional<std::u16string> TryUtf8ToWide(std::string_view text, const char** error) {
  text = UpToFirstNul(text);
  const auto fail = [error](const char* reason) {
    if (error != nullptr)
      *error = reason;
    return std::nullopt;
  };

  const Utf8DecodeResult measured = DecodeUtf8(text, nullptr);
  if (measured.status == Utf8DecodeStatus::kMalformed)
    return fail(kUtf8InvalidSequence);
  if (measured.status != Utf8DecodeStatus::kOk)
    return fail(kUtf8ConversionError);

  // Terminator included and zero-filled, as the C buffer would be.
  std::u16string buffer(measured.units + 1, u'\0');
  const Utf8DecodeResult written = DecodeUtf8(text, buffer.data());
  if (written.status != Utf8DecodeStatus::kOk || written.units != measured.units)
    return fail(kUtf8LengthMismatch);

  buffer.resize(written.units);
  return buffer;
}

std::u16string Utf8ToWide(std::string_view text) {
  const char* error = nullptr;
  std::optional<std::u16string> wide = TryUtf8ToWide(text, &error);
  if (!wide)
    throw std::runtime_error(error);
  return std::move(*wide);
}

std::string Base64Encode(const void* bytes, int32_t count) {
  std::string result;
  Base64EncodeAppend(bytes, count, result);
  return result;
}

void Base64EncodeAppend(const void* bytes, int32_t count, std::string& appendTo) {
  if (count <= 0 || bytes == nullptr)
    return;
  const size_t start = appendTo.size();
  appendTo.resize(start + Base64EncodedSize(static_cast<size_t>(count)));
  Base64EncodeTo(bytes, static_cast<size_t>(count), appendTo.data() + start);
}

size_t Base64EncodeTo(const void* bytes, size_t size, char* out) {
  if (size == 0 || bytes == nullptr)
    return 0;
  const auto* in = static_cast<const unsigned char*>(bytes);

  size_t pos = 0;
  for (; pos + 3 <= size; pos += 3) {
    const uint32_t group = (uint32_t{in[pos]} << 16) | (uint32_t{in[pos + 1]} << 8) | in[pos + 2];
    out[0] = kBase64Alphabet[group >> 18];
    out[1] = kBase64Alphabet[(group >> 12) & 63];
    out[2] = kBase64Alphabet[(group >> 6) & 63];
    out[3] = kBase64Alphabet[group & 63];
    out += 4;
  }

  const size_t remaining = size - pos;
  if (remaining == 1) {
    const unsigned char b0 = in[pos];
    out[0] = kBase64Alphabet[b0 >> 2];
    out[1] = kBase64Alphabet[(b0 & 3) << 4];
    out[2] = '=';
    out[3] = '=';
  } else if (remaining == 2) {
    const unsigned char b0 = in[pos];
    const unsigned char b1 = in[pos + 1];
    out[0] = kBase64Alphabet[b0 >> 2];
    out[1] = kBase64Alphabet[((b0 & 3) << 4) | (b1 >> 4)];
    out[2] = kBase64Alphabet[(b1 & 15) << 2];
    out[3] = '=';
  }
  return Base64EncodedSize(size);
}

std::string WideToFileName(std::u16string_view text) {
#ifdef _WIN32
  return WideToAnsi(text, text.size() * 2 + 1);
#else
  return WideToUtf8(text, text.size() * 3 + 1);
#endif
}

std::u16string_view CutWideText(std::u16string_view text, size_t max_units) {
  if (text.size() <= max_units)
    return text;
  size_t end = max_units;
  if (end > 0 && IsHighSurrogate(text[end - 1]) && IsLowSurrogate(text[end]))
    --end;
  return text.substr(0, end);
}

std::string_view CutAnsiText(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes)
    return text;
  // Trail bytes overlap ASCII, so boundaries are only known reading forwards.
  size_t end = 0;
  for (;;) {
    const size_t length = AnsiCharacterLength(text, end);
    if (end + length > max_bytes)
      break;
    end += length;
  }
  return text.substr(0, end);
}

std::optional<UnwritableCharacter> FirstUnwritableCharacter(std::u16string_view text,
                                                            TextDestination destination) {
  text = UpToFirstNul(text);
  for (size_t pos = 0; pos < text.size();) {
    const size_t units = WideCharacterLength(text, pos);
    const char32_t unit = text[pos];
    const char32_t codePoint =
        units == 2 ? 0x10000 + ((unit - 0xD800) << 10) + (text[pos + 1] - 0xDC00) : unit;
    const bool loneSurrogate = units == 1 && (IsHighSurrogate(unit) || IsLowSurrogate(unit));
    if (destination == TextDestination::Utf8) {
      if (loneSurrogate || codePoint == kReplacementCharacter)
        return UnwritableCharacter{TextProblem::NotFaithfulUtf8, pos, codePoint, {}};
    } else if (codePoint >= 0x80) {
      // One character at a time: '?' is only ever the code page's stand-in
      // here, since '?' itself is ASCII.
      std::string written = loneSurrogate ? std::string(1, kAnsiDefaultCharacter)
                                          : WideToAnsi(text.substr(pos, units), 8);
      if (written.size() == 1 && written[0] == kAnsiDefaultCharacter)
        return UnwritableCharacter{TextProblem::NoCodePageForm, pos, codePoint, {}};
      if (destination == TextDestination::ShellLine && written.size() == 2 &&
          kShellSyntaxTrailBytes.find(written[1]) != std::string_view::npos) {
        return UnwritableCharacter{TextProblem::ShellSyntaxTrailByte, pos, codePoint,
                                   std::move(written)};
      }
    }
    pos += units;
  }
  return std::nullopt;
}

std::optional<size_t> FirstInvalidUtf8Byte(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    const Utf8Character character = DecodeUtf8Character(text, pos);
    if (character.code_point == kReplacementCharacter) {
      // A well-formed U+FFFD (EF BF BD) is text like any other.
      if (text.substr(pos, 3) != "\xEF\xBF\xBD")
        return pos;
    }
    pos += character.length;
  }
  return std::nullopt;
}

std::string CharacterName(char32_t codePoint) {
  char number[16];
  (void)snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(codePoint));
  const bool showable = codePoint >= 0x20 && codePoint != 0x7F &&
                        !(codePoint >= 0x80 && codePoint < 0xA0) &&
                        !(codePoint >= 0xD800 && codePoint <= 0xDFFF) && codePoint <= 0x10FFFF;
  if (!showable)
    return number;
  char bytes[4];
  const size_t length = EncodeUtf8(codePoint, bytes);
  return "\"" + std::string(bytes, length) + "\" (" + number + ")";
}
