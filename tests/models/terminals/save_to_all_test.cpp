// Bulk server configuration: the button's readings and checks, the request,
// the judging of answers, and runs against simulated terminals.
#include "models/terminals/save_to_all.h"

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/loopback.h"
#include "common/scripted_terminal.h"
#include "common/sim_process.h"
#include "common/wait.h"
#include "common/wire_text.h"
#include "resources/bulk_run_texts.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using ovtest::SimProcess;
using ovtest::TempDir;

// ---- the port box ------------------------------------------------------------------

struct PortCase {
  // The port box's text as typed, and the expected reading: nullopt means the text is refused.
  std::string text;
  std::optional<int> port;
};

class ServerPortTest : public testing::TestWithParam<PortCase> {};

// ParseServerPort allows leading spaces and a plus sign, and stops at the first non-digit ("8o"
// reads 8). The value must lie in 1..65535. Text longer than five characters is refused whatever
// it holds. The length is counted in UTF-8 characters: "8" plus four three-byte characters is 13
// bytes but five characters and reads 8, while "80" plus the same four is six characters and is
// refused.
TEST_P(ServerPortTest, ReadsTheBoxAsTheHandlerDoes) {
  EXPECT_EQ(ParseServerPort(GetParam().text), GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, ServerPortTest,
    testing::Values(PortCase{"0", std::nullopt}, PortCase{"65536", std::nullopt},
                    PortCase{"", std::nullopt}, PortCase{"1", 1}, PortCase{"65535", 65535},
                    PortCase{"00080", 80}, PortCase{"  80", 80}, PortCase{"+80", 80},
                    PortCase{"-80", std::nullopt}, PortCase{"8o", 8}, PortCase{"abc", std::nullopt},
                    PortCase{"99999", std::nullopt},
                    // More than the box's five characters: never read as "00008".
                    PortCase{"000080", std::nullopt}, PortCase{"123456", std::nullopt},
                    // Five characters are five, however many bytes they take in UTF-8.
                    PortCase{"8\xEF\xBC\x90\xEF\xBC\x90\xEF\xBC\x90\xEF\xBC\x90", 8},
                    PortCase{"80\xEF\xBC\x90\xEF\xBC\x90\xEF\xBC\x90\xEF\xBC\x90", std::nullopt}));

class DigitsPortTest : public testing::TestWithParam<PortCase> {};

// ParseServerPortDigits accepts only ASCII digits, with leading zeros allowed ("00080" reads 80),
// at most five characters ("000080" is refused), and a value in 1..65535. Signs, spaces on either
// side, exponents, trailing letters and non-ASCII digits are all refused.
TEST_P(DigitsPortTest, TakesDigitsOnly) {
  EXPECT_EQ(ParseServerPortDigits(GetParam().text), GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, DigitsPortTest,
    testing::Values(PortCase{"80", 80}, PortCase{"00080", 80}, PortCase{"1", 1},
                    PortCase{"65535", 65535}, PortCase{"0", std::nullopt},
                    PortCase{"65536", std::nullopt}, PortCase{"99999", std::nullopt},
                    PortCase{"", std::nullopt}, PortCase{"80x", std::nullopt},
                    PortCase{"1e3", std::nullopt}, PortCase{"+80", std::nullopt},
                    PortCase{" 80", std::nullopt}, PortCase{"80 ", std::nullopt},
                    PortCase{"-80", std::nullopt}, PortCase{"000080", std::nullopt},
                    PortCase{"\xEF\xBC\x98\xEF\xBC\x90", std::nullopt}));

// ---- the server address ------------------------------------------------------------

struct AddressCase {
  std::string text;
  bool valid;
};

class ServerAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddressTest, AnIpv4AddressOrAHostName) {
  EXPECT_EQ(IsValidServerAddress(GetParam().text), GetParam().valid) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ServerAddressTest,
    testing::Values(AddressCase{"10.0.0.9", true}, AddressCase{"0.0.0.0", true},
                    AddressCase{"255.255.255.255", true}, AddressCase{"server", true},
                    AddressCase{"ov-server.example.com", true}, AddressCase{"a", true},
                    AddressCase{"x1.2", true}, AddressCase{"", false},
                    AddressCase{"1.2.3.256", false}, AddressCase{"1.2.3", false},
                    AddressCase{"1.2.3.4.5", false}, AddressCase{"1..3.4", false},
                    AddressCase{"1.2.3.4.", false}, AddressCase{"1234.1.1.1", false},
                    AddressCase{".server", false}, AddressCase{"server.", false},
                    AddressCase{"a..b", false}, AddressCase{"-server", false},
                    AddressCase{"server-", false}, AddressCase{"ov server", false},
                    AddressCase{" 10.0.0.9", false}, AddressCase{"10.0.0.9:80", false},
                    AddressCase{"tcp://10.0.0.9", false}, AddressCase{"ov_server", false},
                    AddressCase{"\xE6\x9C\x8D\xE5\x8A\xA1", false}));

// Checks run in the order port, then address length, then address validity. So "" with port "0"
// reports the port, and 32 dots report the length before the address is judged. The default
// reading is the box's, so "80x" passes as 80, while PortReading::DigitsOnly refuses it. On
// success the setting is filled in.
TEST(CheckServerSetting, ThePortThenTheLengthThenTheAddressAndTheCliReadsDigitsOnly) {
  ServerSetting setting;
  EXPECT_STREQ(CheckServerSetting("", "0", &setting), kInvalidServerPort);
  EXPECT_STREQ(CheckServerSetting(std::string(32, '.'), "80", &setting), kServerIpTooLong);
  EXPECT_STREQ(CheckServerSetting("", "80", &setting), kInvalidServerIp);
  EXPECT_STREQ(CheckServerSetting("1.2.3.999", "80", &setting), kInvalidServerIp);
  EXPECT_STREQ(kInvalidServerIp, "server ip is invalid");
  EXPECT_EQ(CheckServerSetting("10.0.0.9", "80x", &setting), nullptr);
  EXPECT_EQ(setting.port, 80);
  EXPECT_STREQ(CheckServerSetting("10.0.0.9", "80x", &setting, PortReading::DigitsOnly),
               kInvalidServerPort);
  EXPECT_EQ(CheckServerSetting("ov-server", "00081", &setting, PortReading::DigitsOnly), nullptr);
  EXPECT_EQ(setting.serverIp, "ov-server");
  EXPECT_EQ(setting.port, 81);
}

// BulkRunRefusalText turns a refusal constant into the text for the chosen layout. The server-ip
// refusals are translated, while kInvalidServerPort comes back unchanged in every layout.
TEST(BulkRunTexts, TheServerIpRefusalInEachLayout) {
  EXPECT_STREQ(BulkRunRefusalText(kInvalidServerIp, LayoutLanguage::English),
               "server ip is invalid");
  EXPECT_STREQ(BulkRunRefusalText(kInvalidServerIp, LayoutLanguage::SimplifiedChinese),
               "服务器ip无效");
  EXPECT_STREQ(BulkRunRefusalText(kInvalidServerIp, LayoutLanguage::TraditionalChinese),
               "服務器IP無效");
  EXPECT_STREQ(BulkRunRefusalText(kInvalidServerIp, LayoutLanguage::Japanese),
               "サーバーIPが無効です");
  EXPECT_STREQ(BulkRunRefusalText(kServerIpTooLong, LayoutLanguage::English), kServerIpTooLong);
  EXPECT_STREQ(BulkRunRefusalText(kServerIpTooLong, LayoutLanguage::TraditionalChinese),
               "服務器IP過長（最多31個字元）");
  // The page's own fixed messages stay as they are in every layout.
  EXPECT_STREQ(BulkRunRefusalText(kInvalidServerPort, LayoutLanguage::SimplifiedChinese),
               "server port is invalid");
}

// ---- the request, the reboot command, the log lines --------------------------------

TEST(BulkRequest, SetsServerPortThenServerIpWithTheCountersSeq) {
  // SequenceCounter gives out seq values starting at 0. Each built request takes the next value,
  // and Peek shows the next one without taking it.
  SequenceCounter counter;
  const std::string first = BuildServerSettingRequest("10.0.0.9", 8080, counter);
  // The request puts server_port first as a bare number and server_ip second as a quoted string,
  // with a tab after each colon. SetConfigWire wraps these members with the given seq.
  EXPECT_EQ(first,
            ovtest::SetConfigWire(0, {"\"server_port\":\t8080", "\"server_ip\":\t\"10.0.0.9\""}));
  EXPECT_EQ(BuildServerSettingRequest("", 1, counter),
            ovtest::SetConfigWire(1, {"\"server_port\":\t1", "\"server_ip\":\t\"\""}));
  EXPECT_EQ(counter.Peek(), 2);
}

// The reboot command is a constant and not built by the counter, so its seq is always 1 whatever
// the counter holds.
TEST(BulkRequest, RebootCommandIsTheFixedSixtyFourCharacterText) {
  EXPECT_EQ(kRebootCommand.size(), 64u);
  EXPECT_EQ(std::string(kRebootCommand),
            "{\"type\":\"set_config_req\",\"version\":\"1.0\",\"seq\":1,\"cmd\":\"reboot\"}");
}

// Each log line starts and ends with a newline, followed by "[save to all]", the terminal's
// address, a space and the event.
TEST(BulkRequest, LogLinesAreTheFiveTexts) {
  EXPECT_EQ(SaveToAllLogLine(SaveToAllLine::ConnectSuccess, "10.0.0.1"),
            "\n[save to all]10.0.0.1 connect success\n");
  EXPECT_EQ(SaveToAllLogLine(SaveToAllLine::ConnectFailed, "10.0.0.1"),
            "\n[save to all]10.0.0.1 connect failed\n");
  EXPECT_EQ(SaveToAllLogLine(SaveToAllLine::SetConfigSuccess, "10.0.0.1"),
            "\n[save to all]10.0.0.1 set config success\n");
  EXPECT_EQ(SaveToAllLogLine(SaveToAllLine::SetConfigFailed, "10.0.0.1"),
            "\n[save to all]10.0.0.1 set config failed\n");
  EXPECT_EQ(SaveToAllLogLine(SaveToAllLine::DisconnectSuccess, "10.0.0.1"),
            "\n[save to all]10.0.0.1 disconnect success\n");
}

// ---- judging the answer ------------------------------------------------------------

struct AnswerCase {
  // Used only by PrintTo, to name the case in test output.
  const char* name;
  std::string answer;
  bool success;
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
  *out << c.name;
}

class BulkAnswerTest : public testing::TestWithParam<AnswerCase> {};

// Success needs the type value to be exactly "set_config_rsp" (case-sensitive), while member names
// match in any case and the first type member decides. The code must be a number that truncates to
// 0 (0.7 does) or the text "0". Only the text before the first NUL counts, and only its first 255
// bytes: the 32-byte head plus 250 padding bytes pushes "code" past byte 255, so that answer
// fails.
TEST_P(BulkAnswerTest, JudgesTypeAndCode) {
  EXPECT_EQ(SetConfigAnswerIsSuccess(GetParam().answer), GetParam().success);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BulkAnswerTest,
    testing::Values(
        AnswerCase{"code_0", R"({"type":"set_config_rsp","code":0})", true},
        AnswerCase{"code_1", R"({"type":"set_config_rsp","code":1})", false},
        AnswerCase{"code_minus_1", R"({"type":"set_config_rsp","code":-1})", false},
        AnswerCase{"code_cut_toward_zero", R"({"type":"set_config_rsp","code":0.7})", true},
        AnswerCase{"names_in_capitals", R"({"TYPE":"set_config_rsp","CODE":0})", true},
        AnswerCase{"names_with_a_capital_first_letter", R"({"Type":"set_config_rsp","Code":0})",
                   true},
        AnswerCase{"type_value_in_capitals", R"({"type":"SET_CONFIG_RSP","code":0})", false},
        AnswerCase{"another_type", R"({"type":"set_config_req","code":0})", false},
        AnswerCase{"type_not_a_string", R"({"type":1,"code":0})", false},
        AnswerCase{"first_type_member_counts", R"({"type":"log","Type":"set_config_rsp","code":0})",
                   false},
        AnswerCase{"no_code", R"({"type":"set_config_rsp","msg":"ok"})", false},
        AnswerCase{"code_as_digits", R"({"type":"set_config_rsp","code":"0"})", true},
        AnswerCase{"code_as_other_text", R"({"type":"set_config_rsp","code":"ok"})", false},
        AnswerCase{"code_null", R"({"type":"set_config_rsp","code":null})", false},
        AnswerCase{"not_json", "set_config_rsp code 0", false},
        AnswerCase{"array", R"([{"type":"set_config_rsp","code":0}])", false},
        AnswerCase{"half_an_answer", R"({"type":"set_config_rsp","co)", false},
        AnswerCase{"empty", "", false},
        AnswerCase{"text_after_the_nul_ignored",
                   "{\"type\":\"set_config_rsp\",\"code\":0}\0garbage"s, true},
        AnswerCase{"text_after_the_object_ignored", R"({"type":"set_config_rsp","code":0} x)",
                   true},
        AnswerCase{"only_255_bytes_count",
                   R"({"type":"set_config_rsp","pad":")" + std::string(250, 'p') + R"(","code":0})",
                   false}));

// ---- the button's checks -------------------------------------------------------------

TEST(PrepareSaveToAll, RefusalsComeInTheHandlersOrderAndLeaveTheCounter) {
  // Arguments are address, port text, reboot, the selected device IPs and whether a run is already
  // going. The running check comes after every setting check: port "0" with running true reports
  // the port. An empty device list is never itself a refusal. A refused press takes no seq.
  SequenceCounter counter;
  EXPECT_STREQ(PrepareSaveToAll("10.0.0.9", "0", false, {"a"}, true, counter).refusal,
               "server port is invalid");
  EXPECT_STREQ(PrepareSaveToAll("10.0.0.9", "", false, {"a"}, false, counter).refusal,
               "server port is invalid");
  EXPECT_STREQ(PrepareSaveToAll(std::string(32, 'h'), "80", false, {}, true, counter).refusal,
               kServerIpTooLong);
  EXPECT_STREQ(PrepareSaveToAll("", "80", false, {"a"}, true, counter).refusal,
               "server ip is invalid");
  EXPECT_STREQ(PrepareSaveToAll("10.0.0.256", "80", false, {"a"}, false, counter).refusal,
               "server ip is invalid");
  EXPECT_STREQ(PrepareSaveToAll("10.0.0.9", "80", false, {"a"}, true, counter).refusal,
               "save to all is running!");
  EXPECT_EQ(counter.Peek(), 0);
}

// An accepted press takes exactly one seq and builds the job even with no terminals selected.
// "00080" is read as 80, and a 31-character address is within the length limit.
TEST(PrepareSaveToAll, AcceptedPressBuildsTheJobEvenWithNoTerminal) {
  SequenceCounter counter;
  SaveToAllPress press = PrepareSaveToAll(std::string(31, 'h'), "00080", true, {}, false, counter);
  EXPECT_EQ(press.refusal, nullptr);
  EXPECT_TRUE(press.job.deviceIps.empty());
  EXPECT_TRUE(press.job.reboot);
  EXPECT_EQ(press.job.request,
            ovtest::SetConfigWire(
                0, {"\"server_port\":\t80", "\"server_ip\":\t\"" + std::string(31, 'h') + "\""}));
  EXPECT_EQ(counter.Peek(), 1);
  press = PrepareSaveToAll("10.0.0.5", "1", false, {"10.0.0.1", "10.0.0.2"}, false, counter);
  EXPECT_EQ(press.job.deviceIps, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
  EXPECT_EQ(press.job.request,
            ovtest::SetConfigWire(1, {"\"server_port\":\t1", "\"server_ip\":\t\"10.0.0.5\""}));
}

// ---- runs against terminals ------------------------------------------------------------

struct RunOutcome {
  std::vector<std::string> texts;  // every log text, in order
  // One entry per visited terminal: its address, a space and TerminalResultText of its result.
  std::vector<std::string> results;
  SaveToAllSummary summary;
  std::chrono::milliseconds took{0};
};

// Runs the job synchronously on the calling thread with a fresh stop flag, collecting hook output
// in order and timing the whole run.
RunOutcome RunJob(const SaveToAllJob& job, SaveToAllSettings settings = {}) {
  RunOutcome outcome;
  SaveToAllHooks hooks;
  hooks.log = [&](std::string_view text) { outcome.texts.emplace_back(text); };
  hooks.terminalDone = [&](const std::string& ip, TerminalResult result) {
    outcome.results.push_back(ip + " " + TerminalResultText(result));
  };
  SaveToAllStop stop;
  const auto start = std::chrono::steady_clock::now();
  outcome.summary = RunSaveToAll(job, settings, hooks, stop);
  outcome.took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  return outcome;
}

// Two seq values are taken first, so every job built here carries seq 2. The SetConfigWire(2, …)
// expectation below depends on that.
SaveToAllJob Job(std::vector<std::string> terminals, bool reboot = false) {
  SequenceCounter counter;
  counter.Take();
  counter.Take();
  return {std::move(terminals), reboot, BuildServerSettingRequest("127.8.9.9", 9000, counter)};
}

// Builds the expected log lines for one terminal, one line per event, in SaveToAllLogLine's
// format.
std::vector<std::string> Lines(const std::string& terminal, std::vector<const char*> whats) {
  std::vector<std::string> lines;
  for (const char* what : whats)
    lines.push_back(std::string("\n[save to all]") + terminal + " " + what + "\n");
  return lines;
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(SaveToAllRun, VisitsTheTerminalsInOrderWithTheSameRequest) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.8.1.2:0", "--count", "3", "--record", record}, 3);
  const SaveToAllJob job = Job({sim.Address(0), sim.Address(1), sim.Address(2)});
  // With default settings the terminals are visited one after another, in the job's order, each
  // getting all three of its lines before the next starts.
  const RunOutcome outcome = RunJob(job);
  EXPECT_EQ(
      outcome.texts,
      Join({Lines(sim.Address(0), {"connect success", "set config success", "disconnect success"}),
            Lines(sim.Address(1), {"connect success", "set config success", "disconnect success"}),
            Lines(sim.Address(2),
                  {"connect success", "set config success", "disconnect success"})}));
  EXPECT_EQ(outcome.summary.success, 3u);
  // Every terminal received the same text, "seq" included, and its NUL.
  const std::string request =
      ovtest::SetConfigWire(2, {"\"server_port\":\t9000", "\"server_ip\":\t\"127.8.9.9\""});
  EXPECT_EQ(job.request, request);
  // The record file holds the same request three times, each followed by a NUL, which shows the
  // request goes on the wire with a trailing NUL.
  EXPECT_EQ(ovtest::ReadFileBytes(record), request + '\0' + request + '\0' + request + '\0');
}

TEST(SaveToAllRun, ARefusedAnswerAndAFailedConnectAreReportedAndTheRunGoesOn) {
  SimProcess refusing({"--listen", "127.8.1.6:0", "--fail-code", "3"});
  SimProcess accepting({"--listen", "127.8.1.7:0"});
  // The address has no listener on that port, so the connect fails.
  const std::string nobody = "127.8.1.8:" + std::to_string(ovtest::UnusedPort("127.8.1.8"));
  const RunOutcome outcome = RunJob(Job({refusing.Address(), nobody, accepting.Address()}));
  // A failed connect still logs "disconnect success" but no set-config line, and a refused answer
  // does not stop the visits that follow.
  EXPECT_EQ(outcome.texts,
            Join({Lines(refusing.Address(),
                        {"connect success", "set config failed", "disconnect success"}),
                  Lines(nobody, {"connect failed", "disconnect success"}),
                  Lines(accepting.Address(),
                        {"connect success", "set config success", "disconnect success"})}));
  // A non-zero code gives "failed", and an unreachable terminal gives "connect failed"; these are
  // two distinct result texts.
  EXPECT_EQ(outcome.results,
            (std::vector<std::string>{refusing.Address() + " failed", nobody + " connect failed",
                                      accepting.Address() + " success"}));
}

TEST(SaveToAllRun, AnAnswerInTwoSegmentsIsASuccess) {
  // The simulated terminal splits its answer over two sends, which must be joined before the
  // answer is judged.
  SimProcess sim({"--listen", "127.8.1.9:0", "--split-answers"});
  const RunOutcome outcome = RunJob(Job({sim.Address()}));
  EXPECT_EQ(outcome.texts,
            Lines(sim.Address(), {"connect success", "set config success", "disconnect success"}));
}

TEST(SaveToAllRun, ATrickledAnswerIsReadToItsNul) {
  // The answer arrives in small pieces over time, and reading continues until its NUL.
  SimProcess sim({"--listen", "127.8.1.10:0", "--trickle", "7:5"});
  EXPECT_EQ(RunJob(Job({sim.Address()})).summary.success, 1u);
}

TEST(SaveToAllRun, ATerminalThatNeverAnswersHoldsTheRunForTheTimeOutOnly) {
  SimProcess silent({"--listen", "127.8.1.11:0", "--unresponsive"});
  SimProcess next({"--listen", "127.8.1.12:0"});
  // reboot is true, so after the set-config exchange the reboot command is sent and its answer
  // awaited, even when set config failed.
  const RunOutcome outcome = RunJob(Job({silent.Address(), next.Address()}, /*reboot=*/true));
  // The accepting terminal's reboot answer is logged as its raw text between its set-config line
  // and its disconnect line. The silent terminal gets no such line.
  EXPECT_EQ(
      outcome.texts,
      Join({Lines(silent.Address(), {"connect success", "set config failed", "disconnect success"}),
            Lines(next.Address(), {"connect success", "set config success"}),
            {R"({"type":"set_config_rsp","seq":1,"code":0,"msg":"rebooting"})"},
            Lines(next.Address(), {"disconnect success"})}));
  // A timed-out answer gives the result "no answer", distinct from "failed", which is for an
  // answer carrying a non-zero code.
  EXPECT_EQ(outcome.results[0], silent.Address() + " no answer");
  // Two waits of three seconds for the silent one (the answer, then the
  // reboot's); none for the other.
  EXPECT_GE(outcome.took, 2 * kEngineAnswerTimeout - 50ms);
  // The window allows 50 ms of slack below two full waits and up to 3 s above them.
  EXPECT_LT(outcome.took, 2 * kEngineAnswerTimeout + 3s);
}

TEST(SaveToAllRun, ATerminalThatClosesInsteadOfAnsweringTheRebootLogsNothingForIt) {
  // The simulated terminal closes the connection instead of answering the reboot command.
  SimProcess sim({"--listen", "127.8.1.13:0", "--close-on-reboot"});
  const RunOutcome outcome = RunJob(Job({sim.Address()}, /*reboot=*/true));
  EXPECT_EQ(outcome.texts,
            Lines(sim.Address(), {"connect success", "set config success", "disconnect success"}));
  // The close ends the wait at once.
  EXPECT_LT(outcome.took, kEngineAnswerTimeout);
}

TEST(SaveToAllRun, ANoAnswerBecauseTheTerminalClosedIsASetConfigFailure) {
  // The terminal closes right after reading the request. That counts as no answer and a set-config
  // failure, not a connect failure, and the close ends the wait well before the timeout.
  SimProcess sim({"--listen", "127.8.1.14:0", "--close-after-request"});
  const RunOutcome outcome = RunJob(Job({sim.Address()}, /*reboot=*/true));
  EXPECT_EQ(outcome.texts,
            Lines(sim.Address(), {"connect success", "set config failed", "disconnect success"}));
  EXPECT_EQ(outcome.results, (std::vector<std::string>{sim.Address() + " no answer"}));
  EXPECT_LT(outcome.took, kEngineAnswerTimeout);
}

TEST(SaveToAllRun, AnAnswerWithoutANulWithin255BytesIsJudgedOnThose) {
  ovtest::LoopbackListener listener("127.8.1.15");
  const std::string address = "127.8.1.15:" + std::to_string(listener.Port());
  std::thread terminal([&] {
    ovtest::PeerConnection peer = listener.Accept();
    // Reads the set-config request before sending anything.
    peer.ReadMessage();
    // A valid answer, then 300 bytes with no NUL: the first answer counts,
    // the rest came before the reboot command and answers nothing. The
    // reboot's answer, 300 bytes with no NUL, is cut at 255.
    peer.Send("{\"type\":\"set_config_rsp\",\"code\":0}\0"s + std::string(300, 'x'));
    // Reads the reboot command, so the 300 'y' bytes below are the reboot's answer.
    peer.ReadMessage();
    peer.Send(std::string(300, 'y'));
    peer.Close();
  });
  const RunOutcome outcome = RunJob(Job({address}, /*reboot=*/true));
  terminal.join();
  // The reboot's answer is logged as its first 255 bytes. The 300 'x' bytes sent before the reboot
  // command are not taken as that answer.
  EXPECT_EQ(outcome.texts, Join({Lines(address, {"connect success", "set config success"}),
                                 {std::string(255, 'y')},
                                 Lines(address, {"disconnect success"})}));
}

// A terminal played by the test: it reads the set-config request, then does
// what the case says.
struct PlayedTerminal {
  // The script receives the connection the run makes to this terminal. Address gives the host and
  // port to put in the job.
  explicit PlayedTerminal(std::function<void(ovtest::PeerConnection&)> script)
      : terminal(std::move(script)) {}
  ovtest::ScriptedTerminal terminal;
  std::string Address() const { return terminal.Address(); }
};

// The played terminals' answer to the reboot command; when accepted as the reboot's answer it is
// logged verbatim.
std::string RebootAnswer() {
  return R"({"type":"set_config_rsp","seq":1,"code":0,"msg":"rebooting"})";
}

// The page's wait for the answer: 1.5 s is in time, 3.5 s is not. Both
// terminals are visited at once, so the test takes one wait, not two.
TEST(SaveToAllRun, ThePagesAnswerWaitIsThreeSeconds) {
  // After answering, each terminal waits up to 2 s for more input, so its end stays open until the
  // run disconnects.
  const auto answeringAfter = [](std::chrono::milliseconds delay) {
    return [delay](ovtest::PeerConnection& peer) {
      peer.ReadMessage();
      // The terminal's own slowness, which the test is about.
      std::this_thread::sleep_for(delay);
      peer.Send("{\"type\":\"set_config_rsp\",\"seq\":2,\"code\":0}\0"s);
      peer.ReadMessage(2s);  // until the tool closes
    };
  };
  PlayedTerminal quick(answeringAfter(1500ms));
  PlayedTerminal slow(answeringAfter(3500ms));
  SaveToAllSettings settings;  // the page's, but two at once
  // Two visits at once, so the test costs one wait rather than two. Grouping keeps each terminal's
  // three lines together, which fixes the expected order despite the parallel visits.
  settings.jobs = 2;
  settings.groupLinesPerTerminal = true;
  const RunOutcome outcome = RunJob(Job({quick.Address(), slow.Address()}), settings);
  EXPECT_EQ(
      outcome.texts,
      Join(
          {Lines(quick.Address(), {"connect success", "set config success", "disconnect success"}),
           Lines(slow.Address(), {"connect success", "set config failed", "disconnect success"})}));
  EXPECT_EQ(outcome.results, (std::vector<std::string>{quick.Address() + " success",
                                                       slow.Address() + " no answer"}));
}

struct RebootCase {
  const char* name;
  // Runs after the played terminal has read the set-config request, at the point where its answer
  // is due.
  std::function<void(ovtest::PeerConnection&)> script;  // after the request was read
  const char* setConfigLine;
  // Holds the exact text expected in the log for the reboot's answer.
  std::string rebootLogged;  // empty: nothing logged for the reboot
};

void PrintTo(const RebootCase& c, std::ostream* out) {
  *out << c.name;
}

class RebootAnswerTest : public testing::TestWithParam<RebootCase> {};

// What the reboot's answer is when the set-config answer came late, oddly
// cut, or at the limit of its length.
TEST_P(RebootAnswerTest, OnlyTheRebootsOwnAnswerIsLoggedAsIt) {
  PlayedTerminal played([](ovtest::PeerConnection& peer) {
    peer.ReadMessage();
    GetParam().script(peer);
  });
  SaveToAllSettings settings;
  // The wait is shortened to 300 ms, so a script that waits for the reboot command before
  // answering makes its set-config answer late.
  settings.answerTimeout = 300ms;
  const RunOutcome outcome = RunJob(Job({played.Address()}, /*reboot=*/true), settings);
  std::vector<std::string> expected =
      Lines(played.Address(), {"connect success", GetParam().setConfigLine});
  // An empty rebootLogged means nothing is expected between the set-config line and the disconnect
  // line.
  if (!GetParam().rebootLogged.empty())
    expected.push_back(GetParam().rebootLogged);
  EXPECT_EQ(outcome.texts, Join({expected, Lines(played.Address(), {"disconnect success"})}));
}

INSTANTIATE_TEST_SUITE_P(
    Reboots, RebootAnswerTest,
    testing::Values(
        // The set-config answer comes once the wait ran out and the reboot went out.
        RebootCase{"late_set_config_answer_then_the_reboots",
                   [](ovtest::PeerConnection& peer) {
                     // Waiting for the reboot command means the wait has ended. The late
                     // set-config answer that follows is passed over, and only the reboot's answer
                     // after it is logged.
                     peer.ReadMessage();
                     peer.Send("{\"type\":\"set_config_rsp\",\"seq\":2,\"code\":0}\0"s);
                     peer.Send(RebootAnswer() + '\0');
                   },
                   "set config failed", RebootAnswer()},
        RebootCase{"late_set_config_answer_and_the_reboots_in_one_segment",
                   [](ovtest::PeerConnection& peer) {
                     peer.ReadMessage();
                     // Both answers arrive in one write. The run still splits them at the first
                     // NUL and logs only the second.
                     peer.Send("{\"type\":\"set_config_rsp\",\"code\":0}\0"s + RebootAnswer() +
                               '\0');
                   },
                   "set config failed", RebootAnswer()},
        RebootCase{"late_set_config_answer_and_no_reboot_answer",
                   [](ovtest::PeerConnection& peer) {
                     peer.ReadMessage();
                     peer.Send("{\"type\":\"set_config_rsp\",\"seq\":2,\"code\":0}\0"s);
                     // Only the late set-config answer comes. It is not logged as the reboot's
                     // answer, and the 2 s read keeps the connection open past the 300 ms wait.
                     peer.ReadMessage(2s);
                   },
                   "set config failed", ""},
        // Text after the answer's NUL in the same segment came before the reboot.
        RebootCase{"text_after_the_answers_nul",
                   [](ovtest::PeerConnection& peer) {
                     // "stray" arrives in the same write as the answer, before the reboot command
                     // is sent, so it must not be taken as the reboot's answer.
                     peer.Send("{\"type\":\"set_config_rsp\",\"code\":0}\0stray\0"s);
                     peer.ReadMessage();
                     peer.Send(RebootAnswer() + '\0');
                   },
                   "set config success", RebootAnswer()},
        // An answer of exactly 255 bytes and its NUL, then the reboot's.
        RebootCase{"answer_of_255_bytes",
                   [](ovtest::PeerConnection& peer) {
                     const std::string head = R"({"type":"set_config_rsp","code":0,"msg":")";
                     // The head is 41 bytes, so the padding is 255 − 41 − 2 = 212 'm', and the
                     // closing quote and brace bring the answer to exactly 255. The NUL is then
                     // the 256th byte, so the whole answer is within the limit and judged intact.
                     const std::string answer =
                         head + std::string(255 - head.size() - 2, 'm') + "\"}";
                     EXPECT_EQ(answer.size(), 255u);
                     peer.Send(answer + '\0');
                     peer.ReadMessage();
                     peer.Send(RebootAnswer() + '\0');
                   },
                   "set config success", RebootAnswer()}),
    [](const testing::TestParamInfo<RebootCase>& info) { return std::string(info.param.name); });

TEST(SaveToAllRun, AResetWhileWaitingForTheAnswerEndsTheVisitAtOnce) {
  ovtest::LoopbackListener listener("127.8.1.17");
  const std::string address = "127.8.1.17:" + std::to_string(listener.Port());
  std::thread terminal([&] {
    ovtest::PeerConnection peer = listener.Accept();
    peer.ReadMessage();
    // A reset instead of the answer.
    const linger reset{1, 0};
    // l_onoff 1 with l_linger 0 makes the close abort the connection with a reset rather than an
    // orderly shutdown.
    setsockopt(peer.Fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    peer.Close();
  });
  const RunOutcome outcome = RunJob(Job({address}, /*reboot=*/true));
  terminal.join();
  EXPECT_EQ(outcome.texts,
            Lines(address, {"connect success", "set config failed", "disconnect success"}));
  // A reset while waiting counts as no answer and ends the visit at once.
  EXPECT_EQ(outcome.results, (std::vector<std::string>{address + " no answer"}));
  EXPECT_LT(outcome.took, kEngineAnswerTimeout);
}

TEST(SaveToAllRun, NoTerminalsMeansNoLines) {
  // An empty job logs nothing at all and visits no terminal.
  const RunOutcome outcome = RunJob(Job({}));
  EXPECT_TRUE(outcome.texts.empty());
  EXPECT_EQ(outcome.summary.Visited(), 0u);
}

TEST(SaveToAllRun, SeveralAtOnceKeepEachTerminalsLinesTogether) {
  // Six simulated terminals, each answering after a 100 ms delay.
  SimProcess sim({"--listen", "127.8.2.2:0", "--count", "6", "--delay-ms", "100"}, 6);
  std::vector<std::string> terminals;
  for (int i = 0; i < 6; ++i)
    terminals.push_back(sim.Address(i));
  SaveToAllSettings settings;
  settings.jobs = 3;
  settings.groupLinesPerTerminal = true;
  const RunOutcome outcome = RunJob(Job(terminals), settings);
  ASSERT_EQ(outcome.texts.size(), 18u);
  for (size_t first = 0; first < 18; first += 3) {
    const std::string& line = outcome.texts[first];
    // The address starts at offset 14, after the leading newline (1 byte) and "[save to all]" (13
    // bytes), and ends at the next space.
    const std::string terminal = line.substr(14, line.find(' ', 14) - 14);
    EXPECT_EQ(std::vector<std::string>(outcome.texts.begin() + static_cast<long>(first),
                                       outcome.texts.begin() + static_cast<long>(first) + 3),
              Lines(terminal, {"connect success", "set config success", "disconnect success"}));
  }
  EXPECT_EQ(outcome.summary.success, 6u);
  // Three at a time: about two rounds of the terminals' delay, not six.
  EXPECT_LT(outcome.took, 6 * 100ms);
}

// The worker runs a job on its own thread and refuses a second Start while one is running. Stop
// must end the current answer wait within 500 ms, although the silent terminal would otherwise
// hold the run for the full timeout.
TEST(SaveToAllWorker, OneRunAtATimeAndStopEndsAWaitAtOnce) {
  SimProcess silent({"--listen", "127.8.1.16:0", "--unresponsive"});
  SaveToAllWorker worker;
  std::mutex lock;
  std::vector<std::string> texts;
  SaveToAllHooks hooks;
  hooks.log = [&](std::string_view text) {
    std::lock_guard<std::mutex> hold(lock);
    texts.emplace_back(text);
  };
  // The same silent terminal is listed twice, so the expected lines show whether the second visit
  // ever happened.
  ASSERT_TRUE(worker.Start(Job({silent.Address(), silent.Address()}), {}, hooks));
  EXPECT_TRUE(worker.Running());
  EXPECT_FALSE(worker.Start(Job({}), {}, hooks));
  // The first log line is the connect, after which the run is waiting for the answer. Stop
  // therefore lands inside that wait.
  ASSERT_TRUE(ovtest::WaitUntil([&] {
    std::lock_guard<std::mutex> hold(lock);
    return !texts.empty();
  }));
  const auto start = std::chrono::steady_clock::now();
  worker.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  EXPECT_FALSE(worker.Running());
  // The visit in progress ends as a failure; the second terminal is not visited.
  EXPECT_EQ(texts, Lines(silent.Address(),
                         {"connect success", "set config failed", "disconnect success"}));
}

}  // namespace
