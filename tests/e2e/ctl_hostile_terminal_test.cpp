// ovconfigctl against terminals that misbehave: answers that race the end of
// a command, floods, control characters, unreadable dumps, odd answer codes,
// and an output that cannot be written.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/file_helpers.h"
#include "common/log_capture.h"
#include "common/loopback.h"
#include "common/run_program.h"
#include "common/scripted_terminal.h"
#include "common/sim_process.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using ovtest::CtlPath;
using ovtest::PeerConnection;
using ovtest::ProgramResult;
using ovtest::RunProgram;
using ovtest::SimProcess;
using ovtest::TempDir;
using ovtest::WriteFileBytes;

const std::string kNul(1, '\0');

// A terminal played by the test: it accepts one connection, reads the
// request and hands the connection and the request to script.
class ScriptedTerminal {
 public:
  explicit ScriptedTerminal(std::function<void(PeerConnection&, const std::string&)> script)
      : terminal_([script = std::move(script)](PeerConnection& peer) {
          const std::string request = peer.ReadMessage(30s);
          script(peer, request);
        }) {}
  std::string Address() const { return terminal_.Address(); }

 private:
  ovtest::ScriptedTerminal terminal_;
};

// Sends block until the program stops reading or goes away (at most 60 s).
void Flood(PeerConnection& peer, const std::string& block) {
  const auto giveUp = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < giveUp && peer.Send(block)) {
  }
}

// The program's ASan options with stack-use-after-return detection added (a
// plain build ignores them).
class StackUseAfterReturnDetection {
 public:
  StackUseAfterReturnDetection() {
    const char* old = getenv("ASAN_OPTIONS");
    const std::string options =
        (old != nullptr && *old != '\0' ? std::string(old) + ":" : std::string()) +
        "detect_stack_use_after_return=1";
    environment_.Set("ASAN_OPTIONS", options.c_str());
  }

 private:
  ovtest::ScopedEnvironment environment_{};
};

// The terminal answers at once and the command is over at once: what was
// queued for it must never run after it returned.
TEST(CtlLifetime, AnswersArrivingAsTheCommandEndsAreDiscarded) {
  StackUseAfterReturnDetection detection;
  TempDir dir;
  const std::string form = dir.File("f.json");
  WriteFileBytes(
      form, R"({"edit_server_port": "80", "edit_device_name": "Gate", "checkbox_auto_ip": 1})");
  SimProcess sim({"--listen", "127.0.0.1:0"});
  for (int run = 0; run < 50; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ProgramResult got =
        RunProgram(CtlPath(), {"--terminal", sim.Address(), "--wait", "0", "get-config"});
    ASSERT_EQ(got.exitStatus, 1) << got.err;
    ASSERT_EQ(got.err, "ovconfigctl: no configuration dump came within 0 ms\n");
    ProgramResult set =
        RunProgram(CtlPath(), {"--terminal", sim.Address(), "--wait", "0", "set-config", form});
    // An answer that is queued by the deadline still counts.
    if (set.exitStatus == 0) {
      ASSERT_EQ(set.err, "");
    } else {
      ASSERT_EQ(set.exitStatus, 1) << set.err;
      ASSERT_EQ(set.err, "ovconfigctl: no answer within 0 ms\n");
    }
  }
}

TEST(CtlDeadline, FloodOfShortTextsEndsAtTheDeadline) {
  ScriptedTerminal terminal([](PeerConnection& peer, const std::string&) {
    std::string block;
    while (block.size() < 65536)
      block += "x" + kNul;
    Flood(peer, block);
  });
  ProgramResult result =
      RunProgram(CtlPath(), {"--terminal", terminal.Address(), "--wait", "500", "readmac"}, 20s);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_LT(result.took, 3500ms);
  EXPECT_EQ(result.out.substr(0, 6), "xxxxxx");
}

