/*
 * Tests how set-language requests are built, how a command-line language argument becomes a slot
 * index, and how saves go out over a connected session. Each build takes one sequence number from
 * the SequenceCounter, even when the index is refused, so the numbers on the wire can have gaps.
 */
#include "models/language/language_request.h"

#include <gtest/gtest.h>

#include "common/connected_session.h"
#include "common/wire_text.h"

namespace {

using ovtest::WithNul;

// The expected printed form of a set_language_req with the given sequence number and one
// language_name string member, built by the shared wire helpers.
std::string LanguageWire(int seq, const char* name) {
  return ovtest::RequestWire("set_language_req", seq,
                             {ovtest::StringMember("language_name", name)});
}

TEST(SetLanguageRequest, EachSlotSendsItsFixedName) {
  const std::pair<int, const char*> cases[] = {
      {0, "language_chinese"}, {1, "language_english"}, {2, "language_3rd"}};
  for (const auto& [index, name] : cases) {
    SequenceCounter counter;
    const SetLanguageRequest built = BuildSetLanguageRequest(index, counter);
    EXPECT_EQ(built.refusal, nullptr);
    ASSERT_NE(built.request, nullptr);
    EXPECT_EQ(PrintRequest(built.request.get()), LanguageWire(0, name)) << index;
    // One build moves a fresh counter from 0 to 1, so the request printed above carries seq 0.
    EXPECT_EQ(counter.Peek(), 1);
  }
}

TEST(SetLanguageRequest, AnIndexOutsideTheSlotsIsRefusedAfterTakingItsSeq) {
  for (int index : {-1, 3, 100}) {
    SequenceCounter counter;
    const SetLanguageRequest built = BuildSetLanguageRequest(index, counter);
    EXPECT_EQ(built.request, nullptr);
    EXPECT_STREQ(built.refusal, "invalid language type");
    // The refusal leaves no request but still uses up the number: the counter reads 1 for -1, 3
    // and 100 alike.
    EXPECT_EQ(counter.Peek(), 1) << index;
  }
}

TEST(SetLanguageRequest, LanguageArgumentIsAnIndexOrALanguageName) {
  // Accepted are the digits of a slot and the three fixed names; "3" is past the last slot, and
  // "-0", a bare "english" and the empty string all give nullopt.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"0", 0},
      {"2", 2},
      {"language_chinese", 0},
      {"language_english", 1},
      {"language_3rd", 2},
      {"3", std::nullopt},
      {"-0", std::nullopt},
      {"english", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, index] : cases)
    EXPECT_EQ(LanguageIndexFromArgument(text), index) << "'" << text << "'";
}

class SaveLanguageTest : public ovtest::ConnectedSession {};

TEST_F(SaveLanguageTest, SavesCountUpARefusalIsLoggedAndSendsNothing) {
  SequenceCounter counter;
  SaveLanguage(session, 2, counter);
  SaveLanguage(session, 2, counter);
  SaveLanguage(session, -1, counter);
  SaveLanguage(session, 1, counter);
  // The third save is refused but took seq 2, so the fourth goes out as seq 3; each request on the
  // wire is wrapped by WithNul.
  const std::string expected = WithNul(LanguageWire(0, "language_3rd")) +
                               WithNul(LanguageWire(1, "language_3rd")) +
                               WithNul(LanguageWire(3, "language_english"));
  EXPECT_EQ(Received(expected), expected);
  // The refusal reaches the session's pane instead of the wire.
  EXPECT_EQ(Pane(), "invalid language type");
}

}  // namespace
