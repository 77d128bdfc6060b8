// ovconfigctl against ovterminal-sim: the bytes that reach the terminal, what
// the program prints and how it exits.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "common/ctl_case.h"
#include "common/loopback.h"
#include "common/run_program.h"
#include "common/sim_process.h"
#include "common/wire_text.h"

namespace {

using namespace std::chrono_literals;
using ovtest::CtlPath;
using ovtest::ProgramResult;
using ovtest::RunProgram;
using ovtest::SimProcess;
using ovtest::TempDir;

// Each message on the wire ends with one NUL byte.
std::string Nul() {
  return std::string(1, '\0');
}

// The request the configuration page's buttons send, as the terminal receives it.
std::string CommandRequest(const std::string& command) {
  // Sequence number 0, as the configuration page sends it.
  return ovtest::CommandWire(command, 0) + Nul();
}

// How a rewritten set_config_rsp reads on the pane: one member per line.
std::string ShownAnswer(const std::string& members) {
  // members must supply its own tab indentation and final newline; type, seq 0 and code 0 are
  // always included.
  return "{\n\t\"type\":\t\"set_config_rsp\",\n\t\"seq\":\t0,\n\t\"code\":\t0,\n" + members + "}\n";
}

using CommandCase = ovtest::CtlCase;

class CtlCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(CtlCommandTest, SendsTheRequestAndPrintsTheAnswerAsThePaneShowsIt) {
  const ovtest::RecordedCtlRun run =
      ovtest::RunCtlAgainstRecordingSim({"--reboot-ms", "200"}, GetParam().commandLine);
  const ProgramResult& result = run.result;
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, GetParam().printed);
  EXPECT_EQ(run.received, GetParam().received);
}

