// ovconfigctl's debug commands against ovterminal-sim: the bytes that reach
// the terminal, what the program prints, how it exits, and logcat ending on a
// signal with streaming switched off.
#include <signal.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "common/ctl_case.h"
#include "common/run_program.h"
#include "common/sim_process.h"
#include "common/wire_text.h"

namespace {

using namespace std::chrono_literals;
using ovtest::CtlPath;
using ovtest::DebugWire;
using ovtest::ProgramResult;
using ovtest::RunProgram;
using ovtest::SimProcess;
using ovtest::TagWire;
using ovtest::TempDir;

// Each request the simulator records is followed by one NUL byte, so every expected record appends
// this after each request.
std::string Nul() {
  return std::string(1, '\0');
}

// Builds one printed answer line. Answer("core_debug", "close_logcat") gives
// {"type":"core_debug_rsp","seq":0,"code":0,"cmd":"close_logcat"} followed by a newline. code
// defaults to 0, and the failing calibration case passes 1.
std::string Answer(const std::string& type, const std::string& cmd, int code = 0) {
  return R"({"type":")" + type + R"(_rsp","seq":0,"code":)" + std::to_string(code) + R"(,"cmd":")" +
         cmd + "\"}\n";
}

// The printed answer to a set_tag request, echoing the tag and the switch: on is 1 for open and 0
// for close.
std::string TagAnswer(const std::string& type, const std::string& tag, int on) {
  return R"({"type":")" + type + R"(_rsp","seq":0,"code":0,"cmd":"set_tag","tag":")" + tag +
         R"(","switch":)" + std::to_string(on) + "}\n";
}

// In calibration the value is sent between this tag switched on (1) and switched off (0). Each
// calibrate record here is therefore tag on, value, tag off.
std::string CalibrationTag(int on) {
  return TagWire("core_debug", "CALIBRATION_TAG", on) + Nul();
}

// The value travels as a string in a "data" field exactly as typed, so "-0.5" stays "-0.5".
std::string CalibrationValue(const std::string& value) {
  return DebugWire("core_debug", "of_temp_calibrate", {"\"data\":\t\"" + value + "\""}) + Nul();
}

// The numbers of the streamed lines of component in text, in order.
std::vector<long> LineNumbers(const std::string& text, const std::string& component) {
  std::vector<long> numbers;
  // For component "core" this matches "core 000050: " and captures the digits. std::stol drops the
  // leading zeros and gives 50.
  const std::regex line(component + " (\\d+): ");
  for (auto match = std::sregex_iterator(text.begin(), text.end(), line);
       match != std::sregex_iterator(); ++match) {
    numbers.push_back(std::stol((*match)[1]));
  }
  return numbers;
}

// True when the numbers run 1, 2, 3 ... with no gap, repeat or reordering. An empty list also
// passes, because the loop never runs.
bool CountsFromOne(const std::vector<long>& numbers) {
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (numbers[i] != static_cast<long>(i + 1))
      return false;
  }
  return true;
}

// The size check comes first so that compare never starts before the beginning of text.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Streaming was switched off: each component's answer to "close_logcat" comes
// after its last line (the other component may still stream in between), the
// adapter's last of all.
void ExpectSwitchedOffAtTheEnd(const std::string& out) {
  // rfind takes the last core close answer. This matters when close_logcat went to the core twice,
  // as in the adapter-only run.
  const std::string coreClosed = Answer("core_debug", "close_logcat");
  const size_t coreAt = out.rfind(coreClosed);
  ASSERT_NE(coreAt, std::string::npos) << out;
  // Any core line printed after that answer would mean the core kept streaming after its
  // switch-off.
  EXPECT_TRUE(LineNumbers(out.substr(coreAt), "core").empty());
  // The adapter's close answer must be the very last bytes printed, with no line from either
  // stream after it.
  EXPECT_TRUE(EndsWith(out, Answer("adapter_debug", "close_logcat")));
}

// One debug command run against a recording simulator, with the exact exit status, recorded bytes,
// standard output and standard error expected.
struct CommandCase {
  const char* name;
  // Extra simulator options, such as --calibration-fails or --silent.
  std::vector<std::string> simOptions;
  std::vector<std::string> commandLine;  // after --terminal and --wait
  int exitStatus;
  std::string received;  // the terminal's record afterwards
  // Compared whole, so every answer line must appear, in order.
  std::string printed;
  std::string err;
};

