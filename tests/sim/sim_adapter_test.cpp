// The simulator's side of the protocol adapter and language pages: protocol
// and language requests, shell command lines split into words without running
// them, and package uploads decoded and summed.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <string>
#include <utility>
#include <vector>

#include "common/sim_process.h"
#include "sim/package_check.h"
#include "sim/shell_words.h"
#include "sim/sim_test_support.h"

namespace ovtest {
namespace {

using ovsim::SplitShellWords;

// A request with string members after "type", "version" and "seq", on one line.
std::string Request(const char* type, int seq,
                    const std::vector<std::pair<const char*, std::string>>& members = {}) {
  // Members are added in call order and cJSON_PrintUnformatted prints them in that order, so every
  // request reads type, version, seq, then the extra members, all on one line.
  cJSON* request = cJSON_CreateObject();
  cJSON_AddStringToObject(request, "type", type);
  cJSON_AddStringToObject(request, "version", "1.0");
  cJSON_AddNumberToObject(request, "seq", seq);
  // Every extra member is added as a string; a request whose member must be another JSON type,
  // like the numeric proto_name in the protocol test, is written out by hand instead.
  for (const auto& [name, value] : members)
    cJSON_AddStringToObject(request, name, value.c_str());
  // The printed buffer is copied into a std::string before it is released with cJSON_free, and
  // cJSON_Delete then frees the whole object with its members.
  char* printed = cJSON_PrintUnformatted(request);
  std::string text = printed;
  cJSON_free(printed);
  cJSON_Delete(request);
  return text;
}

// A shell_cmd request carrying the line as its cmd string member; seq defaults to 0 for callers
// that do not check it.
std::string ShellRequest(const std::string& cmd, int seq = 0) {
  return Request("shell_cmd", seq, {{"cmd", cmd}});
}

// One row of the splitting table: the input line and either the words and background flag it must
// give or the exact error text.
struct SplitCase {
  const char* line;
  std::vector<std::string> words;
  // True only when the line ends in an unquoted & with nothing but blanks after it; an & anywhere
  // else, as in 'a & b' or 'a &&', is an error.
  bool background;
  const char* error;  // nullptr when the line is one simple command
};

// Each row is checked on its own: a line either splits into plain words, with quotes and
// backslashes removed and nothing expanded, or is refused with a message naming a construct a
// shell would treat specially, such as ';', '$' or an unquoted '*'.
TEST(ShellWords, SplitAsAPosixShellWouldWithoutRunningAnything) {
  // A '#' starts a comment only at the start of a word, so 'a#b' is one word while '#comment ;
  // reboot *' drops the rest of the line, control operator and pattern included; ''#x stays one
  // word because the empty quotes already began it.
  const SplitCase cases[] = {
      {"/customer/start_wifi3.sh home WPA pw&",
       {"/customer/start_wifi3.sh", "home", "WPA", "pw"},
       true,
       nullptr},
      {"a  \t b &  ", {"a", "b"}, true, nullptr},
      {"a b", {"a", "b"}, false, nullptr},
      {"", {}, false, nullptr},
      {"   ", {}, false, nullptr},
      {"s '' \"\"", {"s", "", ""}, false, nullptr},
      {"s 'a b' c'd'e", {"s", "a b", "cde"}, false, nullptr},
      {"s 'it'\\''s'", {"s", "it's"}, false, nullptr},
      {"s '$x `y` \\ \" ; | & < > ( ) #'", {"s", "$x `y` \\ \" ; | & < > ( ) #"}, false, nullptr},
      {"s 'a\nb'", {"s", "a\nb"}, false, nullptr},
      {"s \"a \\\" \\\\ \\$ \\` \\x 'q'\"", {"s", "a \" \\ $ ` \\x 'q'"}, false, nullptr},
      {"s \"a\\\nb\"", {"s", "ab"}, false, nullptr},
      {"s \"$\" \"a$ b\"", {"s", "$", "a$ b"}, false, nullptr},
      {"s a\\ b \\; \\& \\'", {"s", "a b", ";", "&", "'"}, false, nullptr},
      {"s a\\\nb", {"s", "ab"}, false, nullptr},
      {"s a$ $/ x=$", {"s", "a$", "$/", "x=$"}, false, nullptr},
      {"s {x} ! a~ a#b ] a]b", {"s", "{x}", "!", "a~", "a#b", "]", "a]b"}, false, nullptr},
      // Quoted or escaped pattern characters are ordinary.
      {"s '*.zip' \"?[ab]\" \\* \\? \\[ a\\*b",
       {"s", "*.zip", "?[ab]", "*", "?", "[", "a*b"},
       false,
       nullptr},
      {"s a #comment ; reboot *", {"s", "a"}, false, nullptr},
      {"s ''#x", {"s", "#x"}, false, nullptr},
      // A name with a blank, unquoted: two arguments.
      {"/customer/start_wifi3.sh my net WPA pw&",
       {"/customer/start_wifi3.sh", "my", "net", "WPA", "pw"},
       true,
       nullptr},
      // No encryption type, unquoted: the password takes its place.
      {"/customer/start_wifi3.sh home  pw&",
       {"/customer/start_wifi3.sh", "home", "pw"},
       true,
       nullptr},
      {"/customer/start_wifi3.sh x; reboot WPA pw&", {}, false, "control operator ;"},
      {"a | b", {}, false, "control operator |"},
      {"a || b", {}, false, "control operator ||"},
      {"a && b", {}, false, "control operator &&"},
      {"a & b", {}, false, "control operator & before the end of the line"},
      {"a &&", {}, false, "control operator &&"},
      {"a > f", {}, false, "redirection >"},
      {"a 2<f", {}, false, "redirection <"},
      {"a (b)", {}, false, "subshell ("},
      {"a b)", {}, false, "subshell )"},
      {"a\nreboot", {}, false, "newline outside quotes"},
      {"a `reboot`", {}, false, "command substitution `"},
      {"a $(reboot)", {}, false, "command substitution $( )"},
      {"a \"$(reboot)\"", {}, false, "command substitution $( ) inside double quotes"},
      {"a \"`reboot`\"", {}, false, "command substitution ` inside double quotes"},
      {"a $HOME", {}, false, "parameter expansion $"},
      {"a pa$$word", {}, false, "parameter expansion $"},
      {"a ${IFS}", {}, false, "parameter expansion $"},
      {"a $1", {}, false, "parameter expansion $"},
      {"a \"$x\"", {}, false, "parameter expansion $ inside double quotes"},
      {"a ~root", {}, false, "tilde expansion ~"},
      // Unquoted pattern characters: the words would be the terminal's matching file names.
      {"echo *.txt", {}, false, "pathname expansion *"},
      {"ls /customer/*", {}, false, "pathname expansion *"},
      {"a file?", {}, false, "pathname expansion ?"},
      {"a [ab]", {}, false, "pathname expansion ["},
      {"a x[", {}, false, "pathname expansion ["},
      {"a 'q'*", {}, false, "pathname expansion *"},
      {"a \"*\"?", {}, false, "pathname expansion ?"},
      {"a \\**", {}, false, "pathname expansion *"},
      {"a x=*", {}, false, "pathname expansion *"},
      {"a 'open", {}, false, "unterminated single quote"},
      {"a \"open", {}, false, "unterminated double quote"},
      {"a \"x\\\"", {}, false, "unterminated double quote"},
      {"a \\", {}, false, "backslash at the end of the line"},
  };
  // For error rows only ok and the message are compared; words and background are left unchecked
  // there.
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.line);
    const ovsim::ShellWords split = SplitShellWords(c.line);
    if (c.error != nullptr) {
      EXPECT_FALSE(split.ok);
      EXPECT_EQ(split.error, c.error);
      continue;
    }
    // Streaming split.error makes an unexpected refusal print its reason next to the line named by
    // SCOPED_TRACE.
    EXPECT_TRUE(split.ok) << split.error;
    EXPECT_EQ(split.words, c.words);
    EXPECT_EQ(split.background, c.background);
  }
}

