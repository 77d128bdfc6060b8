/*
 * Tests SplitLogText, which turns one received text in the system code page into pane pieces of
 * UTF-16 text, each marked with whether a line break follows. The cases show the rules. Runs of
 * newlines collapse, and a text of newlines alone gives at most one empty piece. Carriage returns
 * are kept. Text longer than the piece cap is cut, a break still fits after a cut line, and a cut
 * never lands inside a two-byte character.
 */
#include "session/log_split.h"

#include <gtest/gtest.h>

#include "common/pane_recorder.h"

namespace {

struct SplitCase {
  const char* name;
  std::string text;
  PaneUnit expected;
};

void PrintTo(const SplitCase& c, std::ostream* out) {
  *out << c.name;
}

class SplitLogTextTest : public testing::TestWithParam<SplitCase> {};

// Sizes are compared first so the loop cannot index past either vector; on a mismatch the rendered
// pane is printed.
TEST_P(SplitLogTextTest, GivesThePanePieces) {
  const PaneUnit got = SplitLogText(GetParam().text);
  ASSERT_EQ(got.size(), GetParam().expected.size()) << ovtest::RenderPane({got});
  for (size_t i = 0; i < got.size(); ++i) {
    // Compared as UTF-8 so a failure prints readable text.
    EXPECT_EQ(ovtest::Utf8(got[i].text), ovtest::Utf8(GetParam().expected[i].text))
        << "piece " << i;
    EXPECT_EQ(got[i].lineBreak, GetParam().expected[i].lineBreak) << "piece " << i;
  }
}

// The cut length for a text with no newline; k4093 is the piece length that still leaves room for
// its break.
const std::u16string k4095(4095, u'x');
const std::u16string k4093(4093, u'x');

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitLogTextTest,
    testing::Values(
        SplitCase{"NoNewlineNoBreak", "abc", {{u"abc", false}}},
        SplitCase{"NewlineAloneIsOneEmptyLine", "\n", {{u"", true}}},
        SplitCase{"TwoNewlinesGiveNothing", "\n\n", {}}, SplitCase{"EmptyTextGivesNothing", "", {}},
        SplitCase{"RunsOfNewlinesAddNoEmptyLines", "a\n\nb", {{u"a", true}, {u"b", true}}},
        SplitCase{"NewlinesAtBothEnds", "\nconnect success\n", {{u"connect success", true}}},
        SplitCase{"LastPieceGetsABreakToo", "a\nb", {{u"a", true}, {u"b", true}}},
        SplitCase{"CarriageReturnsPassThrough", "a\r\nb\r", {{u"a\r", true}, {u"b\r", true}}},
        SplitCase{
            "SystemCodePageText", "\xD0\xA3\xD7\xBC\xB3\xC9\xB9\xA6\n", {{u"校准成功", true}}},
        SplitCase{
            "LongTextWithoutNewlineIsCutToItsFirst4095", std::string(5000, 'x'), {{k4095, false}}},
        // The line break still fits: the piece gives way.
        SplitCase{"LongLineKeepsItsBreak",
                  std::string(5000, 'x') + "\n" + "y",
                  {{k4093, true}, {u"y", true}}},
        // Byte 4096 would be the first half of a two-byte character: the cut goes before it.
        SplitCase{"ByteCutNeverSplitsACharacter",
                  std::string(4093, 'a') + "\xD0\xA3\xD7\xBC",
                  {{std::u16string(4093, u'a') + u"校", false}}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

}  // namespace
