// What ovconfigctl says when a request does not reach the terminal whole, or
// the terminal goes away before answering: exit 3 and one line on standard
// error, never a silent success. And what is no failure: a terminal that reads
// a reboot and closes.
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/file_helpers.h"
#include "common/loopback.h"
#include "common/run_program.h"
#include "common/scripted_terminal.h"
#include "common/sim_factory.h"
#include "common/sim_process.h"

namespace {

using namespace std::chrono_literals;
using ovtest::CtlPath;
using ovtest::PeerConnection;
using ovtest::ProgramResult;
using ovtest::RunProgram;
using ovtest::ScriptedTerminal;
using ovtest::SimProcess;
using ovtest::TempDir;

constexpr size_t kLargestPackage = 1048575;

void Reset(PeerConnection& peer) {
  linger abortive{1, 0};
  setsockopt(peer.Fd(), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  peer.Close();
}

ProgramResult Ctl(const std::string& terminal, std::vector<std::string> command) {
  std::vector<std::string> args = {"--terminal", terminal, "--wait", "3000"};
  args.insert(args.end(), command.begin(), command.end());
  return RunProgram(CtlPath(), args);
}

TEST(CtlOutcomes, AnUploadCutShortByAResetIsNotSent) {
  TempDir dir;
  const std::string package = dir.File("app.bin");
  ovtest::WriteFileBytes(package, std::string(kLargestPackage, 'P'));
  ScriptedTerminal terminal([](PeerConnection& peer) {
    // 100 KB of the 1.4 MB request, then the connection is reset.
    peer.ReadBytes(100 * 1024);
    Reset(peer);
  });
  const ProgramResult result = Ctl(terminal.Address(), {"upload-app", package});
  EXPECT_EQ(result.exitStatus, 3);
  // The reset is seen by the confirmation wait, or, when it comes while the
  // request is still being handed over, by the send itself.
  EXPECT_TRUE(result.err == "ovconfigctl: update_3rd_app not sent: Connection reset by peer\n" ||
              result.err == "ovconfigctl: update_3rd_app not sent: Broken pipe\n")
      << result.err;
  EXPECT_EQ(result.out, "");
}

TEST(CtlOutcomes, AWholeUploadToATerminalThatClosesIsDone) {
  TempDir dir;
  const std::string package = dir.File("ui.bin");
  ovtest::WriteFileBytes(package, std::string(kLargestPackage, 'U'));
  ScriptedTerminal terminal([](PeerConnection& peer) {
    peer.ReadMessage();  // all of it, then away without a word
    peer.Close();
  });
  const ProgramResult result = Ctl(terminal.Address(), {"upload-ui", package});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
}

struct LostCase {
  const char* name;
  std::vector<std::string> command;
};

class LostBeforeAnswerTest : public testing::TestWithParam<LostCase> {};

// The terminal reads the request and closes the connection without answering.
TEST_P(LostBeforeAnswerTest, ExitsThreeAndSaysSo) {
  SimProcess sim({"--listen", "127.0.0.1:0", "--close-after-request"});
  TempDir dir;
  std::vector<std::string> command = GetParam().command;
  for (std::string& word : command) {
    if (word == "{FORM}") {
      word = dir.File("form.json");
      ovtest::WriteFileBytes(word, ovtest::FactoryDefaultsForm("127.0.0.1"));
    }
  }
  const ProgramResult result = Ctl(sim.Address(), command);
  EXPECT_EQ(result.exitStatus, 3) << result.out;
  EXPECT_EQ(result.err, "ovconfigctl: connection lost before an answer\n");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LostBeforeAnswerTest,
    testing::Values(LostCase{"readmac", {"readmac"}}, LostCase{"readconfig", {"readconfig"}},
                    LostCase{"get_config", {"get-config"}},
                    LostCase{"set_config", {"set-config", "{FORM}"}},
                    LostCase{"set_proto", {"set-proto", "--protocol", "1"}},
                    LostCase{"set_language", {"set-language", "1"}},
                    LostCase{"shell", {"shell", "ls"}},
                    LostCase{"tag", {"tag", "open", "MYTAG", "--core"}},
                    LostCase{"calibrate", {"calibrate", "36.5"}}),
    [](const testing::TestParamInfo<LostCase>& info) { return std::string(info.param.name); });

struct DeliveredCase {
  const char* name;
  std::vector<std::string> command;
  std::string out;  // what the command itself prints before any answer
};

class DeliveredThenClosedTest : public testing::TestWithParam<DeliveredCase> {};

// A request that needs no answer is done once the terminal has it, whatever follows.
TEST_P(DeliveredThenClosedTest, ExitsZero) {
  SimProcess sim({"--listen", "127.0.0.1:0", "--close-after-request"});
  const ProgramResult result = Ctl(sim.Address(), GetParam().command);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DeliveredThenClosedTest,
    testing::Values(DeliveredCase{"reboot", {"reboot"}, ""},
                    DeliveredCase{"send_raw", {"send-raw", "hello"}, ""},
                    DeliveredCase{"wifi",
                                  {"wifi", "MyNet", "WPA2", "secret12"},
                                  "/customer/start_wifi3.sh MyNet WPA2 secret12&\n"}),
    [](const testing::TestParamInfo<DeliveredCase>& info) { return std::string(info.param.name); });

TEST(CtlOutcomes, AnAnswerBeforeTheCloseIsASuccess) {
  ScriptedTerminal terminal([](PeerConnection& peer) {
    peer.ReadMessage();
    peer.Send(std::string(R"({"type":"set_language_rsp","seq":0,"code":0})") + '\0');
    peer.Close();
  });
  const ProgramResult result = Ctl(terminal.Address(), {"set-language", "1"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "{\"type\":\"set_language_rsp\",\"seq\":0,\"code\":0}\n");
  EXPECT_EQ(result.err, "");
}

}  // namespace