// Names a failing parameter instead of printing its byte strings.
void PrintTo(const CommandCase& c, std::ostream* out) {
  *out << c.name;
}

class CtlDebugCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(CtlDebugCommandTest, SendsThePagesRequestsAndPrintsTheAnswers) {
  // The helper returns both the program's result and the bytes the simulator recorded during the
  // run.
  const ovtest::RecordedCtlRun run =
      ovtest::RunCtlAgainstRecordingSim(GetParam().simOptions, GetParam().commandLine);
  const ProgramResult& result = run.result;
  EXPECT_EQ(result.exitStatus, GetParam().exitStatus) << result.err;
  EXPECT_EQ(result.err, GetParam().err);
  EXPECT_EQ(result.out, GetParam().printed);
  EXPECT_EQ(run.received, GetParam().received);
}

// Appears after the colon in the line printed when calibration succeeds. The failing case prints
// "failed" instead, without this text.
const std::string kSuccess = "\xE6\xA0\xA1\xE5\x87\x86\xE6\x88\x90\xE5\x8A\x9F";  // UTF-8

// In the two-stream tag case the core request goes first, although --adapter was typed first.
// Every calibrate case sends tag on, value, tag off, even on failure. CalibrateValueAsTyped puts
// "--" before -0.5 so it is read as the value, not an option. Its --silent simulator answers
// nothing, so nothing is printed.
INSTANTIATE_TEST_SUITE_P(
    Commands, CtlDebugCommandTest,
    testing::Values(
        CommandCase{"TagOpenCore",
                    {},
                    {"tag", "open", "FT", "--core"},
                    0,
                    TagWire("core_debug", "FT", 1) + Nul(),
                    TagAnswer("core_debug", "FT", 1),
                    ""},
        CommandCase{"TagCloseBothCoreFirst",
                    {},
                    {"tag", "--adapter", "close", "--core", "OV_MGR"},
                    0,
                    TagWire("core_debug", "OV_MGR", 0) + Nul() +
                        TagWire("adapter_debug", "OV_MGR", 0) + Nul(),
                    TagAnswer("core_debug", "OV_MGR", 0) + TagAnswer("adapter_debug", "OV_MGR", 0),
                    ""},
        CommandCase{"TagTypedInChinese",
                    {},
                    {"tag", "open", "温度", "--adapter"},
                    0,
                    TagWire("adapter_debug", "\xCE\xC2\xB6\xC8", 1) + Nul(),
                    TagAnswer("adapter_debug", "温度", 1),
                    ""},
        CommandCase{"Calibrate",
                    {},
                    {"calibrate", "36.5"},
                    0,
                    CalibrationTag(1) + CalibrationValue("36.5") + CalibrationTag(0),
                    TagAnswer("core_debug", "CALIBRATION_TAG", 1) +
                        Answer("core_debug", "of_temp_calibrate") +
                        "[CALIBRATION_TAG] temperature calibrated to 36.5: " + kSuccess + "\n" +
                        TagAnswer("core_debug", "CALIBRATION_TAG", 0),
                    ""},
        CommandCase{"CalibrateFailsAndStillSwitchesTheTagOff",
                    {"--calibration-fails"},
                    {"calibrate", "36.5", "--wait", "300"},
                    1,
                    CalibrationTag(1) + CalibrationValue("36.5") + CalibrationTag(0),
                    TagAnswer("core_debug", "CALIBRATION_TAG", 1) +
                        Answer("core_debug", "of_temp_calibrate", 1) +
                        "[CALIBRATION_TAG] temperature calibration to 36.5 failed\n" +
                        TagAnswer("core_debug", "CALIBRATION_TAG", 0),
                    "ovconfigctl: the terminal reported no calibration success within 300 ms\n"},
        // Sent as typed: not a number, and a value that starts with a minus sign.
        CommandCase{"CalibrateValueAsTyped",
                    {"--silent"},
                    {"calibrate", "--wait=100", "--", "-0.5"},
                    1,
                    CalibrationTag(1) + CalibrationValue("-0.5") + CalibrationTag(0),
                    "",
                    "ovconfigctl: the terminal reported no calibration success within 100 ms\n"}),
    [](const testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

// The terminal's answer to a shell line is whatever it is; the line arrives as typed.
TEST(CtlShell, SendsTheLineInTheSystemCodePageAndPrintsTheAnswer) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.0.0.1:0", "--record", record});
  ProgramResult result = RunProgram(
      CtlPath(), {"--terminal", sim.Address(), "--wait", "300", "shell", "echo \"温度\" > /tmp/t"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The typed quotes arrive escaped as \" inside the request. The non-ASCII text arrives as the
  // same four bytes the TagTypedInChinese case expects, not as the UTF-8 typed here.
  EXPECT_EQ(ovtest::ReadFileBytes(record),
            DebugWire("shell_cmd", "echo \\\"\xCE\xC2\xB6\xC8\\\" > /tmp/t") + Nul());
  // rfind from position 0 only checks that the output starts with the shell answer's type and seq;
  // the rest of the answer is not fixed.
  EXPECT_EQ(result.out.rfind("{\"type\":\"shell_cmd_rsp\",\"seq\":0,", 0), 0u) << result.out;
  EXPECT_EQ(result.out.back(), '\n');
}

TEST(CtlLogcat, StreamsForTheGivenSecondsThenSwitchesStreamingOff) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  // --log-rate 200 streams about 200 lines a second, so a one-second run should print about 200
  // adapter lines.
  SimProcess sim({"--listen", "127.0.0.1:0", "--record", record, "--log-rate", "200"});
  ProgramResult result =
      RunProgram(CtlPath(), {"--terminal", sim.Address(), "logcat", "--adapter", "--seconds", "1"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // Only --adapter was given, yet the core is sent close_logcat first. The stream not chosen is
  // switched off before the chosen one opens, and both are switched off at the end.
  EXPECT_EQ(ovtest::ReadFileBytes(record), DebugWire("core_debug", "close_logcat") + Nul() +
                                               DebugWire("adapter_debug", "open_logcat") + Nul() +
                                               DebugWire("core_debug", "close_logcat") + Nul() +
                                               DebugWire("adapter_debug", "close_logcat") + Nul());
  // The first two printed lines are the answers to those first two requests, in order.
  const std::string first =
      Answer("core_debug", "close_logcat") + Answer("adapter_debug", "open_logcat");
  EXPECT_EQ(result.out.substr(0, first.size()), first);
  ExpectSwitchedOffAtTheEnd(result.out);
  const std::vector<long> lines = LineNumbers(result.out, "adapter");
  // At least half of the roughly 200 lines a second leaves room for a slow start. The lines must
  // also be numbered from 1 with none lost.
  EXPECT_GE(lines.size(), 100u);
  EXPECT_TRUE(CountsFromOne(lines));
  // The core stream was never opened, so none of its lines may appear.
  EXPECT_TRUE(LineNumbers(result.out, "core").empty());
  // Well over the one second asked for, but short enough to show the run does not hang after the
  // switch-off.
  EXPECT_LT(result.took, 5s);
}

// Ctrl-C during the wait: said as such, and the tag is still switched off.
TEST(CtlCalibrate, AnInterruptIsSaidAndTheTagIsStillSwitchedOff) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  // --calibration-fails means success is never reported, so without the signal the program would
  // wait the full 20 s.
  SimProcess sim({"--listen", "127.0.0.1:0", "--record", record, "--calibration-fails"});
  bool signalled = false;
  // The callback sees the output so far. The flag sends SIGINT at most once, and only after the
  // failure line shows the value was answered.
  ProgramResult result = RunProgram(
      CtlPath(), {"--terminal", sim.Address(), "calibrate", "36.5", "--wait", "20000"}, 30s,
      [&](pid_t pid, const std::string& out) {
        if (!signalled && out.find("calibration to 36.5 failed\n") != std::string::npos) {
          kill(pid, SIGINT);
          signalled = true;
        }
      });
  // Without the signal, the remaining expectations would only show the 20 s wait running out, not
  // an interrupt.
  ASSERT_TRUE(signalled);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "ovconfigctl: calibrate interrupted before the terminal reported success\n");
  // Even when interrupted, tag off is still sent after the value, and its answer is printed.
  EXPECT_EQ(ovtest::ReadFileBytes(record),
            CalibrationTag(1) + CalibrationValue("36.5") + CalibrationTag(0));
  EXPECT_NE(result.out.find(TagAnswer("core_debug", "CALIBRATION_TAG", 0)), std::string::npos)
      << result.out;
}

// Parameterised by the number of the signal sent.
class CtlLogcatSignalTest : public testing::TestWithParam<int> {};

// Without --seconds logcat runs until interrupted, and switches streaming off
// before it ends.
TEST_P(CtlLogcatSignalTest, SwitchesStreamingOffBeforeItEnds) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  // At 1000 lines a second, the 50th core line comes well inside the 30 s limit.
  SimProcess sim({"--listen", "127.0.0.1:0", "--record", record, "--log-rate", "1000"});
  bool signalled = false;
  ProgramResult result =
      RunProgram(CtlPath(), {"--terminal", sim.Address(), "logcat", "--core", "--adapter"}, 30s,
                 [&](pid_t pid, const std::string& out) {
                   // Line numbers are six digits with leading zeros; the signal goes out once the
                   // core stream has printed its 50th line.
                   if (!signalled && out.find("core 000050: ") != std::string::npos) {
                     kill(pid, GetParam());
                     signalled = true;
                   }
                 });
  ASSERT_TRUE(signalled);
  // Not timed out shows that the signal ended the run, not the 30 s limit.
  EXPECT_FALSE(result.timedOut);
  // Both SIGINT and SIGTERM end logcat with exit 0 once streaming has been switched off.
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // Both streams were chosen, so neither is closed first. The closes come core first, then
  // adapter.
  EXPECT_EQ(ovtest::ReadFileBytes(record), DebugWire("core_debug", "open_logcat") + Nul() +
                                               DebugWire("adapter_debug", "open_logcat") + Nul() +
                                               DebugWire("core_debug", "close_logcat") + Nul() +
                                               DebugWire("adapter_debug", "close_logcat") + Nul());
  ExpectSwitchedOffAtTheEnd(result.out);
  // Each stream is numbered from 1 without gaps, so no streamed line was lost or repeated before
  // the end.
  EXPECT_TRUE(CountsFromOne(LineNumbers(result.out, "core")));
  EXPECT_TRUE(CountsFromOne(LineNumbers(result.out, "adapter")));
}

// Names the two cases after the signal sent.
INSTANTIATE_TEST_SUITE_P(Signals, CtlLogcatSignalTest, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == SIGINT ? "Interrupt" : "Terminate";
                         });

