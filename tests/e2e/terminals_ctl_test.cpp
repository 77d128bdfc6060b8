// ovconfigctl's discover, save-server and set-config with terminals, against
// ovterminal-sim.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "common/loopback.h"
#include "common/run_program.h"
#include "common/sim_process.h"
#include "common/wait.h"
#include "common/wire_text.h"

namespace {

using namespace std::chrono_literals;
using ovtest::CtlPath;
using ovtest::ProgramResult;
using ovtest::RunProgram;
using ovtest::SimProcess;
using ovtest::TempDir;

std::string Port(int port) {
  return std::to_string(port);
}

std::string Lines(const std::string& terminal, std::vector<const char*> whats) {
  std::string text;
  for (const char* what : whats)
    text += "[save to all]" + terminal + " " + what + "\n";
  return text;
}

// The JSON listing of one simulated terminal: one object per line.
std::string ListedTerminal(int last, const std::string& server, bool lastOne) {
  // The last address byte in two upper-case hex digits ends both the MAC and the serial number.
  // For example, last 20 gives "14", so the MAC ends ":0A:14" and the serial ends "7F080A14".
  char hex[8];
  snprintf(hex, sizeof hex, "%02X", last);
  // Keys must come in this exact order (device_ip, server, version, mac, type, serial_number)
  // because the listing is compared as text. Only the final object has no comma, so the array
  // stays valid JSON.
  return R"({"device_ip":"127.8.10.)" + std::to_string(last) + R"(","server":")" + server +
         R"(","version":"1.0.0-sim","mac":"02:4F:56:08:0A:)" + hex +
         R"(","type":"OV-SIM","serial_number":"000000007F080A)" + hex + "\"}" +
         (lastOne ? "\n" : ",\n");
}

TEST(Discover, ListsEveryTerminalAsJsonAndSaveServerSetsThemAll) {
  // discover and the simulator meet on this port, so it is chosen fresh for each run to avoid
  // hearing other tests.
  const int udp = ovtest::UnusedUdpPort();
  SimProcess sim({"--listen", "127.8.10.1:0", "--count", "20", "--announce-to",
                  "127.0.0.1:" + Port(udp), "--announce-every", "200"},
                 20);
  ProgramResult listed = RunProgram(
      CtlPath(), {"discover", "--seconds", "2", "--port", Port(udp), "--format", "json"});
  // Stops here on failure, since comparing the listing of a failed run would only add noise.
  ASSERT_EQ(listed.exitStatus, 0) << listed.err;
  EXPECT_EQ(listed.err, "");
  // Rows come in address order, .1 to .20, each with the server the simulator starts with.
  std::string expected = "[\n";
  for (int last = 1; last <= 20; ++last)
    expected += ListedTerminal(last, "192.168.1.100:8080", last == 20);
  EXPECT_EQ(listed.out, expected + "]\n");

  // Four jobs over twenty terminals. The stderr summary must count every terminal once, in the
  // four outcome classes.
  std::vector<std::string> args = {"save-server", "--server", "127.8.10.200", "--port", "9000",
                                   "--jobs",      "4"};
  for (int i = 0; i < 20; ++i)
    args.push_back(sim.Address(i));
  const ProgramResult saved = RunProgram(CtlPath(), args);
  EXPECT_EQ(saved.exitStatus, 0) << saved.err;
  EXPECT_EQ(saved.err,
            "save-server: 20 terminals: 20 success, 0 failed, 0 no answer, 0 connect "
            "failed\n");
  // With four jobs the terminals can be logged in any order. Each terminal's three lines must
  // still appear together and in this order, because they are searched for as one block.
  for (int i = 0; i < 20; ++i) {
    EXPECT_NE(saved.out.find(Lines(
                  sim.Address(i), {"connect success", "set config success", "disconnect success"})),
              std::string::npos)
        << sim.Address(i);
  }

  // A shorter listen is enough here, since the terminals are already announcing. Every row must
  // now carry the saved server.
  listed = RunProgram(CtlPath(),
                      {"discover", "--seconds", "1", "--port", Port(udp), "--format", "json"});
  expected = "[\n";
  for (int last = 1; last <= 20; ++last)
    expected += ListedTerminal(last, "127.8.10.200:9000", last == 20);
  EXPECT_EQ(listed.out, expected + "]\n");
}