// DecodeBase64 yields std::nullopt for any refused input and an empty string, not nullopt, for
// empty input; only the standard alphabet with '=' padding to a multiple of four is taken.
TEST(PackageCheck, StrictBase64) {
  // Worked example for the leftover-bits rows: 'YQ==' gives 'a' because Q is 16, whose low four
  // bits are zero, while 'YR==' differs only in R being 17, leaving a set bit that no output byte
  // holds.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"", std::string()},
      {"YQ==", std::string("a")},
      {"YWI=", std::string("ab")},
      {"YWJj", std::string("abc")},
      {"//79", std::string("\xFF\xFE\xFD")},
      {"AA==", std::string(1, '\0')},
      {"YQ=", std::nullopt},       // not a multiple of four
      {"YQ", std::nullopt},        // padding left out
      {"YR==", std::nullopt},      // bits left over that are not zero
      {"YWJ=", std::nullopt},      // likewise
      {"Y===", std::nullopt},      // three padding characters
      {"====", std::nullopt},      // padding only
      {"YQ==YQ==", std::nullopt},  // padding inside
      {"YW-j", std::nullopt},      // the URL alphabet
      {"YW_j", std::nullopt},
      {"YWJj\n", std::nullopt},  // a line break
      {"YW Jj", std::nullopt},
  };
  // Comparing the optionals checks both whether a case is accepted and which bytes it gives; the
  // quotes in the message make trailing blanks or line breaks visible.
  for (const auto& [text, bytes] : cases)
    EXPECT_EQ(ovsim::DecodeBase64(text), bytes) << "'" << text << "'";
}

