#include "support/text_encoding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace std::string_view_literals;

namespace {

#ifdef _WIN32
// The system code page is the ANSI code page there, and the expectations below
// are those of GBK: the tests run under code page 936 (wine takes it from
// LC_ALL=zh_CN.GBK; the Unix locale need not be installed).
TEST(SystemCodePageTest, IsCodePage936) {
  EXPECT_EQ(GetACP(), 936u) << "run the tests under a Chinese (PRC) system locale";
}
#endif

// GBK bytes of the calibration-success text the terminal sends, 校准成功.
constexpr std::string_view kCalibrationSuccessGbk = "\xD0\xA3\xD7\xBC\xB3\xC9\xB9\xA6";

// ---------------------------------------------------------------- Base64Encode

struct Base64Case {
  std::string_view bytes;
  std::string_view expected;
};

std::string EncodeAll(std::string_view bytes) {
  return Base64Encode(bytes.data(), static_cast<int32_t>(bytes.size()));
}

TEST(Base64EncodeTest, EncodesStandardVectorsWithPadding) {
  const Base64Case cases[] = {
      // RFC 4648, section 10.
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      // One group, one and two padding characters.
      {"abc", "YWJj"},
      {"ab", "YWI="},
      {"a", "YQ=="},
      // Bytes of 128 and above are plain unsigned values.
      {"\xFF\xFE\xFD", "//79"},
      {"\x80", "gA=="},
      {"\xFA\xFB\xFC\xFD\xFE\xFF", "+vv8/f7/"},
      {"\x00"sv, "AA=="},
      {"\x00\x00\x00"sv, "AAAA"},
      // Every index of the alphabet once, in order.
      {"\x00\x10\x83\x10\x51\x87\x20\x92\x8B\x30\xD3\x8F\x41\x14\x93\x51\x55\x97\x61\x96\x9B\x71"
       "\xD7\x9F\x82\x18\xA3\x92\x59\xA7\xA2\x9A\xAB\xB2\xDB\xAF\xC3\x1C\xB3\xD3\x5D\xB7\xE3\x9E"
       "\xBB\xF3\xDF\xBF"sv,
       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"},
  };
  for (const Base64Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "input of " << c.bytes.size() << " bytes");
    EXPECT_EQ(EncodeAll(c.bytes), c.expected);
  }
}

TEST(Base64EncodeTest, EncodesOnlyTheFirstCountBytes) {
  const char bytes[] = "foobar";
  EXPECT_EQ(Base64Encode(bytes, 4), "Zm9vYg==");
  EXPECT_EQ(Base64Encode(bytes, 1), "Zg==");
}

TEST(Base64EncodeTest, ZeroOrNegativeCountGivesEmptyText) {
  const char bytes[] = "foobar";
  for (int32_t count : {0, -1, -3, INT32_MIN}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(Base64Encode(bytes, count), "");
  }
}

TEST(Base64EncodeTest, LargestUploadSizeIsOneLineOfExactLength) {
  // 1 MiB of 0xFF: 349525 full groups, each "////", and one byte left over.
  const std::string bytes(1 << 20, '\xFF');
  std::string expected;
  for (int group = 0; group < 349525; ++group)
    expected += "////";
  expected += "/w==";
  EXPECT_EQ(EncodeAll(bytes), expected);
}

// Bit by bit, six at a time: slow and plainly right.
std::string ReferenceBase64(std::string_view bytes) {
  std::string out;
  uint32_t bits = 0;
  int held = 0;
  for (const char c : bytes) {
    bits = (bits << 8) | static_cast<unsigned char>(c);
    held += 8;
    while (held >= 6) {
      held -= 6;
      out += kBase64Alphabet[(bits >> held) & 63];
    }
  }
  if (held > 0)
    out += kBase64Alphabet[(bits << (6 - held)) & 63];
  while (out.size() % 4 != 0)
    out += '=';
  return out;
}

TEST(Base64EncodeTest, EveryByteValueAtEveryPositionMatchesTheBitByBitEncoding) {
  // Lengths 0 to 9 end in a whole group, one byte or two bytes three times
  // each; every byte value goes to every position of each, so every 6-bit
  // value reaches every character of a group and of its padded end.
  for (size_t length = 0; length <= 9; ++length) {
    for (size_t position = 0; position < length; ++position) {
      std::string bytes(length, '\x5A');
      for (int value = 0; value < 256; ++value) {
        bytes[position] = static_cast<char>(value);
        ASSERT_EQ(EncodeAll(bytes), ReferenceBase64(bytes))
            << "length " << length << " position " << position << " value " << value;
      }
    }
  }
  // Longer texts of varied bytes.
  uint32_t state = 12345;
  std::string bytes;
  for (size_t length = 0; length <= 200; ++length) {
    SCOPED_TRACE(length);
    EXPECT_EQ(EncodeAll(bytes), ReferenceBase64(bytes));
    state = state * 1664525u + 1013904223u;
    bytes += static_cast<char>(state >> 24);
  }
}

// The three entry points write the same characters: Append after what the
// text holds, To into a buffer of exactly Base64EncodedSize characters.
TEST(Base64EncodeTest, AppendAndToWriteTheSameCharactersAsEncode) {
  for (const std::string_view bytes : {""sv, "f"sv, "fo"sv, "foo"sv, "\xFF\x00\x80\x7F"sv}) {
    SCOPED_TRACE(testing::Message() << "input of " << bytes.size() << " bytes");
    std::string appended = "data:";
    Base64EncodeAppend(bytes.data(), static_cast<int32_t>(bytes.size()), appended);
    EXPECT_EQ(appended, "data:" + ReferenceBase64(bytes));

    std::string buffer(Base64EncodedSize(bytes.size()) + 1, '#');
    EXPECT_EQ(Base64EncodeTo(bytes.data(), bytes.size(), buffer.data()),
              Base64EncodedSize(bytes.size()));
    EXPECT_EQ(buffer, ReferenceBase64(bytes) + "#");
  }
}

// ------------------------------------------------------------------ Utf8ToWide

struct Utf8ToWideCase {
  std::string_view utf8;
  std::u16string_view expected;
};

// Utf8ToWide and TryUtf8ToWide give the same text, and the one that does not
// throw reports no error.
void ExpectDecodedBothWays(const Utf8ToWideCase& c) {
  SCOPED_TRACE(testing::PrintToString(std::string(c.utf8)));
  EXPECT_EQ(Utf8ToWide(c.utf8), c.expected);
  const char* error = nullptr;
  const std::optional<std::u16string> decoded = TryUtf8ToWide(c.utf8, &error);
  EXPECT_EQ(decoded, std::optional<std::u16string>(c.expected));
  EXPECT_EQ(error, nullptr);
}

TEST(Utf8ToWideTest, DecodesWellFormedText) {
  const Utf8ToWideCase cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xDF\xBF", u"\u07FF"},
      {"\xE0\xA0\x80", u"\u0800"},
      {"\xE6\xA0\xA1\xE5\x87\x86\xE6\x88\x90\xE5\x8A\x9F", u"校准成功"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
      {"\xF0\x90\x80\x80", u"\U00010000"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
  };
  for (const Utf8ToWideCase& c : cases)
    ExpectDecodedBothWays(c);
}

TEST(Utf8ToWideTest, ReplacesEachMaximalSubpartOfMalformedInputWithReplacementCharacter) {
  const Utf8ToWideCase cases[] = {
      // A continuation byte without a lead.
      {"a\x80z", u"a\uFFFDz"},
      // Overlong forms: C0/C1 can never start a sequence, E0 and F0 refuse a low second byte.
      {"\xC0\xAF", u"\uFFFD\uFFFD"},
      {"\xC1\xBF", u"\uFFFD\uFFFD"},
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},
      {"\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      // Surrogates encoded in UTF-8.
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},
      // Above U+10FFFF.
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xFE\xFF", u"\uFFFD\uFFFD"},
      // Truncated sequences: one replacement for the whole started part.
      {"\xE6\xA0", u"\uFFFD"},
      {"\xE6\xA0z", u"\uFFFDz"},
      {"\xF0\x9F\x98", u"\uFFFD"},
      {"\xF0\x9F\x98\xE6\xA0\xA1", u"\uFFFD校"},
      {"\xC3xyz", u"\uFFFDxyz"},
      // The example of the Unicode standard for maximal subparts.
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
  };
  for (const Utf8ToWideCase& c : cases)
    ExpectDecodedBothWays(c);
}

TEST(Utf8ToWideTest, StopsAtFirstNul) {
  const Utf8ToWideCase cases[] = {
      {"ab\0cd"sv, u"ab"},
      {"\0abc"sv, u""},
      {"\xE6\xA0\xA1\0\xE5\x87\x86"sv, u"校"},
  };
  for (const Utf8ToWideCase& c : cases)
    ExpectDecodedBothWays(c);
}

TEST(Utf8ToWideTest, RoundTripsWithWideToUtf8ForTheWholeBmpAndBeyond) {
  std::u16string all;
  for (char32_t code_point = 1; code_point <= 0xFFFF; ++code_point) {
    if (code_point < 0xD800 || code_point > 0xDFFF)
      all += static_cast<char16_t>(code_point);
  }
  for (char32_t code_point : {0x10000u, 0x1F600u, 0x10FFFFu}) {
    const char32_t offset = code_point - 0x10000;
    all += static_cast<char16_t>(0xD800 + (offset >> 10));
    all += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
  }
  const std::string utf8 = WideToUtf8(all, all.size() * 3 + 1);
  EXPECT_EQ(Utf8ToWide(utf8), all);
}

// ------------------------------------------------------------------ WideToUtf8

struct WideToNarrowCase {
  std::u16string_view wide;
  std::string_view expected;
};

TEST(WideToUtf8Test, EncodesEachCharacterInShortestForm) {
  const WideToNarrowCase cases[] = {
      {u"", ""},
      {u"abc", "abc"},
      {u"\u007F", "\x7F"},
      {u"\u0080", "\xC2\x80"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\u07FF", "\xDF\xBF"},
      {u"\u0800", "\xE0\xA0\x80"},
      {u"校准成功", "\xE6\xA0\xA1\xE5\x87\x86\xE6\x88\x90\xE5\x8A\x9F"},
      {u"\uFFFF", "\xEF\xBF\xBF"},
      {u"\U00010000", "\xF0\x90\x80\x80"},
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
  };
  for (const WideToNarrowCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.wide)));
    EXPECT_EQ(WideToUtf8(c.wide), c.expected);
  }
}

