/*
 * Tests turning three Wi-Fi fields (network name, encryption type, password) into one line that
 * runs the terminal's start script in the background, and sending that line as a shell_cmd
 * request. QuoteShellArgument leaves words made of a small set of characters bare and puts
 * anything else in single quotes. BuildWifiCommandLine converts each field to the code page,
 * refuses a field that is too long or holds a character the code page lacks, and joins the quoted
 * words. ConnectWifi logs the line or the refusal and sends only accepted lines, each with seq 0.
 * A simulator session checks that the shell splits the line back into exactly the three fields.
 */
#include "models/adapter/wifi_command.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/connected_session.h"
#include "common/sim_session.h"
#include "common/wire_text.h"
#include "support/text_encoding.h"

namespace {

using ovtest::WithNul;

// The cmd member is given as it appears in the printed JSON, so callers pass backslashes already
// doubled by JSON escaping, as the second expected request in the connect test shows.
std::string ShellWire(const std::string& cmdAsPrinted) {
  return ovtest::RequestWire("shell_cmd", 0, {ovtest::StringMember("cmd", cmdAsPrinted)});
}

TEST(QuoteShellArgument, PlainWordsStayBareEverythingElseIsSingleQuoted) {
  // Letters, digits and the characters -_.@%+=:,/ stay bare. The empty text becomes '' so it still
  // takes an argument place. A single quote inside is written as '\'': close the quote, add an
  // escaped quote, reopen. For example, it's becomes 'it'\''s'.
  const std::pair<std::string, std::string> cases[] = {
      {"home", "home"},
      {"WPA2PSK", "WPA2PSK"},
      {"a-Z_0.9@%+=:,/", "a-Z_0.9@%+=:,/"},
      {"", "''"},
      {"my net", "'my net'"},
      {"x; reboot", "'x; reboot'"},
      {"it's", "'it'\\''s'"},
      {"'", "''\\'''"},
      {"$HOME", "'$HOME'"},
      {"`id`", "'`id`'"},
      {"a\\b", "'a\\b'"},
      {"a\"b", "'a\"b'"},
      {"#x", "'#x'"},
      {"~x", "'~x'"},
      {"*", "'*'"},
      {"a&", "'a&'"},
      {"a\nb", "'a\nb'"},
      {"\xC4\xE3\xBA\xC3", "'\xC4\xE3\xBA\xC3'"},  // 你好 in GBK
  };
  for (const auto& [bytes, word] : cases)
    EXPECT_EQ(QuoteShellArgument(bytes), word) << "'" << bytes << "'";
}

TEST(WifiCommandLine, OrdinaryFieldsGiveTheScriptLineUnchanged) {
  const WifiCommandLine built = BuildWifiCommandLine({u"office-5G", u"WPA2PSK", u"s3cret.pw"});
  EXPECT_EQ(built.refusal, nullptr);
  // The & right after the last word puts the script in the background; the fields stay bare
  // because they hold only plain-word characters.
  EXPECT_EQ(built.line, "/customer/start_wifi3.sh office-5G WPA2PSK s3cret.pw&");
}

TEST(WifiCommandLine, NoEncryptionTypeKeepsItsArgumentPlace) {
  const WifiCommandLine built = BuildWifiCommandLine({u"office", u"", u"pw"});
  // The empty encryption type is written as '' so the password remains the script's third
  // argument.
  EXPECT_EQ(built.line, "/customer/start_wifi3.sh office '' pw&");
}

TEST(WifiCommandLine, FieldsLongerThanTheScriptTakesAreRefused) {
  const std::u16string longest(63, u'n');
  // Two bytes a character in the code page: 31 of them and one ASCII byte make 63.
  const std::u16string chinese63 = std::u16string(31, u'\u4E2D') + u"x";
  // 32 characters give 64 code-page bytes, one past the limit, so the limit counts bytes and not
  // characters.
  const std::u16string chinese64 = std::u16string(32, u'\u4E2D');
  struct Case {
    WifiFields fields;
    const char* refusal;
  };
  // The name and password may take 63 bytes and the encryption type 15. The first two rows sit
  // exactly at those limits and are accepted.
  const Case cases[] = {
      {{longest, std::u16string(15, u'e'), longest}, nullptr},
      {{chinese63, u"WPA", chinese63}, nullptr},
      {{longest + u"n", u"WPA", u"pw"}, "wifi network name is more than 63 bytes, nothing sent\n"},
      {{chinese64, u"WPA", u"pw"}, "wifi network name is more than 63 bytes, nothing sent\n"},
      {{u"n", std::u16string(16, u'e'), u"pw"},
       "wifi encryption type is more than 15 bytes, nothing sent\n"},
      {{u"n", u"WPA", longest + u"p"}, "wifi password is more than 63 bytes, nothing sent\n"},
      {{u"n", u"WPA", chinese64}, "wifi password is more than 63 bytes, nothing sent\n"},
      // The network name is checked first.
      {{chinese64, std::u16string(16, u'e'), chinese64},
       "wifi network name is more than 63 bytes, nothing sent\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal ? c.refusal : "accepted");
    const WifiCommandLine built = BuildWifiCommandLine(c.fields);
    if (c.refusal == nullptr) {
      EXPECT_EQ(built.refusal, nullptr);
      EXPECT_FALSE(built.line.empty());
    } else {
      EXPECT_STREQ(built.refusal, c.refusal);
      // A refusal always comes with an empty line, so the caller has nothing to send.
      EXPECT_EQ(built.line, "");
    }
  }
}

class ConnectWifiTest : public ovtest::ConnectedSession {};

TEST_F(ConnectWifiTest, LogsTheLineThenSendsItWithSeqZeroEveryTime) {
  // No counter is passed, so both requests carry seq 0. Their order on the wire follows the order
  // of the calls.
  ConnectWifi(session, {u"home", u"WPA", u"pw"});
  ConnectWifi(session, {u"my home", u"WPA2PSK", u"it's"});
  const std::string expected =
      WithNul(ShellWire("/customer/start_wifi3.sh home WPA pw&")) +
      WithNul(ShellWire("/customer/start_wifi3.sh 'my home' WPA2PSK 'it'\\\\''s'&"));
  EXPECT_EQ(Received(expected), expected);
  EXPECT_EQ(Pane(),
            "/customer/start_wifi3.sh home WPA pw&\r\n"
            "/customer/start_wifi3.sh 'my home' WPA2PSK 'it'\\''s'&\r\n");
}

TEST_F(ConnectWifiTest, ARefusedFieldIsLoggedAndNothingIsSent) {
  // A 64-byte name is refused. The refusal is logged with a CRLF and nothing is sent, and the next
  // call still sends normally.
  ConnectWifi(session, {std::u16string(64, u'n'), u"WPA", u"pw"});
  ConnectWifi(session, {u"home", u"WPA", u"pw"});
  const std::string expected = WithNul(ShellWire("/customer/start_wifi3.sh home WPA pw&"));
  EXPECT_EQ(Received(expected), expected);
  EXPECT_EQ(Pane(),
            "wifi network name is more than 63 bytes, nothing sent\r\n"
            "/customer/start_wifi3.sh home WPA pw&\r\n");
}

// The window logs the refusal in its own language; the English lines are the
// command line's.
TEST_F(ConnectWifiTest, ARefusalIsLoggedInTheWindowsLanguage) {
  // The language argument picks the refusal text: here the password refusal is in Simplified
  // Chinese and the encryption-type refusal in Japanese.
  ConnectWifi(session, {u"home", u"WPA", std::u16string(64, u'p')},
              LayoutLanguage::SimplifiedChinese);
  ConnectWifi(session, {u"home", std::u16string(16, u't'), u"pw"}, LayoutLanguage::Japanese);
  EXPECT_EQ(Pane(),
            "wifi密码超过63字节，未发送\r\n"
            "wifi暗号化方式が15バイトを超えています。送信しませんでした\r\n");
  // With English, WifiRefusalLine gives back text equal to each log constant, so the English pane
  // lines are the constants themselves.
  for (const char* line :
       {kLogWifiNetworkNameTooLong, kLogWifiEncryptionTypeTooLong, kLogWifiPasswordTooLong})
    EXPECT_STREQ(WifiRefusalLine(line, LayoutLanguage::English), line);
}

// A character the code page lacks would join another network: refused with
// its field, before the lengths (63 emoji would pass them as 63 "?"). The
// shell-syntax trail bytes are harmless here, inside quotes.
TEST(WifiCommandLine, ACharacterTheCodePageLacksIsRefusedWithItsField) {
  // Each emoji takes two UTF-16 units, so the text is 126 units long.
  const std::u16string emoji63 = [] {
    std::u16string text;
    for (int i = 0; i < 63; ++i)
      text += u"😀";
    return text;
  }();
  struct Case {
    const char* name;
    WifiFields fields;
    std::optional<WifiField> field;
    char32_t codePoint;
    size_t offset;
  };
  // The offset counts UTF-16 units within the field. "café" is four units, so the emoji in the
  // name is at 4, and the lone surrogate after "WPA" is at 3. In the first row the password also
  // fails, but the name is reported.
  const Case cases[] = {
      {"emoji in the name", {u"café😀", u"WPA", u"ñ€"}, WifiField::NetworkName, U'😀', 4},
      {"n tilde in the password", {u"café", u"WPA", u"ñ€"}, WifiField::Password, U'ñ', 0},
      {"lone surrogate in the type",
       {u"home", u"WPA\xDC00", u"pw"},
       WifiField::EncryptionType,
       0xDC00,
       3},
      {"63 emoji", {emoji63, u"WPA", u"pw"}, WifiField::NetworkName, U'😀', 0},
      {"gbk and shell bytes are fine", {u"東淺嘸", u"WPA", u"é€"}, std::nullopt, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WifiCommandLine built = BuildWifiCommandLine(c.fields);
    ASSERT_EQ(built.unwritable.has_value(), c.field.has_value());
    if (!c.field) {
      // Every character here has a code-page form, so the line carries those bytes inside single
      // quotes and no character is reported.
      EXPECT_EQ(built.line, "/customer/start_wifi3.sh '\x96|\x9C\\\x87`' WPA '\xA8\xA6\x80'&");
      continue;
    }
    EXPECT_EQ(built.unwritableField, *c.field);
    EXPECT_EQ(built.unwritable->codePoint, c.codePoint);
    EXPECT_EQ(built.unwritable->offset, c.offset);
    // An unwritable character sets no refusal text. It is reported through unwritable and
    // unwritableField, and the line stays empty.
    EXPECT_EQ(built.refusal, nullptr);
    EXPECT_EQ(built.line, "");
  }
}

TEST_F(ConnectWifiTest, AFieldTheCodePageCannotWriteSendsAndLogsNothing) {
  // Unlike a length refusal, this puts nothing in the pane: only the second call is logged and
  // sent.
  ConnectWifi(session, {u"café😀", u"WPA", u"pw"});
  ConnectWifi(session, {u"home", u"WPA", u"pw"});
  const std::string expected = WithNul(ShellWire("/customer/start_wifi3.sh home WPA pw&"));
  EXPECT_EQ(Received(expected), expected);
  EXPECT_EQ(Pane(), "/customer/start_wifi3.sh home WPA pw&\r\n");
}

// What the terminal's script receives: the simulator splits the line as a
// POSIX shell would and answers with the argument vector.
struct ArgumentCase {
  const char* name;
  WifiFields fields;
};

// Lets gtest show the case name for a failing parameter instead of the fields' raw text.
void PrintTo(const ArgumentCase& c, std::ostream* out) {
  *out << c.name;
}

class WifiArgumentsTest : public testing::TestWithParam<ArgumentCase> {};

// The simulator answers shell_cmd_rsp with the words it split out of the line. The test passes
// only if the quoting lets the shell rebuild exactly the script path and the three code-page
// fields.
TEST_P(WifiArgumentsTest, TheScriptGetsExactlyTheThreeFields) {
  ovtest::SimSession terminal;
  ASSERT_TRUE(terminal.Connected());
  const WifiFields& fields = GetParam().fields;
  ConnectWifi(terminal.session, fields);
  const std::string answer = terminal.NextAnswer();

  JsonPtr expected(cJSON_CreateObject());
  cJSON_AddStringToObject(expected.get(), "type", "shell_cmd_rsp");
  cJSON_AddNumberToObject(expected.get(), "seq", 0);
  cJSON_AddNumberToObject(expected.get(), "code", 0);
  cJSON* words = cJSON_AddArrayToObject(expected.get(), "words");
  for (const std::u16string* field :
       {&fields.networkName, &fields.encryptionType, &fields.password}) {
    // Each field is converted with WideToAnsi, the same code-page form that BuildWifiCommandLine
    // writes, so the comparison is made byte for byte.
    cJSON_AddItemToArray(words, cJSON_CreateString(WideToAnsi(*field).c_str()));
  }
  // The script path is inserted at the front after the fields, so it becomes the first word.
  cJSON_InsertItemInArray(words, 0, cJSON_CreateString("/customer/start_wifi3.sh"));
  cJSON_AddBoolToObject(expected.get(), "background", true);
  // cJSON_PrintUnformatted returns memory that the caller releases with cJSON_free, two lines
  // below.
  char* printed = cJSON_PrintUnformatted(expected.get());
  EXPECT_EQ(answer, printed);
  cJSON_free(printed);
}

// The cases cover each kind of shell syntax: quotes, separators, expansions, operators, globs,
// backslashes and control characters. Empty fields must still arrive as empty words, and a
// trailing & must stay part of a field.
INSTANTIATE_TEST_SUITE_P(
    Fields, WifiArgumentsTest,
    testing::Values(ArgumentCase{"plain", {u"office", u"WPA2PSK", u"secret"}},
                    ArgumentCase{"blank", {u"my home net", u"WPA", u"two words"}},
                    ArgumentCase{"empty", {u"", u"", u""}},
                    ArgumentCase{"empty_encryption", {u"home", u"", u"pw"}},
                    ArgumentCase{"quote", {u"Bob's", u"WPA", u"'''"}},
                    ArgumentCase{"double_quote", {u"say \"hi\"", u"WPA", u"\"\\\""}},
                    ArgumentCase{"semicolon", {u"x; reboot", u"WPA; rm -rf /", u";"}},
                    ArgumentCase{"dollar", {u"$HOME", u"$(reboot)", u"pa$$word${IFS}"}},
                    ArgumentCase{"backquote", {u"`reboot`", u"WPA", u"a`id`b"}},
                    ArgumentCase{"operators", {u"a|b&&c||d", u"<in", u">out & x"}},
                    ArgumentCase{"comment_and_tilde", {u"#home", u"~root", u"*?[a]"}},
                    ArgumentCase{"backslash", {u"a\\", u"\\n", u"\\'"}},
                    ArgumentCase{"newline_and_tab", {u"a\nreboot", u"\t", u"b\r\n"}},
                    ArgumentCase{"trailing_ampersand", {u"net&", u"&", u"pw &"}},
                    // GBK characters whose second byte is "|", "\" and "`".
                    ArgumentCase{"non_ascii", {u"咖啡店 5G", u"億乗", u"乣密码"}}),
    [](const testing::TestParamInfo<ArgumentCase>& info) { return info.param.name; });

}  // namespace