TEST(Discover, TableAndCsvListTheLastAnnouncementOfEachAddress) {
  const int udp = ovtest::UnusedUdpPort();
  // Starts discover in the background. format is captured by value because the loop variable
  // changes, while udp is captured by reference and outlives every future.
  auto run = [&](const char* format) {
    return std::async(std::launch::async, [&, format] {
      return RunProgram(CtlPath(),
                        {"discover", "--seconds", "1", "--port", Port(udp), "--format", format});
    });
  };
  for (const char* format : {"table", "csv"}) {
    SCOPED_TRACE(format);
    auto result = run(format);
    // Each sender uses its own loopback source address, so discover sees two separate device IPs.
    ovtest::UdpSender first("127.8.11.10");
    ovtest::UdpSender second("127.8.11.9");
    // Keep announcing until the program has had time to listen.
    for (int round = 0; result.wait_for(20ms) != std::future_status::ready && round < 40; ++round) {
      first.SendTo(udp, R"({"host":"tcp://a,b:1","version":"old"})");
      first.SendTo(udp, R"({"host":"tcp://a,b:1","version":"V\"2","uuid":"sn1"})");
      second.SendTo(udp, "not json");
    }
    const ProgramResult listed = result.get();
    ASSERT_EQ(listed.exitStatus, 0) << listed.err;
    if (std::string(format) == "csv") {
      EXPECT_EQ(listed.out,
                "device_ip,server,version,mac,type,serial_number\n"
                "127.8.11.9,,,,,\n"
                "127.8.11.10,\"a,b:1\",\"V\"\"2\",,,SN1\n");
    } else {
      // Columns are padded to the widest cell, but trailing blanks are cut. So the .9 row is its
      // bare address, and the .10 row stops after SN1. Inside a table the comma and the quote need
      // no escaping.
      EXPECT_EQ(listed.out,
                "device ip    server  version  mac  type  serial number\n"
                "127.8.11.9\n"
                "127.8.11.10  a,b:1   V\"2                 SN1\n");
    }
  }
}

// Whether something has bound UDP port on every address (a bind of our own,
// without reusing the address, is refused then).
bool UdpPortTaken(int port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool taken = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
  close(fd);
  return taken;
}

// Runs discover in the background and calls announce once it listens.
ProgramResult DiscoverWhileAnnouncing(const std::vector<std::string>& options,
                                      const std::function<void(int udp)>& announce) {
  // Each call gets its own port, so the three runs in one test cannot hear each other.
  const int udp = ovtest::UnusedUdpPort();
  std::vector<std::string> args = {"discover", "--seconds", "1", "--port", Port(udp)};
  args.insert(args.end(), options.begin(), options.end());
  // args is captured by reference, which is sound only because result.get() below waits before
  // args goes out of scope.
  auto result = std::async(std::launch::async, [&] { return RunProgram(CtlPath(), args); });
  // Polls for up to 10 s until discover has bound the port. Announcing earlier could send
  // datagrams that nobody receives.
  EXPECT_TRUE(ovtest::WaitUntil([&] { return UdpPortTaken(udp); }, 10s));
  announce(udp);
  // Blocks until the one-second discover ends and hands back its output.
  return result.get();
}

// Beyond --max-terminals the terminals heard are only counted, each once.
TEST(Discover, ListsAtMostMaxTerminalsAndCountsTheRest) {
  // Terminals .1 and .2 fill the two listed slots. Then .3, .4 and .5 each announce three times,
  // so the message must say 3 more, not 9. The last datagram shows that a terminal already listed
  // still takes new announcements after the limit is reached.
  const ProgramResult listed =
      DiscoverWhileAnnouncing({"--max-terminals", "2", "--format", "csv"}, [](int udp) {
        ovtest::UdpSender first("127.8.14.1");
        ovtest::UdpSender second("127.8.14.2");
        first.SendTo(udp, R"({"version":"1"})");
        second.SendTo(udp, R"({"version":"2"})");
        for (int round = 0; round < 3; ++round) {
          for (const char* more : {"127.8.14.3", "127.8.14.4", "127.8.14.5"})
            ovtest::UdpSender(more).SendTo(udp, R"({"version":"3"})");
        }
        first.SendTo(udp, R"({"version":"1b"})");  // a listed one is still updated
      });
  ASSERT_EQ(listed.exitStatus, 0) << listed.err;
  EXPECT_EQ(listed.out,
            "device_ip,server,version,mac,type,serial_number\n"
            "127.8.14.1,,1b,,,\n"
            "127.8.14.2,,2,,,\n");
  EXPECT_EQ(listed.err,
            "ovconfigctl: 3 more terminals heard, not listed: --max-terminals reached\n");
}

// A field cannot forge a row of the table nor a formula in a spreadsheet;
// JSON keeps the texts as they are.
TEST(Discover, FieldsCannotForgeRowsOrFormulas) {
  // The first announcement uses a leading =, @ and tab, plus a newline meant to fake a table row.
  // The second uses a leading +, - and carriage return, plus an escape character inside a field.
  const char* const first =
      R"j({"host":"=1+2","version":"1\n127.0.0.1  forged","mac":"@SUM(A1)","type":"\tT"})j";
  const char* const second = R"j({"host":"+1","version":"-1","mac":"\r9","type":"a\u001b[2Jb"})j";
  // Captures the two texts by reference and is reused for all three formats, so each run hears the
  // same pair.
  const auto announce = [&](int udp) {
    ovtest::UdpSender("127.8.14.20").SendTo(udp, first);
    ovtest::UdpSender("127.8.14.21").SendTo(udp, second);
  };
  ProgramResult listed = DiscoverWhileAnnouncing({"--format", "csv"}, announce);
  ASSERT_EQ(listed.exitStatus, 0) << listed.err;
  // In CSV a cell starting with =, +, -, @, tab or carriage return gets a leading apostrophe. A
  // cell holding a line break is quoted. The version starting with "1" is quoted but not prefixed,
  // and the escape character passes through unchanged.
  EXPECT_EQ(listed.out,
            "device_ip,server,version,mac,type,serial_number\n"
            "127.8.14.20,'=1+2,\"1\n127.0.0.1  forged\",'@SUM(A1),'\tT,\n"
            "127.8.14.21,'+1,'-1,\"'\r9\",a\x1b[2Jb,\n");
  listed = DiscoverWhileAnnouncing({"--format", "table"}, announce);
  ASSERT_EQ(listed.exitStatus, 0) << listed.err;
  // In the table every control byte is written as \x and two hex digits, so the newline in version
  // cannot start a row of its own. A leading = or + stays as it is.
  EXPECT_EQ(listed.out,
            "device ip    server  version                 mac       type       serial number\n"
            "127.8.14.20  =1+2    1\\x0a127.0.0.1  forged  @SUM(A1)  \\x09T\n"
            "127.8.14.21  +1      -1                      \\x0d9     a\\x1b[2Jb\n");
  listed = DiscoverWhileAnnouncing({"--format", "json"}, announce);
  ASSERT_EQ(listed.exitStatus, 0) << listed.err;
  EXPECT_EQ(listed.out,
            "[\n"
            R"j({"device_ip":"127.8.14.20","server":"=1+2","version":"1\n127.0.0.1  forged",)j"
            R"j("mac":"@SUM(A1)","type":"\tT","serial_number":""},)j"
            "\n"
            R"j({"device_ip":"127.8.14.21","server":"+1","version":"-1","mac":"\r9",)j"
            R"j("type":"a\u001b[2Jb","serial_number":""})j"
            "\n]\n");
}

TEST(Discover, APortThatCannotBeBoundExitsThreeWithTheReason) {
  // Keeps a UDP port bound for the whole test, so discover's own bind on it must fail.
  ovtest::UdpPortHolder taken;
  const ProgramResult result =
      RunProgram(CtlPath(), {"discover", "--seconds", "1", "--port", Port(taken.Port())});
  // A failed listen exits 3, writes nothing to stdout and gives one line with the port and the
  // system's reason in lower case.
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "ovconfigctl: cannot listen on UDP port " + Port(taken.Port()) +
                            ": address already in use\n");
}

// One bad command line. name becomes the test's suffix through the name generator at the end of
// the instantiation. message is the whole stderr output without its final newline.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  std::string message;
};

// Makes gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const UsageCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminalsUsageTest : public testing::TestWithParam<UsageCase> {};

// Every bad usage must exit 2, print nothing to stdout and give exactly one line on stderr.
TEST_P(TerminalsUsageTest, BadUsageExitsTwoWithOneLine) {
  const ProgramResult result = RunProgram(CtlPath(), GetParam().args);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, GetParam().message + "\n");
}

// Only messages from option and argument parsing carry this suffix and the "ovconfigctl: " prefix.
// Messages from the server checks ("server port is invalid" and the like) come bare.
const std::string kHelp = " (see ovconfigctl --help)";

// For save-server, the server port must be plain decimal digits from 1 to 65535, with no sign,
// blank, exponent or trailing letter. The five-character "00080" passes in a later test, but the
// six-character "000080" is refused. The server may be a name ("ov-server.lan" passes later), but
// it may not be empty, hold a bad octet or carry ":port". At most 31 characters are allowed, and a
// terminal address may have 1 to 127 characters.
INSTANTIATE_TEST_SUITE_P(
    Usage, TerminalsUsageTest,
    testing::Values(
        UsageCase{"DiscoverFormat",
                  {"discover", "--format", "xml"},
                  "ovconfigctl: option '--format' takes table, json or csv, not 'xml'" + kHelp},
        UsageCase{
            "DiscoverSeconds",
            {"discover", "--seconds=0"},
            "ovconfigctl: option '--seconds' takes a number from 1 to 86400, not '0'" + kHelp},
        UsageCase{
            "DiscoverPort",
            {"discover", "--port", "70000"},
            "ovconfigctl: option '--port' takes a UDP port from 1 to 65535, not '70000'" + kHelp},
        UsageCase{"DiscoverArgument",
                  {"discover", "now"},
                  "ovconfigctl: usage: ovconfigctl [options] discover [--seconds N] [--port P] "
                  "[--format table|json|csv] [--max-terminals N]" +
                      kHelp},
        UsageCase{"SaveServerWithoutServer",
                  {"save-server", "--port", "80", "127.8.12.1"},
                  "ovconfigctl: usage: ovconfigctl [options] save-server --server IP --port P "
                  "[--reboot] [--jobs N] [--answer-wait MS] TERMINAL..." +
                      kHelp},
        UsageCase{"SaveServerWithoutTerminal",
                  {"save-server", "--server", "1.2.3.4", "--port", "80"},
                  "ovconfigctl: usage: ovconfigctl [options] save-server --server IP --port P "
                  "[--reboot] [--jobs N] [--answer-wait MS] TERMINAL..." +
                      kHelp},
        UsageCase{"SaveServerInvalidPort",
                  {"save-server", "--server", "1.2.3.4", "--port", "65536", "127.8.12.1"},
                  "server port is invalid"},
        UsageCase{"SaveServerPortOfSixDigits",
                  {"save-server", "--server", "1.2.3.4", "--port", "000080", "127.8.12.1"},
                  "server port is invalid"},
        UsageCase{"SaveServerEmptyServer",
                  {"save-server", "--server", "", "--port", "7000", "127.8.12.1"},
                  "server ip is invalid"},
        UsageCase{"SaveServerMalformedServer",
                  {"save-server", "--server", "10.0.0.256", "--port", "7000", "127.8.12.1"},
                  "server ip is invalid"},
        UsageCase{"SaveServerServerWithAPort",
                  {"save-server", "--server", "10.0.0.9:80", "--port", "7000", "127.8.12.1"},
                  "server ip is invalid"},
        // The port is checked first.
        UsageCase{"SaveServerBadPortAndServer",
                  {"save-server", "--server", "", "--port", "0", "127.8.12.1"},
                  "server port is invalid"},
        UsageCase{"SaveServerPortWithALetterAfter",
                  {"save-server", "--server", "1.2.3.4", "--port", "80x", "127.8.12.1"},
                  "server port is invalid"},
        UsageCase{"SaveServerPortWithAnExponent",
                  {"save-server", "--server", "1.2.3.4", "--port", "1e3", "127.8.12.1"},
                  "server port is invalid"},
        UsageCase{"SaveServerPortWithASign",
                  {"save-server", "--server", "1.2.3.4", "--port", "+80", "127.8.12.1"},
                  "server port is invalid"},
        UsageCase{"SaveServerPortWithABlank",
                  {"save-server", "--server", "1.2.3.4", "--port", " 80", "127.8.12.1"},
                  "server port is invalid"},
        UsageCase{
            "SaveServerAnswerWait",
            {"save-server", "--server", "1.2.3.4", "--port", "80", "--answer-wait", "x",
             "127.8.12.1"},
            "ovconfigctl: option '--answer-wait' takes milliseconds (a whole number from 0 to "
            "2147483647), not 'x'" +
                kHelp},
        UsageCase{"SaveServerLongServer",
                  {"save-server", "--server", std::string(32, 'h'), "--port", "80", "127.8.12.1"},
                  "server IP is too long (at most 31 characters)"},
        UsageCase{"SaveServerJobs",
                  {"save-server", "--server", "1.2.3.4", "--port", "80", "--jobs", "0", "x"},
                  "ovconfigctl: option '--jobs' takes a number from 1 to 256, not '0'" + kHelp},
        UsageCase{"SaveServerRebootValue",
                  {"save-server", "--reboot=yes", "--server", "1.2.3.4", "--port", "80", "x"},
                  "ovconfigctl: option '--reboot' takes no value" + kHelp},
        UsageCase{"SaveServerTerminalWithTwoPorts",
                  {"save-server", "--server", "1.2.3.4", "--port", "80", "127.8.12.1:13202:1"},
                  "ovconfigctl: a terminal address is HOST or HOST:PORT (PORT from 1 to 65535), "
                  "not '127.8.12.1:13202:1'" +
                      kHelp},
        UsageCase{"DiscoverMaxTerminals",
                  {"discover", "--max-terminals", "0"},
                  "ovconfigctl: option '--max-terminals' takes a number from 1 to 1000000, not "
                  "'0'" +
                      kHelp},
        UsageCase{"SaveServerLongTerminal",
                  {"save-server", "--server", "1.2.3.4", "--port", "80", std::string(128, '1')},
                  "ovconfigctl: a terminal address takes 1 to 127 characters, not '" +
                      std::string(128, '1') + "'" + kHelp}),
    [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

TEST(SaveServer, ReportsEachTerminalAndExitsThreeWhenAnyWasNotReached) {
  // Three visits in the order given: one terminal refuses, one address has no listener, and one
  // terminal accepts. --reboot adds the logged reboot answer after the set-config result.
  SimProcess refusing({"--listen", "127.8.12.2:0", "--fail-code", "7"});
  SimProcess rebooting({"--listen", "127.8.12.3:0", "--reboot-ms", "100"});
  // A port on which nothing listens, so the connect fails. The log still ends that visit with
  // "disconnect success".
  const std::string nobody = "127.8.12.4:" + Port(ovtest::UnusedPort("127.8.12.4"));
  const ProgramResult result =
      RunProgram(CtlPath(), {"save-server", "--server", "10.0.0.9", "--port", "00080", "--reboot",
                             refusing.Address(), nobody, rebooting.Address()});
  // A single terminal that was never reached makes the exit status 3, even though another one
  // succeeded.
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.err,
            "save-server: 3 terminals: 1 success, 1 failed, 0 no answer, 1 connect failed\n");
  // The reboot answer is logged as the terminal sent it, without a line break
  // of its own, as the log pane shows it.
  EXPECT_EQ(result.out, Lines(refusing.Address(), {"connect success", "set config failed"}) +
                            R"({"type":"set_config_rsp","seq":1,"code":0,"msg":"rebooting"})" +
                            Lines(refusing.Address(), {"disconnect success"}) +
                            Lines(nobody, {"connect failed", "disconnect success"}) +
                            Lines(rebooting.Address(), {"connect success", "set config success"}) +
                            R"({"type":"set_config_rsp","seq":1,"code":0,"msg":"rebooting"})" +
                            Lines(rebooting.Address(), {"disconnect success"}));
}

TEST(SaveServer, ExitsOneWhenEveryTerminalWasReachedAndAnyFailed) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  // --record saves the raw bytes this terminal received, so the exact request can be checked
  // afterwards.
  SimProcess refusing({"--listen", "127.8.12.5:0", "--fail-code", "7", "--record", record});
  SimProcess accepting({"--listen", "127.8.12.6:0"});
  const ProgramResult result =
      RunProgram(CtlPath(), {"save-server", "--server", "ov-server.lan", "--port", "7000",
                             refusing.Address(), accepting.Address()});
  // Both terminals were reached and one refused, so the exit status is 1, not 3.
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "save-server: 2 terminals: 1 success, 1 failed, 0 no answer, 0 connect failed\n");
  // Each field of the request is written as key, colon and tab, then the value. The request ends
  // with one NUL. A host name goes through unchanged as server_ip.
  EXPECT_EQ(
      ovtest::ReadFileBytes(record),
      ovtest::SetConfigWire(0, {"\"server_port\":\t7000", "\"server_ip\":\t\"ov-server.lan\""}) +
          '\0');
}