TEST(WideToUtf8Test, ReplacesUnpairedSurrogates) {
  const WideToNarrowCase cases[] = {
      {u"\xD83Dz", "\xEF\xBF\xBDz"},
      {u"a\xD83D", "a\xEF\xBF\xBD"},
      {u"a\xDE00", "a\xEF\xBF\xBD"},
      {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const WideToNarrowCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.wide)));
    EXPECT_EQ(WideToUtf8(c.wide), c.expected);
  }
}

TEST(WideToUtf8Test, StopsAtFirstNul) {
  EXPECT_EQ(WideToUtf8(u"ab\0cd"sv), "ab");
  EXPECT_EQ(WideToUtf8(u"\0ab"sv), "");
}

// ------------------------------------------------------------------ WideToAnsi

TEST(WideToAnsiTest, ConvertsToGbk) {
  const WideToNarrowCase cases[] = {
      {u"", ""},
      {u"abc 123\r\n", "abc 123\r\n"},
      {u"校准成功", kCalibrationSuccessGbk},
      {u"€", "\x80"},
      {u"温度 36.5℃", "\xCE\xC2\xB6\xC8 36.5\xA1\xE6"},
      {u"繁體", "\xB7\xB1\xF3\x77"},
  };
  for (const WideToNarrowCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.wide)));
    EXPECT_EQ(WideToAnsi(c.wide), c.expected);
  }
}