// A terminal that never answers: after switching off there is nothing to wait for.
TEST(CtlLogcat, SilentTerminalEndsSoonAfterTheSwitchOff) {
  SimProcess sim({"--listen", "127.0.0.1:0", "--silent"});
  // --seconds 0 asks for no streaming time, and a silent simulator sends no answers, so nothing is
  // printed.
  ProgramResult result = RunProgram(
      CtlPath(), {"--terminal", sim.Address(), "logcat", "--core", "--seconds", "0"}, 30s);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "");
  // Any wait for the unanswered switch-off requests must end well inside 3 s.
  EXPECT_LT(result.took, 3s);
}

// A flood at 200,000 lines a second: --seconds holds, and the end follows soon.
TEST(CtlLogcat, AFloodEndsOnTime) {
  SimProcess sim({"--listen", "127.0.0.1:0", "--log-rate", "200000"});
  // The shell sends the flood to /dev/null so the test never collects it. exec replaces the shell,
  // so the exit status and duration are the program's own. "sh" fills $0, and "$@" is the program
  // and its arguments.
  ProgramResult result = RunProgram("/bin/sh",
                                    {"-c", "exec \"$@\" > /dev/null", "sh", CtlPath(), "--terminal",
                                     sim.Address(), "logcat", "--core", "--seconds", "1"},
                                    30s);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // One second asked for, under six allowed: the flood must not keep the program running long past
  // its end.
  EXPECT_LT(result.took, 6s);
}