// '123456789' giving cbf43926 is the usual CRC-32 check value, and the single zero byte summing
// differently from the empty input shows the length comes from the std::string, not from a
// terminating zero.
TEST(PackageCheck, Crc32IsZlibs) {
  EXPECT_EQ(ovsim::Crc32Hex("123456789"), "cbf43926");
  EXPECT_EQ(ovsim::Crc32Hex(""), "00000000");
  EXPECT_EQ(ovsim::Crc32Hex(std::string(1, '\0')), "d202ef8d");
}

TEST(SimAdapter, ProtocolAndLanguageAreStoredAndShownInEveryAnswer) {
  // The single connection lives for the whole test, so each step sees whatever the earlier steps
  // stored.
  SimProcess sim({"--listen", "127.0.0.1:0", "--reboot-ms", "100"});
  TerminalClient client(sim.Host(), sim.Port());
  struct Step {
    std::string request;
    std::string answer;
  };
  // Exactly 256 bytes, the longest name the simulator keeps; longest + "x" is one byte over.
  const std::string longest(256, 'p');
  // Steps run in order and depend on each other: after the refused seq 3, seq 4 still shows
  // 3rd_weigen, so a request with one bad member stores none of its members, not even the valid
  // 3rd_name "x"; likewise seq 8 still shows the 256-byte name after seq 7 was refused. Unlike the
  // protocol request, a language request without its member is an error.
  const Step steps[] = {
      // Neither member: nothing changes, the factory values show.
      {Request("set_adaptation_proto_req", 0),
       R"({"type":"set_adaptation_proto_rsp","seq":0,"code":0,"proto_name":"proto_green_server","3rd_name":"3rd_default"})"},
      {Request("set_adaptation_proto_req", 1,
               {{"proto_name", "proto_zaza_f800"}, {"3rd_name", "3rd_default"}}),
       R"({"type":"set_adaptation_proto_rsp","seq":1,"code":0,"proto_name":"proto_zaza_f800","3rd_name":"3rd_default"})"},
      {Request("set_adaptation_proto_req", 2, {{"3rd_name", "3rd_weigen"}}),
       R"({"type":"set_adaptation_proto_rsp","seq":2,"code":0,"proto_name":"proto_zaza_f800","3rd_name":"3rd_weigen"})"},
      {R"({"type":"set_adaptation_proto_req","seq":3,"proto_name":7,"3rd_name":"x"})",
       R"({"type":"set_adaptation_proto_rsp","seq":3,"code":1,"msg":"\"proto_name\" is not a string"})"},
      {Request("set_adaptation_proto_req", 4),
       R"({"type":"set_adaptation_proto_rsp","seq":4,"code":0,"proto_name":"proto_zaza_f800","3rd_name":"3rd_weigen"})"},
      {Request("set_language_req", 0, {{"language_name", "language_english"}}),
       R"({"type":"set_language_rsp","seq":0,"code":0,"language_name":"language_english"})"},
      {Request("set_language_req", 1),
       R"({"type":"set_language_rsp","seq":1,"code":1,"msg":"no \"language_name\" string"})"},
      {Request("set_language_req", 2, {{"language_name", "language_3rd"}}),
       R"({"type":"set_language_rsp","seq":2,"code":0,"language_name":"language_3rd"})"},
      // Names are kept up to 256 bytes; a longer one changes nothing.
      {Request("set_adaptation_proto_req", 5, {{"proto_name", longest}}),
       R"({"type":"set_adaptation_proto_rsp","seq":5,"code":0,"proto_name":")" + longest +
           R"(","3rd_name":"3rd_weigen"})"},
      {Request("set_adaptation_proto_req", 6, {{"3rd_name", longest + "x"}}),
       R"({"type":"set_adaptation_proto_rsp","seq":6,"code":1,"msg":"\"3rd_name\" longer than 256 bytes"})"},
      {Request("set_adaptation_proto_req", 7, {{"proto_name", longest + "x"}}),
       R"({"type":"set_adaptation_proto_rsp","seq":7,"code":1,"msg":"\"proto_name\" longer than 256 bytes"})"},
      {Request("set_language_req", 3, {{"language_name", longest + "x"}}),
       R"({"type":"set_language_rsp","seq":3,"code":1,"msg":"\"language_name\" longer than 256 bytes"})"},
      {Request("set_language_req", 4),
       R"({"type":"set_language_rsp","seq":4,"code":1,"msg":"no \"language_name\" string"})"},
      {Request("set_adaptation_proto_req", 8),
       R"({"type":"set_adaptation_proto_rsp","seq":8,"code":0,"proto_name":")" + longest +
           R"(","3rd_name":"3rd_weigen"})"},
  };
  for (const Step& step : steps) {
    // Only the first 200 bytes are traced, keeping the long names out of the failure output.
    SCOPED_TRACE(step.request.substr(0, 200));
    EXPECT_EQ(Exchange(client, step.request), step.answer);
  }
}