TEST(WideToAnsiTest, ReplacesWhatTheCodePageLacksWithQuestionMark) {
  const WideToNarrowCase cases[] = {
      // Hangul and a-umlaut are not in GBK; no best-fit "a" either.
      {u"\uD55C", "?"},
      {u"\u00E4", "?"},
      {u"校\uD55C准", "\xD0\xA3?\xD7\xBC"},
      // A character outside the BMP is one '?' for the whole surrogate pair.
      {u"a\xD83D\xDE00z", "a?z"},
      {u"\xD83D\xDE00\xD83D\xDE00", "??"},
      // Unpaired surrogates, including one at the very end.
      {u"a\xD83Dz", "a?z"},
      {u"a\xDE00", "a?"},
      {u"\xD83D", "?"},
  };
  for (const WideToNarrowCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.wide)));
    EXPECT_EQ(WideToAnsi(c.wide), c.expected);
  }
}

TEST(WideToAnsiTest, StopsAtFirstNul) {
  EXPECT_EQ(WideToAnsi(u"ab\0cd"sv), "ab");
  EXPECT_EQ(WideToAnsi(u"校\0准"sv), "\xD0\xA3");
}

// ------------------------------------------------------------------ AnsiToWide

struct NarrowToWideCase {
  std::string_view narrow;
  std::u16string_view expected;
};