// Standard output that cannot be written ends logcat at once; streaming is
// switched off all the same.
TEST(CtlLogcat, AnOutputThatFailsEndsItWithStreamingSwitchedOff) {
  struct Case {
    const char* script;
    const char* reason;
  };
  // Writing to /dev/full fails with no space left. true exits without reading, which closes the
  // pipe. In both scripts echo $? appends the program's exit status to standard error, so the
  // expected error ends in a line holding 1.
  for (const Case& c : {Case{"{ \"$@\" > /dev/full; echo $? >&2; }", "No space left on device"},
                        Case{"{ \"$@\"; echo $? >&2; } | true", "Broken pipe"}}) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    const std::string record = dir.File("received.bin");
    SimProcess sim({"--listen", "127.0.0.1:0", "--record", record, "--log-rate", "1000"});
    ProgramResult result = RunProgram(
        "/bin/sh",
        {"-c", c.script, "sh", CtlPath(), "--terminal", sim.Address(), "logcat", "--core"}, 30s);
    // Without --seconds logcat would run until the 30 s limit, so ending earlier shows the failed
    // write stopped it.
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.err, std::string("ovconfigctl: write error: ") + c.reason + "\n1\n");
    // The record must end with both close requests, so the streams were switched off even though
    // output had failed.
    EXPECT_TRUE(EndsWith(ovtest::ReadFileBytes(record),
                         DebugWire("core_debug", "close_logcat") + Nul() +
                             DebugWire("adapter_debug", "close_logcat") + Nul()));
  }
}