// A terminal that closes instead of answering was not reached whole: 3.
TEST(SaveServer, ALostConnectionExitsThreeAndTheAnswerWaitIsAnOption) {
  // This terminal reads the request and closes without answering. The summary counts that as "no
  // answer", and the exit status is 3.
  SimProcess closing({"--listen", "127.8.12.7:0", "--close-after-request"});
  ProgramResult result = RunProgram(
      CtlPath(), {"save-server", "--server", "10.0.0.9", "--port", "80", closing.Address()});
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.err,
            "save-server: 1 terminals: 0 success, 0 failed, 1 no answer, 0 connect failed\n");
  // --answer-wait replaces the page's three seconds: an answer 300 ms late is
  // in time by default and not within 0 ms.
  SimProcess slow({"--listen", "127.8.12.8:0", "--delay-ms", "300"});
  result = RunProgram(CtlPath(), {"save-server", "--server", "10.0.0.9", "--port", "80",
                                  "--answer-wait", "0", slow.Address()});
  // With no wait at all, the answer 300 ms late is logged as "set config failed", and the exit
  // status is 1.
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out,
            Lines(slow.Address(), {"connect success", "set config failed", "disconnect success"}));
  result = RunProgram(CtlPath(),
                      {"save-server", "--server", "10.0.0.9", "--port", "80", slow.Address()});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out,
            Lines(slow.Address(), {"connect success", "set config success", "disconnect success"}));
}