TEST(SimAdapter, ShellLinesAreAnsweredWithTheirWordsAndNeverRun) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  TerminalClient client(sim.Host(), sim.Port());
  // Every answer repeats the request's seq; success carries the words as a JSON array with the
  // background flag, a refusal carries code 1 and the splitter's error text. At the limit, 131072
  // 'a' bytes come back as one word, while one byte more is refused with the limit in the message.
  const std::pair<std::string, std::string> steps[] = {
      {ShellRequest("/customer/start_wifi3.sh 'my net' '' 'it'\\''s'&", 0),
       R"({"type":"shell_cmd_rsp","seq":0,"code":0,"words":["/customer/start_wifi3.sh","my net","","it's"],"background":true})"},
      {ShellRequest("ls -l /tmp", 7),
       R"({"type":"shell_cmd_rsp","seq":7,"code":0,"words":["ls","-l","/tmp"],"background":false})"},
      {ShellRequest("", 8),
       R"({"type":"shell_cmd_rsp","seq":8,"code":0,"words":[],"background":false})"},
      {ShellRequest("echo *.txt", 12),
       R"({"type":"shell_cmd_rsp","seq":12,"code":1,"msg":"pathname expansion *"})"},
      {ShellRequest("echo '*.txt' \\?", 13),
       R"({"type":"shell_cmd_rsp","seq":13,"code":0,"words":["echo","*.txt","?"],"background":false})"},
      // Over-long lines are refused before they are read.
      {ShellRequest(std::string(131072, 'a'), 14),
       R"({"type":"shell_cmd_rsp","seq":14,"code":0,"words":[")" + std::string(131072, 'a') +
           R"("],"background":false})"},
      {ShellRequest(std::string(131073, 'a'), 15),
       R"({"type":"shell_cmd_rsp","seq":15,"code":1,"msg":"command line longer than 131072 bytes"})"},
      // What the unquoted line of old would have made the terminal run.
      {ShellRequest("/customer/start_wifi3.sh x; reboot WPA pw&", 9),
       R"({"type":"shell_cmd_rsp","seq":9,"code":1,"msg":"control operator ;"})"},
      {ShellRequest("echo \xC4\xE3 '\x83\x7C\x81\x5C'", 10),
       "{\"type\":\"shell_cmd_rsp\",\"seq\":10,\"code\":0,\"words\":[\"echo\",\"\xC4\xE3\",\"\x83|"
       "\x81\\\\\"],\"background\":false}"},
      {Request("shell_cmd", 11),
       R"({"type":"shell_cmd_rsp","seq":11,"code":1,"msg":"no \"cmd\" string"})"},
  };
  for (const auto& [request, answer] : steps) {
    // The 131072-byte lines would flood the trace, so it is cut to 200 bytes.
    SCOPED_TRACE(request.substr(0, 200));
    EXPECT_EQ(Exchange(client, request), answer);
  }
}

