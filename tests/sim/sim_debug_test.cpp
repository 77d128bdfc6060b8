// The simulator's side of the debug page: log streams, log tags and
// temperature calibration, and its options for them.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/sim_process.h"
#include "common/wait.h"
#include "sim/sim_test_support.h"

namespace ovtest {
namespace {

using namespace std::chrono_literals;

// Builds a debug request with seq always 0 and version "1.0", adding a "data" member only when
// data is non-empty. So DebugRequest("core_debug", "open_logcat") gives
// {"type":"core_debug","version":"1.0","seq":0,"cmd":"open_logcat"}, and passing "" is the same as
// passing nothing.
std::string DebugRequest(const std::string& type, const std::string& cmd,
                         const std::string& data = "") {
  return R"({"type":")" + type + R"(","version":"1.0","seq":0,"cmd":")" + cmd + "\"" +
         (data.empty() ? "" : ",\"data\":" + data) + "}";
}

// The tag is spliced in unescaped and the switch is a bare integer. TagRequest(t, "FT", 1) carries
// data {"tag":"FT","switch":1}; tests that want a switch sent as a string build the request by
// hand.
std::string TagRequest(const std::string& type, const std::string& tag, int on) {
  return DebugRequest(type, "set_tag",
                      R"({"tag":")" + tag + R"(","switch":)" + std::to_string(on) + "}");
}

// value_json goes in as written, so the caller chooses between a JSON string ("\"36.5\"") and a
// JSON number ("36.5"). The tests below expect different answers for the two.
std::string CalibrateRequest(const std::string& value_json) {
  return DebugRequest("core_debug", "of_temp_calibrate", R"({"data":)" + value_json + "}");
}

// The answer the simulator sends to a debug request: the type gains "_rsp", seq is 0, and it ends
// in a newline. Answer("core_debug", "open_logcat", 1) ends in
// {..."code":1,"cmd":"open_logcat"}\n.
std::string Answer(const std::string& type, const std::string& cmd, int code = 0) {
  return R"({"type":")" + type + R"(_rsp","seq":0,"code":)" + std::to_string(code) + R"(,"cmd":")" +
         cmd + "\"}\n";
}

// The expected text of streamed line number `number`, zero-padded to six digits, with a bracketed
// tag that depends on whether the component is "core". Line("core", 7) starts "core 000007:
// [FSM_OVSDK]" and is about 73 bytes, well inside the buffer.
std::string Line(const std::string& component, int number) {
  char text[160];
  snprintf(text, sizeof text, "%s %06d: [%s] face track update, score 0.97, temperature 36.5\n",
           component.c_str(), number, component == "core" ? "FSM_OVSDK" : "OV_ZAVIZA");
  return text;
}

// Kept as escaped bytes so the expected report is compared byte for byte, whatever encoding this
// source file is saved in.
const std::string kSuccessGbk = "\xD0\xA3\xD7\xBC\xB3\xC9\xB9\xA6";

TEST(SimDebug, ALogStreamSendsNumberedLinesUntilItIsClosed) {
  SimProcess sim({"--listen", "127.0.0.1:0", "--log-rate", "200"});
  TerminalClient client(sim.Host(), sim.Port());
  EXPECT_EQ(Exchange(client, DebugRequest("core_debug", "open_logcat")),
            Answer("core_debug", "open_logcat"));
  // At 200 lines a second these twenty take about 100 ms, and their numbers start at 1.
  for (int number = 1; number <= 20; ++number)
    ASSERT_EQ(client.ReceiveMessage(), Line("core", number));
  // Lines already on their way come first; the answer is the last thing.
  client.SendMessage(DebugRequest("core_debug", "close_logcat"));
  // After close_logcat, lines already queued may still arrive. The loop consumes consecutive
  // numbers from 21 until the first message that is not the next line, and that message must be
  // the close answer.
  int number = 21;
  std::optional<std::string> message;
  while ((message = client.ReceiveMessage()) && *message == Line("core", number))
    ++number;
  EXPECT_EQ(message, Answer("core_debug", "close_logcat"));
  // At 200 lines a second, 300 ms would carry about 60 lines, so silence shows the stream really
  // stopped.
  EXPECT_FALSE(client.AnythingArrivesWithin(300ms));
  // Opened again, the numbering goes on.
  client.SendMessage(DebugRequest("core_debug", "open_logcat"));
  EXPECT_EQ(client.ReceiveMessage(), Answer("core_debug", "open_logcat"));
  // number now holds the first number never seen, so reopening must continue the count rather than
  // restart at 1.
  EXPECT_EQ(client.ReceiveMessage(), Line("core", number));
}

