/*
 * Checks the channel logger: ov_log_enabled decides per channel from an environment variable it
 * reads on every call, and OV_LOG formats into the shared ov_log_buffer only for an enabled
 * channel. It then prints one line of timestamp, optional millisecond tick, padded tag and
 * message. OV_LOG_CONSOLE and OV_LOG_CALLBACK choose whether and how the line is printed, and
 * OV_LOG_MS adds the tick. ScopedEnvironment sets each named variable, or unsets it for nullptr.
 * LogCapture collects the printed lines while it lives; without one the line goes to standard
 * output.
 */
#include "support/ov_log.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>

#include "common/log_capture.h"

namespace {

using ovtest::LogCapture;
using ovtest::ScopedEnvironment;

// Matches "[YYYY/MM/DD HH:MM:SS]", 21 characters; with its following blank that makes the 22
// characters TagTest skips.
const char* const kTimestamp = R"(\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\])";

struct ChannelCase {
  const char* channel;
  const char* environment;  // value of the channel's variable, nullptr for unset
  bool enabled;
};

class ChannelTest : public testing::TestWithParam<ChannelCase> {};

// OV_INFO, OV_WARN and OV_ERROR are on whatever their variable holds, even "0". Any other channel
// is on only when its variable is exactly "1", so "true", "01", "1 " and "" are all off. Names are
// matched case-sensitively, so "ov_info" is not a fixed channel.
TEST_P(ChannelTest, EnabledOnlyForFixedChannelsOrExactlyOne) {
  const ChannelCase& c = GetParam();
  ScopedEnvironment environment({{c.channel, c.environment}});
  EXPECT_EQ(ov_log_enabled(c.channel), c.enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, ChannelTest,
    testing::Values(ChannelCase{"OV_INFO", nullptr, true}, ChannelCase{"OV_WARN", nullptr, true},
                    ChannelCase{"OV_ERROR", nullptr, true}, ChannelCase{"OV_ERROR", "0", true},
                    ChannelCase{"OV_IPC", nullptr, false}, ChannelCase{"OV_IPC", "1", true},
                    ChannelCase{"OV_IPC", "true", false}, ChannelCase{"OV_IPC", "01", false},
                    ChannelCase{"OV_IPC", "1 ", false}, ChannelCase{"OV_IPC", "", false},
                    ChannelCase{"ov_info", nullptr, false},
                    ChannelCase{"OV_LOG_CONSOLE", "true", false}));

// Unsetting the variable between two calls changes the answer, so the value is not cached after
// the first lookup.
TEST(OvLog, EnvironmentIsReadAtEveryTest) {
  ScopedEnvironment environment({{"OV_IPC", "1"}});
  EXPECT_TRUE(ov_log_enabled("OV_IPC"));
  environment.Set("OV_IPC", nullptr);
  EXPECT_FALSE(ov_log_enabled("OV_IPC"));
}

// Formats and prints one message through the library's own calling pattern.
std::vector<std::string> PrintOne(const char* channel, const std::string& message) {
  LogCapture capture;
  // The message goes through "%s" so a percent sign in it is printed, not taken as a directive.
  OV_LOG(channel, "%s", message.c_str());
  return capture.Lines();
}

TEST(OvLog, ConsoleLineIsTimestampTagMessageAndNewline) {
  // The callback and tick switches are unset so that neither changes the console format.
  ScopedEnvironment environment(
      {{"OV_LOG_CONSOLE", "1"}, {"OV_LOG_CALLBACK", nullptr}, {"OV_LOG_MS", nullptr}});
  auto lines = PrintOne("OV_INFO", "accept new socket");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(std::string("^") + kTimestamp +
                                                    R"( \[OV_INFO\]: accept new socket\n$)")))
      << lines[0];
}

TEST(OvLog, MillisecondTickFollowsTheTimestamp) {
  ScopedEnvironment environment({{"OV_LOG_CONSOLE", "1"}, {"OV_LOG_MS", "1"}});
  auto lines = PrintOne("OV_WARN", "w");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      lines[0], std::regex(std::string("^") + kTimestamp + R"( \[\d+ms\] \[OV_WARN\]: w\n$)")))
      << lines[0];
}

// With only the callback switch on, the line has no trailing newline.
TEST(OvLog, CallbackSwitchAloneWritesWithoutNewline) {
  ScopedEnvironment environment(
      {{"OV_LOG_CONSOLE", nullptr}, {"OV_LOG_CALLBACK", "1"}, {"OV_LOG_MS", nullptr}});
  auto lines = PrintOne("OV_ERROR", "boom");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      lines[0], std::regex(std::string("^") + kTimestamp + R"( \[OV_ERROR\]: boom$)")))
      << lines[0];
}