// ---- set-config to several terminals -------------------------------------------------

constexpr const char* kSimpleForm =
    R"({"simple_model": 1, "edit_server_ip": "10.0.0.1", "edit_server_port": "80",
        "checkbox_auto_ip": 1})";

TEST(SetConfigOnTerminals, SendsTheCheckedFormToEachAndSaysHowEachAnswered) {
  // The same checked form goes to two simulated terminals with two jobs, then to a refusing and a
  // silent pair, then to a reached terminal and an unreachable one. Each run writes one line per
  // terminal with its outcome.
  TempDir dir;
  ovtest::WriteFileBytes(dir.File("f.json"), kSimpleForm);
  const std::string record = dir.File("received.bin");
  // Both simulated terminals write into the same record file, so the file holds two copies of the
  // request.
  SimProcess good({"--listen", "127.8.13.2:0", "--count", "2", "--record", record}, 2);
  SimProcess refusing({"--listen", "127.8.13.5:0", "--fail-code", "2"});
  SimProcess silent({"--listen", "127.8.13.6:0", "--silent"});
  const std::string nobody = "127.8.13.7:" + Port(ovtest::UnusedPort("127.8.13.7"));

  ProgramResult result = RunProgram(CtlPath(), {"--wait", "500", "set-config", dir.File("f.json"),
                                                "--jobs", "2", good.Address(0), good.Address(1)});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The form's checkbox_auto_ip becomes "autogetip": 1, and an empty "3rd_record_url" is always
  // sent along with the server fields.
  const std::string request =
      ovtest::SetConfigWire(0, {"\"server_port\":\t80", "\"server_ip\":\t\"10.0.0.1\"",
                                "\"3rd_record_url\":\t\"\"", "\"autogetip\":\t1"}) +
      std::string(1, '\0');
  EXPECT_EQ(ovtest::ReadFileBytes(record), request + request);
  const std::string first = good.Address(0) + " success\n";
  const std::string second = good.Address(1) + " success\n";
  // Two jobs can finish in either order, so both orders of the two lines are accepted.
  EXPECT_TRUE(result.out == first + second || result.out == second + first) << result.out;

  result = RunProgram(CtlPath(), {"--wait", "500", "set-config", dir.File("f.json"),
                                  refusing.Address(), silent.Address()});
  // A refused terminal plus a silent one makes the exit status 1. Without --jobs the lines follow
  // the order of the addresses.
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, refusing.Address() + " failed\n" + silent.Address() + " no answer\n");

  result = RunProgram(CtlPath(),
                      {"--wait", "500", "set-config", dir.File("f.json"), good.Address(0), nobody});
  // An unreachable terminal makes the exit status 3, whatever the others did.
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.out, good.Address(0) + " success\n" + nobody + " connect failed\n");
}