// Texts that read as dumps and take the program long to apply: the receive
// side must wait for it instead of queueing gigabytes.
TEST(CtlDeadline, FloodOfLongDumpTextsEndsAtTheDeadlineWithBoundedMemory) {
  std::string dump = "[CFG_CONFIG]: {";
  for (int i = 0; dump.size() < 1500000; ++i)
    dump += "\"k" + std::to_string(i) + "\":0,";
  dump += "\"mask_flag\":1}" + kNul;
  ScriptedTerminal terminal(
      [&dump](PeerConnection& peer, const std::string&) { Flood(peer, dump); });
  ProgramResult result = RunProgram(
      CtlPath(), {"--terminal", terminal.Address(), "--wait", "1500", "get-config"}, 20s);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_LT(result.took, 4500ms);
  EXPECT_NE(result.out.find("\"checkbox_mask_flag_switch\":\t1"), std::string::npos);
  EXPECT_EQ(result.err,
            "ovconfigctl: warning: the dump's [CFG_SERVER_IP] section did not come within 1500 "
            "ms\n");
  // Bounded, the program stays near 30 MiB (under 300 MiB with AddressSanitizer
  // holding freed blocks in its quarantine); unbounded, it passed 1.2 GiB
  // within this wait.
  EXPECT_LT(result.peakRssKb, 768 * 1024);
}

TEST(CtlDump, MarkerWithNothingReadableIsNoDumpAndLeavesTheFile) {
  TempDir dir;
  const std::string out = dir.File("existing.json");
  WriteFileBytes(out, "{\"edit_server_port\": \"80\"}\n");
  ScriptedTerminal terminal([](PeerConnection& peer, const std::string& request) {
    if (request.find("readconfig") != std::string::npos)
      peer.Send("[CFG_SERVER_IP] lost the rest" + kNul);
    peer.ReadMessage(10s);  // until the program disconnects
  });
  ProgramResult result = RunProgram(
      CtlPath(), {"--terminal", terminal.Address(), "--wait", "5000", "get-config", "--out", out});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "ovconfigctl: the terminal's configuration dump held no readable section\n");
  EXPECT_LT(result.took, 4s);  // over once that text was dealt with, not at the deadline
  EXPECT_EQ(ovtest::ReadFileBytes(out), "{\"edit_server_port\": \"80\"}\n");
}

struct CodeAnswerCase {
  const char* name;
  std::string answer;
  int exitStatus;
  std::string shown;
};

void PrintTo(const CodeAnswerCase& c, std::ostream* out) {
  *out << c.name;
}

class CtlSetConfigAnswerTest : public testing::TestWithParam<CodeAnswerCase> {};