TEST(AnsiToWideTest, ConvertsFromGbk) {
  const NarrowToWideCase cases[] = {
      {"", u""},
      {"abc 123\r\n", u"abc 123\r\n"},
      {kCalibrationSuccessGbk, u"校准成功"},
      {"\x80", u"€"},
      // A trail byte in the ASCII range belongs to its lead byte.
      {"\xB7\xB1\xF3\x77", u"繁體"},
  };
  for (const NarrowToWideCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.narrow)));
    EXPECT_EQ(AnsiToWide(c.narrow), c.expected);
  }
}

TEST(AnsiToWideTest, ReplacesBytesThatAreNoCharacterWithReplacementCharacter) {
  const NarrowToWideCase cases[] = {
      {"\xFF", u"\uFFFD"},
      {"a\xFFz", u"a\uFFFDz"},
      // A lead byte at the end, or followed by a byte that cannot be a trail:
      // only the lead byte is replaced.
      {"a\xD0", u"a\uFFFD"},
      {"\xD0!", u"\uFFFD!"},
      {"\xD0\x7F", u"\uFFFD\x7F"},
      {"\xD0\xFF\xD0\xA3", u"\uFFFD\uFFFD校"},
  // A lead and trail pair the code page leaves unassigned is one character.
  // Windows gives the pairs of the user-defined area private-use characters
  // (A1 40 is U+E4C6); glibc's GBK takes them as no character.
#ifdef _WIN32
      {"\xA1\x40z", u"\uE4C6z"},
      {"\xA1\x40\xD0\xA3", u"\uE4C6校"},
#else
      {"\xA1\x40z", u"\uFFFDz"},
      {"\xA1\x40\xD0\xA3", u"\uFFFD校"},
#endif
  };
  for (const NarrowToWideCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.narrow)));
    EXPECT_EQ(AnsiToWide(c.narrow), c.expected);
  }
}

TEST(AnsiToWideTest, StopsAtFirstNul) {
  EXPECT_EQ(AnsiToWide("ab\0cd"sv), u"ab");
  EXPECT_EQ(AnsiToWide("\xD0\xA3\0\xD7\xBC"sv), u"校");
}

TEST(AnsiToWideTest, GivesBackEveryRepresentableCharacterWideToAnsiProduced) {
  const std::u16string_view texts[] = {
      u"\x01\x1F !\"#$%&'()*+,-./0123456789:;<=>?@ABCXYZ[\\]^_`abcxyz{|}~\x7F",
      u"校准成功",
      u"温度 36.5℃ №",
      u"繁體中文",
      u"ひらがな カタカナ",
      u"€ Ωαβ Яж ＡＢ１",
  };
  for (std::u16string_view text : texts) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(text)));
    const std::string narrow = WideToAnsi(text);
    EXPECT_EQ(narrow.find('?'), text.find(u'?'));
    EXPECT_EQ(AnsiToWide(narrow), text);
  }

  // Every BMP character the code page has comes back unchanged.
  std::u16string lost;
  for (char32_t code_point = 1; code_point <= 0xFFFF; ++code_point) {
    if (code_point >= 0xD800 && code_point <= 0xDFFF)
      continue;
    const char16_t wide[] = {static_cast<char16_t>(code_point), 0};
    const std::string narrow = WideToAnsi(wide);
    if (narrow != "?" && AnsiToWide(narrow) != wide)
      lost += wide[0];
  }
  EXPECT_EQ(lost, u"");
}

// -------------------------------------------------------------- Capacity cuts

struct WideToNarrowCapacityCase {
  std::u16string_view wide;
  size_t capacity;
  std::string_view expected;
};

TEST(WideToAnsiTest, StopsBeforeTheFirstCharacterThatDoesNotFitCapacity) {
  const WideToNarrowCapacityCase cases[] = {
      {u"abcd", 5, "abcd"},
      {u"abcd", 4, "abc"},
      {u"abcd", 1, ""},
      {u"abcd", 0, ""},
      // 校 takes two bytes: it goes in whole or not at all, and nothing after it follows.
      {u"a校", 4, "a\xD0\xA3"},
      {u"a校", 3, "a"},
      {u"a校b", 3, "a"},
      {u"校准", 4, "\xD0\xA3"},
      // The replacement for a surrogate pair takes one byte.
      {u"a\xD83D\xDE00z", 3, "a?"},
      {u"a\xD83D\xDE00z", 2, "a"},
  };
  for (const WideToNarrowCapacityCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << testing::PrintToString(std::u16string(c.wide)) << " capacity " << c.capacity);
    EXPECT_EQ(WideToAnsi(c.wide, c.capacity), c.expected);
  }
}

