// Conversions between the three text worlds of the tool:
//   wide text (UTF-16) as the controls hold it,
//   narrow text in the system code page (GBK, code page 936, on Linux) for
//   requests, received texts, log texts and the defaults file,
//   UTF-8 for the terminal's device name.
// Every result stops at its capacity (terminator included, as the C buffers of
// the terminal world count it) and a cut never splits a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr size_t kConversionCapacity = 4096;

// The standard base64 alphabet (RFC 4648, section 4).
inline constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Error texts of Utf8ToWide, raised as std::runtime_error.
inline constexpr const char* kUtf8InvalidSequence = "Invalid UTF-8 sequence.";
inline constexpr const char* kUtf8ConversionError = "Error in conversion.";
inline constexpr const char* kUtf8LengthMismatch = "La falla!";

// UTF-16 up to its first NUL -> system code page. Characters the code page
// lacks become its default character '?'. At most capacity - 1 bytes.
std::string WideToAnsi(std::u16string_view text, size_t capacity = kConversionCapacity);

// System code page up to its first NUL -> UTF-16. Bytes that do not form a
// character of the code page become U+FFFD. At most capacity - 1 units.
std::u16string AnsiToWide(std::string_view text, size_t capacity = kConversionCapacity);

// UTF-16 up to its first NUL -> UTF-8. An unpaired surrogate becomes U+FFFD.
// At most capacity - 1 bytes.
std::string WideToUtf8(std::u16string_view text, size_t capacity = kConversionCapacity);

// UTF-8 up to its first NUL -> UTF-16, without a length limit. Malformed
// sequences become U+FFFD. Throws std::runtime_error with one of the three
// texts above when the conversion itself fails.
std::u16string Utf8ToWide(std::string_view text);
// The same for callers with a fallback of their own: nullopt where Utf8ToWide
// would throw, with the reason in *error when error is given.
std::optional<std::u16string> TryUtf8ToWide(std::string_view text, const char** error = nullptr);

// A file name as the platform's file functions take it: in the system code page
// on Windows, in UTF-8 (what Linux file systems hold) elsewhere. Never cut.
std::string WideToFileName(std::u16string_view text);

// Base64 of the first count bytes, with padding and no line breaks; empty for
// a count of 0 or less.
std::string Base64Encode(const void* bytes, int32_t count);
// The same appended to out, for callers that build a larger text around it
// without copying the Base64 once more.
void Base64EncodeAppend(const void* bytes, int32_t count, std::string& out);
// The same written to out, which holds Base64EncodedSize(count) characters;
// for buffers the caller reuses. Returns the characters written.
size_t Base64EncodeTo(const void* bytes, size_t count, char* out);
constexpr size_t Base64EncodedSize(size_t count) {
  return (count + 2) / 3 * 4;
}

// The longest start of text with at most max_units UTF-16 units that does not
// end between the two halves of a surrogate pair. For cutting control texts to
// a field's length before they are converted.
std::u16string_view CutWideText(std::u16string_view text, size_t max_units);

// The longest start of system-code-page text with at most max_bytes bytes that
// does not end inside a double-byte character. A lead byte followed by a valid
// trail byte counts as one character even when the code page leaves the pair
// unassigned, the way AnsiToWide reads it.
std::string_view CutAnsiText(std::string_view text, size_t max_bytes);

// Where a text is going, for FirstUnwritableCharacter.
enum class TextDestination {
  CodePage,   // converted with WideToAnsi into a request
  ShellLine,  // the same, then read by the terminal's byte-oriented shell
  Utf8,       // converted with WideToUtf8 (the device name)
};

// Why a character cannot go where it is going as typed.
enum class TextProblem {
  NoCodePageForm,        // WideToAnsi would write '?' in its place
  ShellSyntaxTrailByte,  // its double-byte form ends in a byte a shell reads as syntax
  NotFaithfulUtf8,       // an unpaired surrogate, or U+FFFD standing for unreadable input
};

struct UnwritableCharacter {
  TextProblem problem;
  size_t offset;        // UTF-16 units in front of it
  char32_t codePoint;   // the character, or the surrogate unit on its own
  std::string written;  // for ShellSyntaxTrailByte: its bytes in the code page
};

// The bytes a shell reads as its own syntax that are also trail bytes of
// double-byte characters: inside a line such a character would run, pipe or
// escape something other than what was typed.
inline constexpr std::string_view kShellSyntaxTrailBytes = "\\`|{}[]~^";

// The first character of text (up to its first NUL) that cannot be written
// for the destination, or nullopt when every character can. For the code page,
// a character it lacks and a lone surrogate count; for a shell line, also a
// double-byte character whose second byte is in kShellSyntaxTrailBytes; for
// UTF-8, a lone surrogate and U+FFFD (what a reading that failed leaves).
std::optional<UnwritableCharacter> FirstUnwritableCharacter(std::u16string_view text,
                                                            TextDestination destination);

// The first byte of text that is not part of well-formed UTF-8, or nullopt.
std::optional<size_t> FirstInvalidUtf8Byte(std::string_view text);

// A character named for a message, in UTF-8: the character in double quotes
// and its number, "😀" (U+1F600); a lone
// surrogate or a control character only by its number ("U+D800").
std::string CharacterName(char32_t codePoint);
