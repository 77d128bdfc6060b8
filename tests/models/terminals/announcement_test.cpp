// Reading a terminal's announcement into the record the page keeps.
#include "models/terminals/announcement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// One datagram and the record fields it should produce. Any field a case leaves out defaults to
// empty, so a case that gives only its datagram (such as "not_json") expects every parsed field to
// be empty.
struct AnnouncementCase {
  const char* name;
  std::string datagram;
  // Expected fields; the address, time and text are checked for every case.
  std::string server = {}, version = {}, mac = {}, serialNumber = {}, type = {};
};

// googletest calls PrintTo to label a parameter in its output; printing only the name keeps
// datagrams that contain NULs or high bytes out of test names and failure messages.
void PrintTo(const AnnouncementCase& c, std::ostream* out) {
  *out << c.name;
}

class AnnouncementTest : public testing::TestWithParam<AnnouncementCase> {};

TEST_P(AnnouncementTest, FillsTheRecordFromTheText) {
  const AnnouncementCase& c = GetParam();
  // The sender address and arrival time are passed in and copied through unchanged. Every case
  // here must still give a record, even for text that is not JSON, because only an empty text is
  // refused (see the test further down).
  const std::optional<DeviceInfo> info = ReadAnnouncement(c.datagram, "192.168.1.23", 4242);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->deviceIp, "192.168.1.23");
  EXPECT_EQ(info->arrivalTime, 4242u);
  // The kept text is compared with AnnouncementText applied to the same datagram. The cut at the
  // first NUL and at 1023 bytes is therefore tested on its own below, and each case here only
  // checks that the record stores that cut text.
  EXPECT_EQ(info->announcementText, std::string(AnnouncementText(c.datagram)));
  EXPECT_EQ(info->serverAddress, c.server);
  EXPECT_EQ(info->version, c.version);
  EXPECT_EQ(info->mac, c.mac);
  EXPECT_EQ(info->serialNumber, c.serialNumber);
  EXPECT_EQ(info->type, c.type);
}

// Traced examples: uuid "abcd1234ef567890ab12" keeps its last sixteen characters, upper-cased in
// ASCII only, giving "1234EF567890AB12". A 40-byte version keeps 31 bytes and a 200-byte host
// keeps 127. A mac of 30 'm' followed by a two-byte character keeps just the 30 'm', because
// taking one more byte would split the pair.
INSTANTIATE_TEST_SUITE_P(
    Announcements, AnnouncementTest,
    testing::Values(
        AnnouncementCase{"all_five_members",
                         R"({"host":"tcp://10.0.0.5:9000","version":"V1.2","type":"F1",)"
                         R"("mac":"00:11:22:33:44:55","uuid":"abcd1234ef567890ab12"})",
                         "10.0.0.5:9000", "V1.2", "00:11:22:33:44:55", "1234EF567890AB12", "F1"},
        AnnouncementCase{"host_without_scheme_stays", R"({"host":"10.0.0.5"})", "10.0.0.5"},
        // Only a leading scheme goes: cutting six bytes off any value that holds
        // "tcp://" somewhere would show a mangled address.
        AnnouncementCase{"scheme_elsewhere_stays", R"({"host":"udp:tcp://10.0.0.5"})",
                         "udp:tcp://10.0.0.5"},
        AnnouncementCase{"scheme_alone_leaves_nothing", R"({"host":"tcp://"})", ""},
        AnnouncementCase{"short_uuid_in_upper_case", R"({"uuid":"a1b2c3"})", "", "", "", "A1B2C3"},
        AnnouncementCase{"uuid_of_sixteen_stays_whole", R"({"uuid":"0123456789abcdef"})", "", "",
                         "", "0123456789ABCDEF"},
        AnnouncementCase{"names_in_any_case", R"({"VERSION":"V2","Mac":"m","tYpE":"t"})", "", "V2",
                         "m", "", "t"},
        AnnouncementCase{"number_value_leaves_the_field_empty", R"({"version":2,"type":"t"})", "",
                         "", "", "", "t"},
        AnnouncementCase{"first_member_of_a_name_counts",
                         R"({"Version":"first","version":"second"})", "", "first"},
        AnnouncementCase{"first_member_counts_even_when_not_a_string",
                         R"({"version":null,"version":"second"})"},
        AnnouncementCase{"other_members_ignored", R"({"extra":{"version":"x"},"mac":"m"})", "", "",
                         "m"},
        AnnouncementCase{"byte_order_mark_skipped", "\xEF\xBB\xBF{\"mac\":\"m\"}", "", "", "m"},
        AnnouncementCase{"text_after_the_object_ignored", R"({"mac":"m"} trailing)", "", "", "m"},
        AnnouncementCase{"not_json", "hello"},
        AnnouncementCase{"json_array_is_not_an_object", R"([{"mac":"m"}])"},
        AnnouncementCase{"json_string_is_not_an_object", R"("mac")"},
        AnnouncementCase{"text_ends_at_its_nul", "{\"mac\":\"m\"}\0{\"type\":\"t\"}"s, "", "", "m"},
        AnnouncementCase{"ascii_only_upper_case_in_uuid", "{\"uuid\":\"ab\xB0\x61\"}", "", "", "",
                         "AB\xB0\x61"},
        AnnouncementCase{"long_values_cut_to_their_capacity",
                         R"({"version":")" + std::string(40, 'v') + R"(","host":")" +
                             std::string(200, 'h') + R"("})",
                         std::string(127, 'h'), std::string(31, 'v')},
        AnnouncementCase{"cut_never_splits_a_double_byte_character",
                         "{\"mac\":\"" + std::string(30, 'm') + "\xC4\xE3\"}", "", "",
                         std::string(30, 'm')}));

TEST(AnnouncementText, EndsAtTheFirstNulAndTakesAtMost1023Bytes) {
  EXPECT_EQ(AnnouncementText("abc\0def"s), "abc");
  // With no NUL in 2000 bytes, the text is simply the first 1023 of them.
  EXPECT_EQ(AnnouncementText(std::string(2000, 'x')), std::string(1023, 'x'));
  // A NUL past the 1023 bytes that count changes nothing.
  EXPECT_EQ(AnnouncementText(std::string(1023, 'x') + '\0'), std::string(1023, 'x'));
  // An empty datagram gives an empty text, with no error.
  EXPECT_EQ(AnnouncementText(""), "");
}

// A text that is empty after the cut at its first NUL gives no record at all, even when a full
// JSON object follows the NUL. Text that merely fails to parse still gives a record.
TEST(ReadAnnouncement, AnEmptyTextIsIgnored) {
  EXPECT_FALSE(ReadAnnouncement("", "10.0.0.1", 0).has_value());
  EXPECT_FALSE(ReadAnnouncement("\0{\"mac\":\"m\"}"s, "10.0.0.1", 0).has_value());
}

TEST(ReadAnnouncement, ALongDatagramKeepsItsFirst1023BytesAsText) {
  const std::string datagram = R"({"mac":"m","pad":")" + std::string(1100, 'p') + R"("})";
  // The fields are read from the 1023-byte text that is kept, not from the whole datagram. So
  // "mac" is lost although it is the first member.
  const std::optional<DeviceInfo> info = ReadAnnouncement(datagram, "10.0.0.1", 0);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->announcementText, datagram.substr(0, 1023));
  // The cut text is no JSON object any more.
  EXPECT_EQ(info->mac, "");
}

}  // namespace