TEST(SimDebug, CoreAndAdapterStreamOnTheirOwnAndOnlyToTheirConnection) {
  SimProcess sim({"--listen", "127.0.0.1:0", "--log-rate", "100"});
  TerminalClient streaming(sim.Host(), sim.Port());
  TerminalClient other(sim.Host(), sim.Port());
  streaming.SendMessage(DebugRequest("adapter_debug", "open_logcat"));
  streaming.SendMessage(DebugRequest("core_debug", "open_logcat"));
  EXPECT_EQ(streaming.ReceiveMessage(), Answer("adapter_debug", "open_logcat"));
  EXPECT_EQ(streaming.ReceiveMessage(), Answer("core_debug", "open_logcat"));
  // The two streams interleave in any order. A message that is not the next core line must be the
  // next adapter line, so each stream is checked for its own unbroken numbering.
  int core = 0;
  int adapter = 0;
  while (core < 10 || adapter < 10) {
    const std::optional<std::string> message = streaming.ReceiveMessage();
    ASSERT_TRUE(message);
    if (*message == Line("core", core + 1))
      ++core;
    else
      ASSERT_EQ(*message, Line("adapter", ++adapter));
  }
  // The second connection opened no stream, so nothing may reach it.
  EXPECT_FALSE(other.AnythingArrivesWithin(200ms));
}

TEST(SimDebug, TwentyThousandLinesASecondAreSustained) {
  SimProcess sim({"--listen", "127.0.0.1:0", "--log-rate", "20000"});
  TerminalClient client(sim.Host(), sim.Port());
  EXPECT_EQ(Exchange(client, DebugRequest("core_debug", "open_logcat")),
            Answer("core_debug", "open_logcat"));
  const auto start = std::chrono::steady_clock::now();
  // 40000 lines at 20000 a second is about two seconds of output.
  for (int number = 1; number <= 40000; ++number)
    ASSERT_EQ(client.ReceiveMessage(), Line("core", number));
  // Two seconds' worth; a generous bound, on a shared machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 6s);
}

// A peer that stops reading: the terminal makes no more lines while answers
// wait for it, skips none, and keeps serving everybody else.
TEST(SimDebug, APeerThatStopsReadingPausesItsStreamWithoutLosingLines) {
  const std::unique_ptr<SimProcess> started =
      StartWithoutQuarantine({"--listen", "127.0.0.1:0", "--log-rate", "200000"});
  SimProcess& sim = *started;
  TerminalClient slow(sim.Host(), sim.Port());
  slow.SendMessage(DebugRequest("core_debug", "open_logcat"));
  ASSERT_EQ(slow.ReceiveMessage(), Answer("core_debug", "open_logcat"));
  // Resident memory in KiB, before the slow peer stops reading.
  const long before = MemoryKib(sim.Pid(), "VmRSS");
  // Not reading for a while: at the rate asked for, 200,000 lines (16 MB).
  TerminalClient other(sim.Host(), sim.Port());
  // For a second the other connection is served in a tight loop while the slow one reads nothing.
  const auto pause = std::chrono::steady_clock::now() + 1s;
  while (std::chrono::steady_clock::now() < pause)
    EXPECT_EQ(Exchange(other, TagRequest("core_debug", "FT", 1)),
              R"({"type":"core_debug_rsp","seq":0,"code":0,"cmd":"set_tag","tag":"FT","switch":1})"
              "\n");
  // Growth must stay under 16 MiB, less than the roughly 16 MB that a second of lines at this rate
  // would take. A terminal that kept producing lines for the idle peer would exceed this.
  EXPECT_LT(MemoryKib(sim.Pid(), "VmRSS") - before, 16 * 1024);
  for (int number = 1; number <= 100000; ++number)
    ASSERT_EQ(slow.ReceiveMessage(), Line("core", number));
}

TEST(SimDebug, StandardErrorHasOneLinePerRequestNotPerLine) {
  CapturedSim sim({"--listen", "127.0.0.1:0", "--log-rate", "5000"});
  // Waits for the first line on standard output before connecting.
  ASSERT_TRUE(sim.WaitForStdoutLines(1));
  {
    TerminalClient client(sim.Host(), sim.Port());
    client.SendMessage(DebugRequest("core_debug", "open_logcat"));
    ASSERT_EQ(client.ReceiveMessage(), Answer("core_debug", "open_logcat"));
    for (int number = 1; number <= 2000; ++number)
      ASSERT_EQ(client.ReceiveMessage(), Line("core", number));
  }
  // SIGTERM ends the simulator, which must then exit with status 0.
  kill(sim.Pid(), SIGTERM);
  EXPECT_EQ(sim.Finish(), 0);
  const std::string& err = sim.Err();
  // 2000 log lines were streamed, yet standard error may hold at most six lines in all.
  EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 6) << err;
  // Every streamed line begins "core 0", so its absence shows no log line was copied to standard
  // error.
  EXPECT_EQ(err.find("core 0"), std::string::npos) << err;
  // The one line the open request leaves, naming the connection by its number, 1.
  EXPECT_NE(err.find(": connection 1: core_debug cmd open_logcat seq 0\n"), std::string::npos)
      << err;
}