// A command line that must be refused, and the message expected between the program's prefix and
// the --help hint.
struct UsageCase {
  std::vector<std::string> commandLine;
  std::string message;
};

TEST(CtlDebugUsage, BadArgumentsExitTwoBeforeConnecting) {
  // Each length limit is tested one past its maximum: 130 for TAG and VALUE (at most 129) and 256
  // for LINE (at most 255). For --wait, 2147483648 is one past its top of 2147483647.
  const UsageCase cases[] = {
      {{"tag", "open", "FT"}, "tag needs --core, --adapter or both"},
      {{"tag", "switch", "FT", "--core"},
       "usage: ovconfigctl [options] tag open|close TAG [--core] [--adapter]"},
      {{"tag", "open", "FT", "--core", "--gui"}, "unknown option '--gui'"},
      {{"tag", "open", std::string(130, 'T'), "--core"}, "TAG takes at most 129 characters"},
      {{"shell", ""}, "shell needs a line to send"},
      {{"shell", std::string(256, 'x')}, "LINE takes at most 255 characters"},
      {{"calibrate", ""}, "calibrate needs a value"},
      {{"calibrate", std::string(130, '9')}, "VALUE takes at most 129 characters"},
      {{"calibrate", "36.5", "--wait", "soon"},
       "option '--wait' takes a whole number from 0 to 2147483647, not 'soon'"},
      {{"calibrate", "36.5", "--wait", "2147483648"},
       "option '--wait' takes a whole number from 0 to 2147483647, not '2147483648'"},
      {{"logcat", "now"}, "usage: ovconfigctl [options] logcat [--core] [--adapter] [--seconds N]"},
      {{"logcat", "--seconds"}, "option '--seconds' needs a value"},
      {{"logcat", "--seconds=-1"},
       "option '--seconds' takes a whole number from 0 to 2147483647, not '-1'"},
      // Neither stream chosen would switch both off and wait for nothing.
      {{"logcat"}, "logcat needs --core, --adapter or both: they choose the streams"},
      {{"logcat", "--seconds", "1"},
       "logcat needs --core, --adapter or both: they choose the streams"},
      {{"logcat", "--core=1"}, "option '--core' takes no value"},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.message);
    // Nothing listens at this address, so exit 2 with the expected message shows the arguments
    // were checked before any connection.
    std::vector<std::string> args = {"--terminal", "127.0.0.9:1"};
    args.insert(args.end(), c.commandLine.begin(), c.commandLine.end());
    ProgramResult result = RunProgram(CtlPath(), args);
    EXPECT_EQ(result.exitStatus, 2);
    // Every usage error has the same shape: the prefix, the message, then the --help hint and a
    // newline.
    EXPECT_EQ(result.err, "ovconfigctl: " + c.message + " (see ovconfigctl --help)\n");
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
