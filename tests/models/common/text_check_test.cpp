/*
 * Tests the message shown for the first character that a text cannot carry to its destination.
 * FirstUnwritableCharacter finds that character for a destination: the code page, a shell line or
 * UTF-8. UnwritableCharacterMessage then words the finding in the layout's language, quoting the
 * character and its U+ number, and for a shell line also the trailing byte.
 */
#include "models/common/text_check.h"

#include <gtest/gtest.h>

namespace {

struct MessageCase {
  const char* name;
  std::u16string text;
  TextDestination destination;
  LayoutLanguage layout;
  std::string message;
};

TEST(UnwritableCharacterMessageTest, NamesTheCharacterInTheLayoutsLanguage) {
  using D = TextDestination;
  using L = LayoutLanguage;
  // A lone surrogate has no character to quote, so its messages give only the U+ number.
  const MessageCase cases[] = {
      {"emoji", u"caf\u00e9\U0001F600", D::CodePage, L::English,
       "\"\U0001F600\" (U+1F600) cannot be written in the terminal's code page."},
      {"emoji, Simplified Chinese", u"\U0001F600", D::CodePage, L::SimplifiedChinese,
       "\"\U0001F600\" (U+1F600) 无法用终端的代码页表示。"},
      {"pipe", u"echo \u6771reboot", D::ShellLine, L::English,
       "\"\u6771\" (U+6771) ends in the byte 0x7C \"|\" in the terminal's code page, which the "
       "terminal's shell would read as a command character."},
      {"backslash, Simplified Chinese", u"\u6dfa", D::ShellLine, L::SimplifiedChinese,
       "\"\u6dfa\" (U+6DFA) 在终端的代码页中以字节 0x5C \"\\\" 结尾，终端的 shell "
       "会把该字节当作命令字符。"},
      {"lone surrogate", u"x\xD800", D::Utf8, L::English,
       "U+D800 cannot be sent faithfully in UTF-8."},
      {"lone surrogate, Simplified Chinese", u"x\xD800", D::Utf8, L::SimplifiedChinese,
       "U+D800 无法按原样以 UTF-8 发送。"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each text must have an unwritable character; the message is then built from that finding
    // alone.
    const auto character = FirstUnwritableCharacter(c.text, c.destination);
    ASSERT_TRUE(character.has_value());
    EXPECT_EQ(UnwritableCharacterMessage(*character, c.layout), c.message);
  }
}

TEST(UnwritableCharacterMessageTest, EveryLayoutHasEachMessage) {
  for (const TextProblem problem : {TextProblem::NoCodePageForm, TextProblem::ShellSyntaxTrailByte,
                                    TextProblem::NotFaithfulUtf8}) {
    // One hand-built character is used for every kind of problem, so each problem is worded in
    // each layout. A '%' left in the text would show a format placeholder that was not filled.
    const UnwritableCharacter character{problem, 0, U'\u6771', "\x96|"};
    for (int layout = 0; layout < kLayoutLanguageCount; ++layout) {
      const std::string message =
          UnwritableCharacterMessage(character, static_cast<LayoutLanguage>(layout));
      EXPECT_NE(message.find("\"\u6771\" (U+6771)"), std::string::npos) << message;
      EXPECT_EQ(message.find('%'), std::string::npos) << message;
    }
  }
}

}  // namespace