TEST_P(CtlSetConfigAnswerTest, SucceedsExactlyWhenThePaneReadsSuccess) {
  TempDir dir;
  WriteFileBytes(
      dir.File("f.json"),
      R"({"edit_server_port": "80", "edit_device_name": "Gate", "checkbox_auto_ip": 1})");
  const std::string answer = GetParam().answer;
  ScriptedTerminal terminal([&answer](PeerConnection& peer, const std::string&) {
    peer.Send(answer + kNul);
    peer.ReadMessage(10s);
  });
  ProgramResult result = RunProgram(CtlPath(), {"--terminal", terminal.Address(), "--wait", "5000",
                                                "set-config", dir.File("f.json")});
  EXPECT_EQ(result.exitStatus, GetParam().exitStatus) << result.err;
  EXPECT_EQ(result.out, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CtlSetConfigAnswerTest,
    testing::Values(
        CodeAnswerCase{"NumberZero", R"({"type":"set_config_rsp","code":0,"msg":"ok"})", 0,
                       "{\n\t\"type\":\t\"set_config_rsp\",\n\t\"code\":\t0,\n\t\"msg\":\t"
                       "\"success\"\n}\n"},
        CodeAnswerCase{"StringFiveIsBusy", R"({"type":"set_config_rsp","code":"5","msg":"busy"})",
                       1,
                       "{\n\t\"type\":\t\"set_config_rsp\",\n\t\"code\":\t\"5\",\n\t\"msg\":\t"
                       "\"failed\"\n}\n"},
        CodeAnswerCase{"StringZero", R"({"type":"set_config_rsp","code":"0","msg":"ok"})", 0,
                       "{\n\t\"type\":\t\"set_config_rsp\",\n\t\"code\":\t\"0\",\n\t\"msg\":\t"
                       "\"success\"\n}\n"},
        CodeAnswerCase{"NoCode", R"({"type":"set_config_rsp","msg":"ok"})", 1,
                       "{\n\t\"type\":\t\"set_config_rsp\",\n\t\"msg\":\t\"ok\"\n}\n"}),
    [](const testing::TestParamInfo<CodeAnswerCase>& info) { return info.param.name; });

struct FullOutputCase {
  const char* name;
  std::vector<std::string> commandLine;  // after --terminal and --wait
};

void PrintTo(const FullOutputCase& c, std::ostream* out) {
  *out << c.name;
}

class CtlFullOutputTest : public testing::TestWithParam<FullOutputCase> {};

TEST_P(CtlFullOutputTest, WriteErrorIsReportedAndExitsOne) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  std::vector<std::string> args = {
      "-c", "exec \"$@\" > /dev/full", "sh", CtlPath(), "--terminal", sim.Address(), "--wait",
      "500"};
  args.insert(args.end(), GetParam().commandLine.begin(), GetParam().commandLine.end());
  ProgramResult result = RunProgram("/bin/sh", args);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "ovconfigctl: write error: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(Commands, CtlFullOutputTest,
                         testing::Values(FullOutputCase{"GetConfig", {"get-config"}},
                                         FullOutputCase{"ReadMac", {"readmac"}},
                                         FullOutputCase{"Help", {"--help"}}),
                         [](const testing::TestParamInfo<FullOutputCase>& info) {
                           return info.param.name;
                         });

// Runs ovconfigctl with its standard output on a pseudo-terminal in raw mode
// (bytes arrive as written) and returns what it printed there.
std::string RunOnConsole(const std::vector<std::string>& args) {
  int console = -1;
  int program = -1;
  if (openpty(&console, &program, nullptr, nullptr, nullptr) != 0)
    return "openpty failed";
  termios mode{};
  tcgetattr(program, &mode);
  cfmakeraw(&mode);
  tcsetattr(program, TCSANOW, &mode);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, program, STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, console);
  const std::string path = CtlPath();
  std::vector<char*> argv = {const_cast<char*>(path.c_str())};
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(program);
  std::string out;
  if (spawned == 0) {
    // The console reads EIO once the program's end has closed its side.
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < giveUp) {
      pollfd entry{console, POLLIN, 0};
      if (poll(&entry, 1, 100) <= 0)
        continue;
      char chunk[4096];
      const ssize_t got = read(console, chunk, sizeof chunk);
      if (got <= 0)
        break;
      out.append(chunk, static_cast<size_t>(got));
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  close(console);
  return out;
}

const std::string kHostileAnswer = "\x1b]0;owned\x07\x1b[2Jok\rFAIL\r\nline\x7f\n";

TEST(CtlConsole, ControlsFromTheTerminalAreShownAsText) {
  ScriptedTerminal terminal([](PeerConnection& peer, const std::string&) {
    peer.Send(kHostileAnswer + kNul);
    peer.ReadMessage(10s);
  });
  EXPECT_EQ(RunOnConsole({"--terminal", terminal.Address(), "--wait", "500", "readmac"}),
            "\\x1b]0;owned\\x07\\x1b[2Jok\\x0dFAIL\r\nline\\x7f\n");
}

TEST(CtlConsole, RedirectedOutputKeepsEveryByte) {
  ScriptedTerminal terminal([](PeerConnection& peer, const std::string&) {
    peer.Send(kHostileAnswer + kNul);
    peer.ReadMessage(10s);
  });
  ProgramResult result =
      RunProgram(CtlPath(), {"--terminal", terminal.Address(), "--wait", "500", "readmac"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, kHostileAnswer);
}

}  // namespace