// An upload's data string is decoded with the strict Base64 rules above; success answers with the
// decoded size and its CRC-32 as eight lowercase hex digits.
TEST(SimAdapter, UploadsAreDecodedAndSummedOrRefused) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  TerminalClient client(sim.Host(), sim.Port());
  // Worked values: 'MTIzNDU2Nzg5' decodes to 9 bytes whose sum matches the cbf43926 check value of
  // Crc32IsZlibs, 'AA==' to the single zero byte summed there as d202ef8d, and 'MTIzNDU2Nzg5=' is
  // 13 characters, not a multiple of four, so it is refused.
  const std::pair<std::string, const char*> steps[] = {
      {Request("update_3rd_app", 0, {{"data", "MTIzNDU2Nzg5"}}),
       R"({"type":"update_3rd_app_rsp","seq":0,"code":0,"size":9,"crc32":"cbf43926"})"},
      {Request("update_ui_res", 4, {{"data", ""}}),
       R"({"type":"update_ui_res_rsp","seq":4,"code":0,"size":0,"crc32":"00000000"})"},
      {Request("update_ui_res", 5, {{"data", "MTIzNDU2Nzg5="}}),
       R"({"type":"update_ui_res_rsp","seq":5,"code":1,"msg":"\"data\" is not valid Base64"})"},
      {Request("update_3rd_app", 1),
       R"({"type":"update_3rd_app_rsp","seq":1,"code":1,"msg":"no \"data\" string"})"},
      {Request("update_3rd_app", 2, {{"data", "AA=="}}),
       R"({"type":"update_3rd_app_rsp","seq":2,"code":0,"size":1,"crc32":"d202ef8d"})"},
  };
  for (const auto& [request, answer] : steps) {
    SCOPED_TRACE(request);
    EXPECT_EQ(Exchange(client, request), answer);
  }
}

}  // namespace
}  // namespace ovtest