// "--" with nothing after it gives no terminals: the form goes to --terminal.
// --jobs without terminals, and an address that is not HOST[:PORT] exactly,
// are refused before anything is sent.
TEST(SetConfigOnTerminals, TerminalsAfterTheFormAreCheckedAndOptional) {
  TempDir dir;
  ovtest::WriteFileBytes(dir.File("f.json"), kSimpleForm);
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.8.13.20:0", "--record", record});
  ProgramResult result =
      RunProgram(CtlPath(), {"--terminal", sim.Address(), "set-config", dir.File("f.json"), "--"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // Each of these endings after the form must be refused with exit 2. The loop adds the
  // "ovconfigctl: " prefix and the help suffix to each message. After "--", "--jobs" is read as an
  // address, and an address with a second port counts as a bad address too.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } refused[] = {
      {{"--jobs", "2"}, "option '--jobs' needs TERMINAL addresses after the form"},
      {{"--", "--jobs", "2"},
       "a terminal address is HOST or HOST:PORT (PORT from 1 to 65535), not '--jobs'"},
      {{sim.Address() + "/x"},
       "a terminal address is HOST or HOST:PORT (PORT from 1 to 65535), "
       "not '" +
           sim.Address() + "/x'"},
      {{sim.Address(), sim.Address() + ":1"},
       "a terminal address is HOST or HOST:PORT (PORT from 1 to 65535), not '" + sim.Address() +
           ":1'"},
  };
  // A snapshot taken after the one accepted run. The final comparison proves that none of the
  // refused runs sent anything.
  const std::string sentOnce = ovtest::ReadFileBytes(record);
  for (const auto& c : refused) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"--terminal", sim.Address(), "set-config", dir.File("f.json")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    result = RunProgram(CtlPath(), args);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "ovconfigctl: " + c.message + " (see ovconfigctl --help)\n");
  }
  EXPECT_EQ(ovtest::ReadFileBytes(record), sentOnce);
}