TEST(SimDebug, SetTagAnswersWithTheTagAndTheSwitch) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  TerminalClient client(sim.Host(), sim.Port());
  EXPECT_EQ(
      Exchange(client, TagRequest("adapter_debug", "OV_ZAVIZA", 1)),
      R"({"type":"adapter_debug_rsp","seq":0,"code":0,"cmd":"set_tag","tag":"OV_ZAVIZA","switch":1})"
      "\n");
  // An empty tag with switch 0 is accepted and echoed as is.
  EXPECT_EQ(Exchange(client, TagRequest("core_debug", "", 0)),
            R"({"type":"core_debug_rsp","seq":0,"code":0,"cmd":"set_tag","tag":"","switch":0})"
            "\n");
}

TEST(SimDebug, CalibrationReportsOnlyWhileTheCalibrationTagIsOn) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  TerminalClient client(sim.Host(), sim.Port());
  // The tag is off: the request is answered, the result not reported.
  EXPECT_EQ(Exchange(client, CalibrateRequest("\"36.5\"")),
            Answer("core_debug", "of_temp_calibrate"));
  // With the tag off, the answer is the only message.
  EXPECT_FALSE(client.AnythingArrivesWithin(200ms));

  // The answer to switching the tag on is not checked here.
  Exchange(client, TagRequest("core_debug", "CALIBRATION_TAG", 1));
  EXPECT_EQ(Exchange(client, CalibrateRequest("\"36.5\"")),
            Answer("core_debug", "of_temp_calibrate"));
  // With the tag on, a second message reports the value, ending in the fixed bytes above.
  EXPECT_EQ(client.ReceiveMessage(),
            "[CALIBRATION_TAG] temperature calibrated to 36.5: " + kSuccessGbk + "\n");
  // A value that is no number fails; so does a number sent as a number.
  EXPECT_EQ(Exchange(client, CalibrateRequest("\"warm\"")),
            Answer("core_debug", "of_temp_calibrate", 1));
  EXPECT_EQ(client.ReceiveMessage(), "[CALIBRATION_TAG] temperature calibration to warm failed\n");
  // A bare JSON number is rejected outright, with no debug answer at all.
  EXPECT_EQ(Exchange(client, CalibrateRequest("36.5")), "unsupported request");

  Exchange(client, TagRequest("core_debug", "CALIBRATION_TAG", 0));
  // With the tag off again, success is answered but not reported.
  EXPECT_EQ(Exchange(client, CalibrateRequest("\"36.5\"")),
            Answer("core_debug", "of_temp_calibrate"));
  EXPECT_FALSE(client.AnythingArrivesWithin(200ms));
}

TEST(SimDebug, CalibrationFailsWhenAskedTo) {
  SimProcess sim({"--listen", "127.0.0.1:0", "--calibration-fails"});
  TerminalClient client(sim.Host(), sim.Port());
  Exchange(client, TagRequest("core_debug", "CALIBRATION_TAG", 1));
  // --calibration-fails turns even a valid value into code 1 plus a failure report.
  EXPECT_EQ(Exchange(client, CalibrateRequest("\"36.5\"")),
            Answer("core_debug", "of_temp_calibrate", 1));
  EXPECT_EQ(client.ReceiveMessage(), "[CALIBRATION_TAG] temperature calibration to 36.5 failed\n");
}

TEST(SimDebug, MalformedDebugRequestsAreUnsupported) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  TerminalClient client(sim.Host(), sim.Port());
  // In order: no cmd, an unknown cmd, calibration sent to adapter_debug, set_tag without data, a
  // switch given as a string, and calibration without data.
  for (const std::string& request : {
           std::string(R"({"type":"core_debug","version":"1.0","seq":0})"),
           DebugRequest("core_debug", "open_everything"),
           DebugRequest("adapter_debug", "of_temp_calibrate", R"({"data":"36.5"})"),
           DebugRequest("core_debug", "set_tag"),
           DebugRequest("core_debug", "set_tag", R"({"tag":"FT","switch":"1"})"),
           DebugRequest("core_debug", "of_temp_calibrate"),
       }) {
    SCOPED_TRACE(request);
    EXPECT_EQ(Exchange(client, request), "unsupported request");
  }
}

TEST(SimDebug, OptionsOfTheDebugPage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--log-rate", "0"}, "option --log-rate needs a whole number from 1 to 1000000, not '0'"},
      {{"--log-rate=fast"}, "option --log-rate needs a whole number from 1 to 1000000, not 'fast'"},
      {{"--calibration-fails=1"}, "option --calibration-fails takes no value"},
  };
  // Each bad option makes the simulator exit with status 2. It prints exactly one standard-error
  // line: the program name, the message, then "(see --help)". --log-rate accepts 1 to 1000000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    CapturedSim sim(c.args);
    EXPECT_EQ(sim.Finish(), 2);
    EXPECT_EQ(sim.Err(), std::string("ovterminal-sim: ") + c.message + " (see --help)\n");
  }
  // --help exits with status 0 and lists both options.
  CapturedSim help({"--help"});
  EXPECT_EQ(help.Finish(), 0);
  EXPECT_NE(help.Out().find("  --log-rate N "), std::string::npos);
  EXPECT_NE(help.Out().find("  --calibration-fails "), std::string::npos);
}

}  // namespace
}  // namespace ovtest