TEST(WideToUtf8Test, StopsBeforeTheFirstCharacterThatDoesNotFitCapacity) {
  const WideToNarrowCapacityCase cases[] = {
      {u"abc", 4, "abc"},
      {u"abc", 3, "ab"},
      {u"abc", 0, ""},
      {u"\u00E9", 2, ""},
      {u"a中", 5, "a\xE4\xB8\xAD"},
      {u"a中", 4, "a"},
      {u"a中", 3, "a"},
      {u"a\xD83D\xDE00", 6, "a\xF0\x9F\x98\x80"},
      {u"a\xD83D\xDE00", 5, "a"},
      {u"a\xD83D\xDE00z", 3, "a"},
  };
  for (const WideToNarrowCapacityCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << testing::PrintToString(std::u16string(c.wide)) << " capacity " << c.capacity);
    EXPECT_EQ(WideToUtf8(c.wide, c.capacity), c.expected);
  }
}

TEST(AnsiToWideTest, StopsAtCapacityInUnits) {
  struct Case {
    std::string_view narrow;
    size_t capacity;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {"abcd", 5, u"abcd"},
      {"abcd", 4, u"abc"},
      {"abcd", 1, u""},
      {"abcd", 0, u""},
      // One unit per double-byte character.
      {"\xD0\xA3\xD7\xBCz", 3, u"校准"},
      {"\xD0\xA3\xD7\xBCz", 2, u"校"},
      {"\xFF\xFF\xFF", 3, u"\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << testing::PrintToString(std::string(c.narrow)) << " capacity " << c.capacity);
    EXPECT_EQ(AnsiToWide(c.narrow, c.capacity), c.expected);
  }
}

TEST(TextEncodingCapacityTest, DefaultCapacityHolds4095BytesOrUnits) {
  EXPECT_EQ(WideToAnsi(std::u16string(5000, u'x')), std::string(4095, 'x'));
  EXPECT_EQ(WideToAnsi(std::u16string(4093, u'x') + u"校"), std::string(4093, 'x') + "\xD0\xA3");
  EXPECT_EQ(WideToAnsi(std::u16string(4094, u'x') + u"校"), std::string(4094, 'x'));

  EXPECT_EQ(AnsiToWide(std::string(5000, 'x')), std::u16string(4095, u'x'));
  EXPECT_EQ(AnsiToWide(std::string(4094, 'x') + "\xD0\xA3\xD0\xA3"),
            std::u16string(4094, u'x') + u"校");

  EXPECT_EQ(WideToUtf8(std::u16string(4092, u'x') + u"中"),
            std::string(4092, 'x') + "\xE4\xB8\xAD");
  EXPECT_EQ(WideToUtf8(std::u16string(4093, u'x') + u"中"), std::string(4093, 'x'));
}

// ----------------------------------------------------------- Cutting helpers

TEST(CutWideTextTest, NeverEndsInsideASurrogatePair) {
  struct Case {
    std::u16string_view text;
    size_t max_units;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {u"abc", 10, u"abc"},
      {u"abc", 3, u"abc"},
      {u"abc", 2, u"ab"},
      {u"abc", 0, u""},
      {u"a\xD83D\xDE00", 3, u"a\xD83D\xDE00"},
      {u"a\xD83D\xDE00z", 2, u"a"},
      {u"\xD83D\xDE00", 1, u""},
      // An unpaired high surrogate is a unit of its own.
      {u"\xD83Dz", 1, u"\xD83D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << testing::PrintToString(std::u16string(c.text)) << " max " << c.max_units);
    EXPECT_EQ(CutWideText(c.text, c.max_units), c.expected);
  }
}

TEST(CutAnsiTextTest, NeverEndsInsideADoubleByteCharacter) {
  struct Case {
    std::string_view text;
    size_t max_bytes;
    std::string_view expected;
  };
  const Case cases[] = {
      {"abc", 10, "abc"},
      {"abc", 2, "ab"},
      {"abc", 0, ""},
      {"a\xD0\xA3", 3, "a\xD0\xA3"},
      {"a\xD0\xA3", 2, "a"},
      {kCalibrationSuccessGbk, 7, "\xD0\xA3\xD7\xBC\xB3\xC9"},
      // Trail bytes can look like ASCII: D0 41 is one character, not D0 and 'A'.
      {"\xD0\x41\x42", 1, ""},
      {"\xD0\x41\x42", 2, "\xD0\x41"},
      {"\x41\xD0\x41", 2, "\x41"},
      // A lead byte without a trail stands alone; 0x80 is a single byte.
      {"\xD0!?", 1, "\xD0"},
      {"\x80\xD0\xA3", 2, "\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << testing::PrintToString(std::string(c.text)) << " max " << c.max_bytes);
    EXPECT_EQ(CutAnsiText(c.text, c.max_bytes), c.expected);
  }
}

// --------------------------------------------------------------- Concurrency

template <typename Text>
Text Repeated(const Text& piece, int times) {
  Text result;
  for (int i = 0; i < times; ++i)
    result += piece;
  return result;
}

TEST(TextEncodingConcurrencyTest, TwoThreadsConvertingAtOnceEachGetTheirOwnResults) {
  // The UI thread and a receive thread convert at the same time. Long texts
  // keep both inside iconv together, where a shared descriptor would mix one
  // thread's conversion into the other's.
  struct Work {
    std::u16string wide;     // with replacements already applied
    std::u16string wide_in;  // what WideToAnsi gets
    std::string narrow;      // what WideToAnsi gives and AnsiToWide gets
    int wrong = 0;
  };
  Work ui{Repeated<std::u16string>(u"校准成功 €?", 60),
          Repeated<std::u16string>(u"校准成功 €\xD83D\xDE00", 60),
          Repeated(std::string(kCalibrationSuccessGbk) + " \x80?", 60)};
  Work receive{Repeated<std::u16string>(u"?温度繁體", 80),
               Repeated<std::u16string>(u"\uD55C温度繁體", 80),
               Repeated<std::string>("?\xCE\xC2\xB6\xC8\xB7\xB1\xF3\x77", 80)};

  constexpr int kRounds = 2000;
  // Both threads begin together. Not std::latch: the C++ library of the
  // Windows cross build can miss its wake-up (it has no futex), and the test
  // would hang.
  std::atomic<int> arrived{0};
  auto convert = [&](Work& work) {
    arrived.fetch_add(1);
    while (arrived.load() < 2)
      std::this_thread::yield();
    for (int round = 0; round < kRounds; ++round) {
      if (WideToAnsi(work.wide_in) != work.narrow)
        ++work.wrong;
      if (AnsiToWide(work.narrow) != work.wide)
        ++work.wrong;
    }
  };
  std::thread ui_thread(convert, std::ref(ui));
  std::thread receive_thread(convert, std::ref(receive));
  ui_thread.join();
  receive_thread.join();

  EXPECT_EQ(ui.wrong, 0);
  EXPECT_EQ(receive.wrong, 0);
}

}  // namespace

namespace {

struct UnwritableCase {
  const char* name;
  std::u16string text;
  TextDestination destination;
  std::optional<TextProblem> problem;  // nullopt: every character can go
  size_t offset = 0;
  char32_t codePoint = 0;
  std::string written;  // the code-page bytes named for a shell-syntax byte
};

TEST(FirstUnwritableCharacterTest, TableOfCharacters) {
  using D = TextDestination;
  using P = TextProblem;
  const UnwritableCase cases[] = {
      {"ascii", u"echo hello | wc", D::ShellLine, std::nullopt, 0, 0, ""},
      {"empty", u"", D::CodePage, std::nullopt, 0, 0, ""},
      {"gbk cjk", u"表十能中文", D::CodePage, std::nullopt, 0, 0, ""},
      {"gbk cjk in a shell line", u"echo 表十能中文", D::ShellLine, std::nullopt, 0, 0, ""},
      {"e acute is in gbk", u"café", D::CodePage, std::nullopt, 0, 0, ""},
      {"euro is 0x80", u"€", D::CodePage, std::nullopt, 0, 0, ""},
      {"n tilde is not in gbk", u"niño", D::CodePage, P::NoCodePageForm, 2, U'ñ', ""},
      {"emoji", u"caf\u00e9\U0001F600", D::CodePage, P::NoCodePageForm, 4, U'\U0001F600', ""},
      {"emoji in utf-8 is fine", u"\U0001F600", D::Utf8, std::nullopt, 0, 0, ""},
      {"lone high surrogate",
       u"a\xD83D"
       u"b",
       D::CodePage, P::NoCodePageForm, 1, 0xD83D, ""},
      {"lone low surrogate in utf-8", u"ab\xDE00", D::Utf8, P::NotFaithfulUtf8, 2, 0xDE00, ""},
      {"replacement in utf-8", u"x\uFFFD", D::Utf8, P::NotFaithfulUtf8, 1, 0xFFFD, ""},
      {"replacement in the code page", u"\uFFFD", D::CodePage, P::NoCodePageForm, 0, 0xFFFD, ""},
      {"trail byte |", u"echo 東reboot", D::ShellLine, P::ShellSyntaxTrailByte, 5, U'東', "\x96|"},
      {"trail byte backslash", u"ls 淺", D::ShellLine, P::ShellSyntaxTrailByte, 3, U'淺', "\x9C\\"},
      {"trail byte backquote", u"嘸", D::ShellLine, P::ShellSyntaxTrailByte, 0, U'嘸', "\x87`"},
      {"shell bytes are harmless outside a shell", u"東淺嘸", D::CodePage, std::nullopt, 0, 0, ""},
      {"fullwidth bar ends in 0xFC", u"a｜b", D::ShellLine, std::nullopt, 0, 0, ""},
      {"first of several", u"中😀東", D::ShellLine, P::NoCodePageForm, 1, U'\U0001F600', ""},
      {"text after a NUL is not sent", std::u16string(u"ok\0😀", 5), D::CodePage, std::nullopt, 0, 0,
       ""},
  };
  for (const UnwritableCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<UnwritableCharacter> found =
        FirstUnwritableCharacter(c.text, c.destination);
    ASSERT_EQ(found.has_value(), c.problem.has_value());
    if (!found)
      continue;
    EXPECT_EQ(found->problem, *c.problem);
    EXPECT_EQ(found->offset, c.offset);
    EXPECT_EQ(found->codePoint, c.codePoint);
    EXPECT_EQ(found->written, c.written);
  }
}

TEST(FirstUnwritableCharacterTest, AgreesWithWideToAnsiOnEveryBmpCharacter) {
  // A character passes exactly when the conversion keeps it: no '?' in its place.
  for (char32_t unit = 0x80; unit <= 0xFFFF; ++unit) {
    const std::u16string text(1, static_cast<char16_t>(unit));
    const bool lacking = WideToAnsi(text) == "?";
    const auto found = FirstUnwritableCharacter(text, TextDestination::CodePage);
    ASSERT_EQ(found.has_value(), lacking) << std::hex << static_cast<unsigned>(unit);
  }
}

TEST(FirstInvalidUtf8ByteTest, FindsTheFirstByteThatIsNoCharacter) {
  EXPECT_EQ(FirstInvalidUtf8Byte("plain"), std::nullopt);
  EXPECT_EQ(FirstInvalidUtf8Byte("caf\xC3\xA9 \xF0\x9F\x98\x80"), std::nullopt);
  EXPECT_EQ(FirstInvalidUtf8Byte("\xEF\xBF\xBD"), std::nullopt);  // U+FFFD itself
  EXPECT_EQ(FirstInvalidUtf8Byte("ab\xFF\xFE"), 2u);
  EXPECT_EQ(FirstInvalidUtf8Byte("a\xC3"), 1u);         // cut short
  EXPECT_EQ(FirstInvalidUtf8Byte("\xED\xA0\x80"), 0u);  // an encoded surrogate
  EXPECT_EQ(FirstInvalidUtf8Byte("x\xC0\xAF"), 1u);     // overlong
}

TEST(CharacterNameTest, QuotesTheCharacterWithItsNumber) {
  EXPECT_EQ(CharacterName(U'\U0001F600'), "\"\xF0\x9F\x98\x80\" (U+1F600)");
  EXPECT_EQ(CharacterName(U'ñ'), "\"\xC3\xB1\" (U+00F1)");
  EXPECT_EQ(CharacterName(0xD800), "U+D800");
  EXPECT_EQ(CharacterName(0x85), "U+0085");
}

}  // namespace