// Each case gives a name, the command line, the exact bytes the sim must receive and the exact
// stdout; readconfig is printed as one tagged line per section rather than as a rewritten answer,
// and after "--" the word --wait is sent as text instead of being read as an option.
INSTANTIATE_TEST_SUITE_P(
    Commands, CtlCommandTest,
    testing::Values(
        CommandCase{"readmac",
                    {"readmac"},
                    CommandRequest("readmac"),
                    ShownAnswer("\t\"msg\":\t\"success\",\n\t\"mac\":\t\"02:4F:56:00:00:01\"\n")},
        CommandCase{
            "readuuid",
            {"readuuid"},
            CommandRequest("readuuid"),
            ShownAnswer(
                "\t\"msg\":\t\"success\",\n\t\"uuid\":\t\"4f56534d00000000000000007f000001\"\n")},
        CommandCase{"readss_sn",
                    {"readss_sn"},
                    CommandRequest("readss_sn"),
                    ShownAnswer("\t\"msg\":\t\"success\",\n\t\"ss_sn\":\t\"OVSS127000000001\"\n")},
        CommandCase{"reboot",
                    {"reboot"},
                    CommandRequest("reboot"),
                    ShownAnswer("\t\"msg\":\t\"success\"\n")},
        CommandCase{
            "readconfig",
            {"readconfig"},
            CommandRequest("readconfig"),
            "[CFG_SERVER_IP]: {\"server_host\":\"tcp://192.168.1.100:8080\"}\n"
            "[CFG_SYS]: {\"dev_name\":\"OV Terminal "
            "127.0.0.1\",\"prevent_demolition\":0,\"fire_alarm\":0,"
            "\"set_lamp\":1,\"set_lamp_time\":30}\n"
            "[CFG_CONFIG]: "
            "{\"cfg_autogetip\":1,\"cfg_ip\":\"127.0.0.1\",\"cfg_netmask\":\"255.0.0.0\","
            "\"cfg_gateway\":\"127.0.0.1\",\"cfg_dns1\":\"127.0.0.53\",\"cfg_dns2\":\"127.0.0.1\","
            "\"pass_image_switch\":1,\"pass_record_switch\":1,\"recognition_switch\":1,\"ic_pass_"
            "record\":1,"
            "\"register_code_switch\":0,\"device_music_size\":80,\"ic_read_type\":0,"
            "\"name_display_keep_time\":3000,\"open_door_type\":0,\"stranger_switch\":1,"
            "\"camera_detect_type\":0,\"live_type\":0,\"upload_image_type\":2,\"mask_flag\":0}\n"},
        // A text without a newline ends the output with one, so the prompt starts on its own line.
        CommandCase{"send_raw",
                    {"send-raw", "{\"type\":\"hello\"}"},
                    "{\"type\":\"hello\"}" + Nul(),
                    "unsupported request\n"},
        CommandCase{"send_raw_after_double_dash",
                    {"--", "send-raw", "--wait"},
                    "--wait" + Nul(),
                    "unsupported request\n"}),
    [](const testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

TEST(Ctl, ClosedPortExitsThreeWithConnectFailed) {
  ProgramResult result = RunProgram(CtlPath(), {"--terminal", "127.0.0.9:1", "readmac"}, 10s);
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.err, "connect failed\n");
  EXPECT_EQ(result.out, "");
  EXPECT_LT(result.took, 4s);
}

TEST(Ctl, AddressWithoutPortUsesTheTerminalPort) {
  TempDir dir;
  // The sim listens on the fixed port 13202, which the address without a port must reach.
  SimProcess sim({"--listen", "127.0.77.1:13202", "--record", dir.File("r.bin")});
  ProgramResult result =
      RunProgram(CtlPath(), {"--terminal", "127.0.77.1", "--wait", "300", "readuuid"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(ovtest::ReadFileBytes(dir.File("r.bin")), CommandRequest("readuuid"));
}

TEST(Ctl, OnlyAnswersWithinTheWaitArePrinted) {
  // The answer arrives 1500 ms after the request, long after the 100 ms wait, so stdout stays
  // empty while the exit status is still 0.
  SimProcess sim({"--listen", "127.0.0.1:0", "--delay-ms", "1500"});
  ProgramResult result =
      RunProgram(CtlPath(), {"--terminal", sim.Address(), "--wait", "100", "readmac"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "");
}

TEST(Ctl, AnswerInSmallSegmentsIsPrintedWhole) {
  // The sim sends its answer in small pieces; the 1500 ms wait leaves time for all of them to
  // arrive before the text is printed once as a whole.
  SimProcess sim({"--listen", "127.0.0.1:0", "--trickle", "7:5"});
  ProgramResult result =
      RunProgram(CtlPath(), {"--terminal", sim.Address(), "--wait", "1500", "readss_sn"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out,
            ShownAnswer("\t\"msg\":\t\"success\",\n\t\"ss_sn\":\t\"OVSS127000000001\"\n"));
}

TEST(Ctl, FailedSetConfigAnswerReadsFailed) {
  // The sim answers with code 5, and the rewritten answer keeps the request's seq 3 and reads msg
  // failed.
  SimProcess sim({"--listen", "127.0.0.1:0", "--fail-code", "5"});
  const std::string request =
      R"({"type":"set_config_req","version":"1.0","seq":3,"data":{"config":{"server_port":1}}})";
  ProgramResult result =
      RunProgram(CtlPath(), {"--terminal", sim.Address(), "--wait", "500", "send-raw", request});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out,
            "{\n\t\"type\":\t\"set_config_rsp\",\n\t\"seq\":\t3,\n\t\"code\":\t5,\n\t\"msg\":"
            "\t\"failed\"\n}\n");
}

// Terminals send their own texts in the system code page; the output is UTF-8.
TEST(Ctl, SystemCodePageTextIsPrintedAsUtf8) {
  ovtest::LoopbackListener terminal;
  // RunProgram blocks until the program exits, so it runs on another thread while this thread
  // plays the terminal.
  auto run = std::async(std::launch::async, [&] {
    return RunProgram(CtlPath(), {"--terminal", "127.0.0.1:" + std::to_string(terminal.Port()),
                                  "--wait", "1000", "send-raw", "ping"});
  });
  ovtest::PeerConnection peer = terminal.Accept();
  ASSERT_TRUE(peer.Valid());
  EXPECT_EQ(peer.ReadMessage(), "ping");
  ASSERT_TRUE(
      peer.Send("temp \xD0\xA3\xD7\xBC\xB3\xC9\xB9\xA6\r\nnext\n" + Nul() + "tail" + Nul()));
  ProgramResult result = run.get();
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "temp 校准成功\r\nnext\ntail\n");
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  std::string message;
};

void PrintTo(const UsageCase& c, std::ostream* out) {
  *out << c.name;
}

class CtlUsageTest : public testing::TestWithParam<UsageCase> {};

// Every usage error gives exit 2, no stdout and one stderr line ending with the --help hint.
TEST_P(CtlUsageTest, BadUsageExitsTwoWithOneLine) {
  ProgramResult result = RunProgram(CtlPath(), GetParam().args);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "ovconfigctl: " + GetParam().message + " (see ovconfigctl --help)\n");
}

// 2147483647 is the largest accepted wait, so 2147483648 is one over; the long address has 120
// zeros plus 15 more characters, 135 in all, which is over the 127 limit.
INSTANTIATE_TEST_SUITE_P(
    Usage, CtlUsageTest,
    testing::Values(
        UsageCase{"NoCommand", {}, "no command given"},
        UsageCase{"UnknownCommand", {"frobnicate"}, "unknown command 'frobnicate'"},
        UsageCase{"MissingText", {"send-raw"}, "usage: ovconfigctl [options] send-raw TEXT"},
        UsageCase{"ExtraArgument", {"readmac", "now"}, "usage: ovconfigctl [options] readmac"},
        UsageCase{"UnknownOption", {"--bogus", "readmac"}, "unknown option '--bogus'"},
        UsageCase{"WaitNotANumber",
                  {"--wait", "soon", "readmac"},
                  "option '--wait' takes milliseconds (a whole number from 0 to 2147483647), not "
                  "'soon'"},
        UsageCase{"NegativeWait",
                  {"--wait=-5", "readmac"},
                  "option '--wait' takes milliseconds (a whole number from 0 to 2147483647), not "
                  "'-5'"},
        UsageCase{"TerminalWithoutValue", {"--terminal"}, "option '--terminal' needs a value"},
        // HOST[:PORT] exactly: nothing is cut off to reach port 13202.
        UsageCase{"TerminalWithTwoPorts",
                  {"--terminal", "127.0.0.1:13202:1", "readmac"},
                  "option '--terminal' takes HOST or HOST:PORT (PORT from 1 to 65535), not "
                  "'127.0.0.1:13202:1'"},
        UsageCase{"TerminalWithAPath",
                  {"--terminal", "127.0.0.1:13202/x", "readmac"},
                  "option '--terminal' takes HOST or HOST:PORT (PORT from 1 to 65535), not "
                  "'127.0.0.1:13202/x'"},
        UsageCase{"GlobalOptionAfterTheCommand",
                  {"readmac", "--terminal", "127.0.0.1"},
                  "--terminal is a global option: put it before the command"},
        UsageCase{"WaitBeyondItsLimit",
                  {"--wait", "2147483648", "readmac"},
                  "option '--wait' takes milliseconds (a whole number from 0 to 2147483647), not "
                  "'2147483648'"},
        // Cut to the box's 127 characters, this address would lose port digits.
        UsageCase{"TerminalLongerThanTheAddressBox",
                  {"--terminal", std::string(120, '0') + "177.0.0.1:13202", "readmac"},
                  "option '--terminal' takes at most 127 characters"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

// Which commands --help lists is checked against the command table in cli_tests.
TEST(Ctl, HelpStartsWithTheUsageLineAndExitsZero) {
  ProgramResult result = RunProgram(CtlPath(), {"--help"});
  EXPECT_EQ(result.exitStatus, 0);
  // rfind with position 0 can only match at the start, so 0 means the output begins with the usage
  // line.
  EXPECT_EQ(
      result.out.rfind("usage: ovconfigctl [--terminal ADDR] [--wait MS] COMMAND [ARGS]\n", 0), 0u);
}

}  // namespace
