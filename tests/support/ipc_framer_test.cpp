/*
 * Checks that IpcFramer splits a NUL-separated byte stream into the same messages however the
 * stream is cut into receives. Frame drives the framer in a fixed order: while nothing is pending
 * it copies at most Want() bytes into Space() and reports them with Received. Examine then says
 * whether a message is complete, Length and Message hand it out, and Clear starts the next. A
 * receive of zero bytes stands for the end of the connection, after which whatever was collected
 * is handed out.
 */
#include "support/ipc_framer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Feeds stream as the endpoint's receive thread does, each receive taking at
// most `piece` bytes, and returns the messages handed out (the rest last, as
// when the connection ends).
std::vector<std::string> Frame(const std::string& stream, int msgBufSize, int chunkSize,
                               size_t piece) {
  std::vector<char> message(static_cast<size_t>(msgBufSize));
  std::vector<char> chunk(static_cast<size_t>(chunkSize));
  IpcFramer framer(message.data(), msgBufSize, chunk.data(), chunkSize);
  std::vector<std::string> messages;
  size_t pos = 0;
  bool open = true;
  while (open) {
    for (;;) {
      if (framer.Pending() == 0) {
        // Each receive is bounded by what the framer can still take, the piece size and the bytes
        // left; for example, Want 7, piece 3 and 10 bytes left take 3.
        const size_t take =
            std::min({static_cast<size_t>(framer.Want()), piece, stream.size() - pos});
        memcpy(framer.Space(), stream.data() + pos, take);
        pos += take;
        framer.Received(static_cast<int>(take));
        // Received(0) is still reported before the loop stops, so the collected rest comes out as
        // the last message.
        if (take == 0) {
          open = false;
          break;
        }
      }
      if (framer.Examine())
        break;
    }
    // Zero-length results, as from doubled NULs, are never recorded.
    if (framer.Length() > 0)
      messages.emplace_back(framer.Message());
    framer.Clear();
  }
  return messages;
}

struct FramingCase {
  const char* name;
  std::string stream;
  int msgBufSize;
  std::vector<std::string> messages;
};

class IpcFramerTest : public testing::TestWithParam<FramingCase> {};

TEST_P(IpcFramerTest, GivesTheSameMessagesForEveryReceiveSize) {
  // A piece of 1000 exceeds every stream here, so it leaves Want and the remaining bytes as the
  // only bounds.
  for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{1000}})
    EXPECT_EQ(Frame(GetParam().stream, GetParam().msgBufSize, 16, piece), GetParam().messages)
        << "receives of " << piece << " bytes";
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Streams, IpcFramerTest,
    testing::Values(FramingCase{"TwoMessages", "ab\0cd\0"s, 64, {"ab", "cd"}},
                    FramingCase{"EmptyMessagesDropped", "\0\0ab\0\0\0c\0"s, 64, {"ab", "c"}},
                    // Capacity 8 holds 7 bytes: a longer text comes in pieces of 7.
                    FramingCase{"LongTextCutAtCapacity",
                                "0123456789abcdefXY\0z\0"s,
                                8,
                                {"0123456", "789abcd", "efXY", "z"}},
                    // A text of exactly the capacity: its NUL then ends an empty message.
                    FramingCase{"TextOfExactlyCapacity", "0123456\0z\0"s, 8, {"0123456", "z"}},
                    FramingCase{
                        "RestHandedOutWhenTheConnectionEnds", "ab\0cde"s, 64, {"ab", "cde"}}),
    [](const testing::TestParamInfo<FramingCase>& info) { return std::string(info.param.name); });

TEST(IpcFramer, NeverAsksForMoreThanTheMessageBufferCanStillTake) {
  std::vector<char> message(8);
  std::vector<char> chunk(16);
  IpcFramer framer(message.data(), 8, chunk.data(), 16);
  EXPECT_EQ(framer.Want(), 7);
  memcpy(framer.Space(), "abcde", 5);
  framer.Received(5);
  EXPECT_FALSE(framer.Examine());
  EXPECT_EQ(framer.Want(), 2);
}

}  // namespace