TEST(OvLog, NothingIsPrintedWithoutConsoleOrCallbackAndTheBufferKeepsTheMessage) {
  ScopedEnvironment environment(
      {{"OV_LOG_CONSOLE", "true"}, {"OV_LOG_CALLBACK", nullptr}, {"OV_IPC", "1"}});
  auto lines = PrintOne("OV_IPC", "[]ipc send start");
  EXPECT_TRUE(lines.empty());
  EXPECT_STREQ(ov_log_buffer, "[]ipc send start");
}

TEST(OvLog, DisabledChannelIsNotEvenFormatted) {
  ScopedEnvironment environment({{"OV_LOG_CONSOLE", "1"}, {"OV_IPC", nullptr}});
  // The buffer is preset so that an unchanged value proves OV_LOG never formatted for the off
  // channel.
  snprintf(ov_log_buffer, sizeof ov_log_buffer, "untouched");
  auto lines = PrintOne("OV_IPC", "trace");
  EXPECT_TRUE(lines.empty());
  EXPECT_STREQ(ov_log_buffer, "untouched");
}

struct TagCase {
  const char* channel;
  const char* expectedTagAndGap;  // what stands between the timestamp's blank and the message
};

class TagTest : public testing::TestWithParam<TagCase> {};

// "[OV_A]:" is 7 characters and gets one blank to reach 8, while "[OV_IPC]:" is 9 and gets none. A
// 19-character channel name is cut to its first 16, "OV_ABCDEFGHIJKLM", before the brackets are
// added.
TEST_P(TagTest, TagIsCutTo16AndPaddedTo8) {
  ScopedEnvironment environment(
      {{"OV_LOG_CONSOLE", "1"}, {"OV_LOG_MS", nullptr}, {GetParam().channel, "1"}});
  auto lines = PrintOne(GetParam().channel, "m");
  ASSERT_EQ(lines.size(), 1u);
  // "[YYYY/MM/DD HH:MM:SS] " is 22 characters.
  EXPECT_EQ(lines[0].substr(22), std::string(GetParam().expectedTagAndGap) + " m\n");
}

INSTANTIATE_TEST_SUITE_P(Tags, TagTest,
                         testing::Values(TagCase{"OV_A", "[OV_A]: "},
                                         TagCase{"OV_IPC", "[OV_IPC]:"},
                                         TagCase{"OV_ABCDEFGHIJKLMNOPQ", "[OV_ABCDEFGHIJKLM]:"}));

TEST(OvLog, LongMessageAndLineAreCutTo2047Bytes) {
  ScopedEnvironment environment({{"OV_LOG_CONSOLE", "1"}, {"OV_LOG_MS", nullptr}});
  LogCapture capture;
  const std::string message(3000, 'x');
  OV_LOG("OV_INFO", "%s", message.c_str());
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 1u);
  // The line is cut to 2047 bytes, then gets its newline.
  EXPECT_EQ(lines[0].size(), 2048u);
  EXPECT_EQ(lines[0].back(), '\n');
  EXPECT_EQ(lines[0].substr(22, 11), "[OV_INFO]: ");
  EXPECT_EQ(lines[0].substr(33, 2047 - 33), std::string(2047 - 33, 'x'));
}

TEST(OvLog, DefaultOutputIsStandardOutput) {
  ScopedEnvironment environment({{"OV_LOG_CONSOLE", "1"}, {"OV_LOG_MS", nullptr}});
  testing::internal::CaptureStdout();
  OV_LOG("OV_INFO", "to stdout %d", 7);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::regex_match(
      out, std::regex(std::string("^") + kTimestamp + R"( \[OV_INFO\]: to stdout 7\n$)")))
      << out;
}

// A line mixed with the other thread's text would fail the whole-line pattern. next[] checks that
// each thread's numbers arrive as 0, 1, 2 and so on, and 2 × 2000 lines must all arrive.
TEST(OvLog, LinesFromTwoThreadsNeverMix) {
  ScopedEnvironment environment({{"OV_LOG_CONSOLE", "1"}, {"OV_LOG_MS", "1"}});
  LogCapture capture;
  constexpr int kLines = 2000;
  auto writer = [](char letter) {
    const std::string body(300, letter);
    for (int i = 0; i < kLines; ++i)
      OV_LOG("OV_INFO", "%c%d %s", letter, i, body.c_str());
  };
  std::thread a(writer, 'a');
  std::thread b(writer, 'b');
  a.join();
  b.join();
  const std::regex whole(std::string("^") + kTimestamp +
                         R"( \[\d+ms\] \[OV_INFO\]: ([ab])(\d+) (a{300}|b{300})\n$)");
  int next[2] = {0, 0};
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u * kLines);
  for (const auto& line : lines) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
    const int who = match[1] == "a" ? 0 : 1;
    // The body's letter must match the prefix letter, so a body cannot belong to the other
    // thread's line.
    EXPECT_EQ(match[3].str()[0], match[1].str()[0]);
    EXPECT_EQ(std::stoi(match[2]), next[who]++);  // each thread's lines in its own order
  }
}

}  // namespace
