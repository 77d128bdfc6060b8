// MessageFramer: how the simulator cuts what a connection receives into messages.
#include "sim/message_framer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovsim {
namespace {

// The longest message the framer hands out whole; one byte more and it cuts.
constexpr size_t kMax = MessageFramer::kMaxMessageBytes;

struct Cut {
  std::string text;
  // True when the framer ended the message at the length limit rather than at a NUL.
  bool cut = false;
};

// Everything the framer hands out, piece after piece.
std::vector<Cut> Feed(MessageFramer& framer, const std::vector<std::string>& pieces) {
  std::vector<Cut> messages;
  for (const std::string& piece : pieces) {
    // Next is drained after every Append, so messages come out as soon as their NUL arrives.
    framer.Append(piece);
    while (auto message = framer.Next())
      messages.push_back(Cut{std::string(message->text), message->cut});
  }
  return messages;
}

// Short enough for a failure message, whatever the length.
std::string Describe(const std::vector<Cut>& messages) {
  std::string text;
  for (const Cut& message : messages) {
    // Only the first 12 bytes of each message are shown, so a multi-megabyte message stays
    // readable in a failure.
    text += "[" + std::to_string(message.text.size()) + " bytes" + (message.cut ? ", cut" : "") +
            ": " + message.text.substr(0, 12) + "] ";
  }
  return text;
}

std::string Nul() {
  return std::string(1, '\0');
}

struct FramingCase {
  const char* name;
  std::vector<std::string> pieces;
  std::vector<Cut> messages;
  size_t pending;  // bytes of the message still arriving
};

TEST(SimFraming, CutsAtEveryNulAndNeverHoldsMoreThanTheLongestMessage) {
  const std::string longest(kMax, 'L');
  // In the 3000000-byte case no NUL ever comes. One cut message of kMax bytes is handed out, and
  // the remaining 3000000 − kMax bytes wait as the start of the next message. With kMax + 10 bytes
  // and then a NUL, the ten leftover bytes become a whole message of their own.
  const FramingCase cases[] = {
      {"two messages in one piece", {"A" + Nul() + "B" + Nul()}, {{"A"}, {"B"}}, 0},
      {"one message over three pieces",
       {"{\"ty", "pe\":", "1}" + Nul() + "nex"},
       {{"{\"type\":1}"}},
       3},
      {"two NULs in a row give an empty message",
       {"A" + Nul() + Nul() + "B" + Nul()},
       {{"A"}, {""}, {"B"}},
       0},
      {"the longest message stays whole", {longest, Nul()}, {{longest}}, 0},
      {"one byte more is cut after the longest",
       {longest + "x" + Nul()},
       {{longest, true}, {"x"}},
       0},
      {"3000000 bytes without a NUL: the rest starts the next message",
       {std::string(3000000, 'L')},
       {{longest, true}},
       3000000 - kMax},
      {"a cut piece, then the rest with its NUL",
       {std::string(kMax + 10, 'L'), Nul() + "C" + Nul()},
       {{longest, true}, {std::string(10, 'L')}, {"C"}},
       0},
  };
  for (const FramingCase& c : cases) {
    SCOPED_TRACE(c.name);
    MessageFramer framer;
    const std::vector<Cut> messages = Feed(framer, c.pieces);
    // Cut has no operator==, so texts and cut flags are compared element by element, sizes first.
    bool same = messages.size() == c.messages.size();
    for (size_t i = 0; same && i < messages.size(); ++i)
      same = messages[i].text == c.messages[i].text && messages[i].cut == c.messages[i].cut;
    EXPECT_TRUE(same) << "got " << Describe(messages) << "\nwant " << Describe(c.messages);
    EXPECT_EQ(framer.Pending(), c.pending);
  }
}

TEST(SimFraming, ALongMessageInSmallReadsIsExaminedOnce) {
  // 1.5 MB in 100-byte reads: looking for the NUL from the message's start on every
  // read would examine about 11 GB.
  const std::string message(1500000, 'm');
  MessageFramer framer;
  std::vector<Cut> messages;
  for (size_t offset = 0; offset < message.size(); offset += 100) {
    framer.Append(std::string_view(message).substr(offset, 100));
    // No NUL has arrived yet, so no read may produce a message.
    ASSERT_FALSE(framer.Next().has_value()) << "at " << offset;
  }
  framer.Append(Nul() + "next");
  auto whole = framer.Next();
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->text.size(), message.size());
  EXPECT_FALSE(framer.Next().has_value());
  // Each byte is scanned once: the 1500000 message bytes, its NUL and the four bytes of "next".
  // Those four remain pending.
  EXPECT_EQ(framer.BytesExamined(), message.size() + 1 + 4);
  EXPECT_EQ(framer.Pending(), 4u);
}

TEST(SimFraming, ManySmallMessagesBehindAnUnfinishedOneAreExaminedOnce) {
  // Small requests in tiny reads, each read ending inside the next request.
  std::string stream;
  for (int i = 0; i < 20000; ++i)
    stream += "request " + std::to_string(i) + Nul();
  MessageFramer framer;
  size_t handed_out = 0;
  // Seven-byte reads, so most reads end partway through a request.
  for (size_t offset = 0; offset < stream.size(); offset += 7) {
    framer.Append(std::string_view(stream).substr(offset, 7));
    while (auto message = framer.Next()) {
      ASSERT_EQ(message->text, "request " + std::to_string(handed_out));
      ++handed_out;
    }
  }
  EXPECT_EQ(handed_out, 20000u);
  // Exactly the stream's length: nothing was scanned twice across reads.
  EXPECT_EQ(framer.BytesExamined(), stream.size());
  EXPECT_EQ(framer.Pending(), 0u);
}

}  // namespace
}  // namespace ovsim