TEST(SetConfigOnTerminals, AStaticAddressGoesToOneTerminalOnly) {
  TempDir dir;
  ovtest::WriteFileBytes(
      dir.File("f.json"),
      R"({"simple_model": 1, "edit_server_ip": "10.0.0.1", "edit_server_port": "80",
          "checkbox_static_ip": 1, "edit_device_ip": "192.168.1.50"})");
  SimProcess sim({"--listen", "127.8.13.9:0", "--count", "2"}, 2);
  // A form with a static device address is refused for two terminals, with exit 2 and a bare
  // message. The same form sent to one terminal succeeds.
  ProgramResult result =
      RunProgram(CtlPath(), {"set-config", dir.File("f.json"), sim.Address(0), sim.Address(1)});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "a static address cannot be sent to several terminals\n");
  result = RunProgram(CtlPath(), {"set-config", dir.File("f.json"), sim.Address(0)});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, sim.Address(0) + " success\n");
  // A form that fails its checks is refused once, whatever the terminals.
  ovtest::WriteFileBytes(dir.File("g.json"), R"({"edit_server_port": "0", "checkbox_auto_ip": 1})");
  // A form that fails its own checks gives one message only, not one per terminal.
  result =
      RunProgram(CtlPath(), {"set-config", dir.File("g.json"), sim.Address(0), sim.Address(1)});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.err, "server port is invalid\n");
}

}  // namespace
