/*
 * Tests a device session that connects over TCP to a terminal, sends NUL-terminated JSON requests
 * and hands each received text to pane work posted on a QueueExecutor. Parameterized suites pin
 * down the pure helpers: turning a typed address into a URL, reprinting set_config_rsp replies and
 * judging their code. Fixture tests drive a real session against a loopback listener. Posted pane
 * work runs only when the test thread calls RunPending or RunUntil, so pane text is checked only
 * after one of those. The bounded tests check that the receive thread stops once outstanding
 * deliveries reach DeliveryLimits, and that disconnecting, Discard and destroying the session each
 * release it.
 */
#include "session/device_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "common/fifo.h"
#include "common/log_capture.h"
#include "common/loopback.h"
#include "common/pane_recorder.h"
#include "common/sim_process.h"
#include "common/wait.h"
#include "session/answer.h"
#include "session/request.h"

namespace {

using namespace std::chrono_literals;
using ovtest::LoopbackListener;
using ovtest::PeerConnection;
using ovtest::WaitUntil;

// Widens each byte to one char16_t, so it only suits ASCII input such as the addresses used here.
std::u16string Wide(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// One typed address and the URL TerminalUrl must make of it.
struct UrlCase {
  std::string typed;
  std::string url;
};

class TerminalUrlTest : public testing::TestWithParam<UrlCase> {};

TEST_P(TerminalUrlTest, AddsTheDefaultPortOnlyWithoutAColon) {
  EXPECT_EQ(TerminalUrl(GetParam().typed), GetParam().url);
}

// The last two cases are far longer than a usual host or port and must come back unchanged, for
// the reason in the comment below.
INSTANTIATE_TEST_SUITE_P(
    Addresses, TerminalUrlTest,
    testing::Values(UrlCase{"192.168.1.10", "tcp://192.168.1.10:13202"},
                    UrlCase{"192.168.1.10:9000", "tcp://192.168.1.10:9000"},
                    UrlCase{"terminal-7", "tcp://terminal-7:13202"}, UrlCase{"", "tcp://:13202"},
                    // Never cut (the endpoint refuses what is too long): a
                    // cut could leave another port.
                    UrlCase{std::string(300, 'h'), "tcp://" + std::string(300, 'h') + ":13202"},
                    UrlCase{"127.0.0.1:" + std::string(260, '0') + "80",
                            "tcp://127.0.0.1:" + std::string(260, '0') + "80"}));

// name doubles as the test-name suffix through the lambda at the end of the instantiation.
struct RewriteCase {
  const char* name;
  std::string received;
  std::string logged;
};

// Makes gtest print only the case name in failure messages instead of the raw struct bytes.
void PrintTo(const RewriteCase& c, std::ostream* out) {
  *out << c.name;
}

class RewriteTest : public testing::TestWithParam<RewriteCase> {};

// The cases show the rewrite. Valid JSON is reprinted in cJSON's formatted style, with tab indents
// and a tab after each colon. An existing msg becomes "success" when the code judges as success
// and "failed" otherwise, and it keeps its place. The msg key comes out lowercase even when
// received as "MSG". Without a code, msg is kept. No type is required. Text after the object is
// dropped, and non-JSON comes back unchanged.
TEST_P(RewriteTest, LogsTheReplyReprinted) {
  EXPECT_EQ(RewriteSetConfigResponse(GetParam().received), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, RewriteTest,
    testing::Values(
        RewriteCase{
            "CodeZeroIsSuccess", R"({"type":"set_config_rsp","code":0,"msg":"ok"})",
            "{\n\t\"type\":\t\"set_config_rsp\",\n\t\"code\":\t0,\n\t\"msg\":\t\"success\"\n}"},
        RewriteCase{
            "OtherCodeIsFailed", R"({"type":"set_config_rsp","code":3,"msg":"ok"})",
            "{\n\t\"type\":\t\"set_config_rsp\",\n\t\"code\":\t3,\n\t\"msg\":\t\"failed\"\n}"},
        RewriteCase{"NoMsgNothingAdded", R"({"type":"set_config_rsp","code":0})",
                    "{\n\t\"type\":\t\"set_config_rsp\",\n\t\"code\":\t0\n}"},
        RewriteCase{
            "DigitStringCountsAsItsNumber", R"({"type":"set_config_rsp","code":"7","msg":1})",
            "{\n\t\"type\":\t\"set_config_rsp\",\n\t\"code\":\t\"7\",\n\t\"msg\":\t\"failed\"\n}"},
        RewriteCase{"BusyAsStringIsFailed", R"({"code":"5","msg":"busy"})",
                    "{\n\t\"code\":\t\"5\",\n\t\"msg\":\t\"failed\"\n}"},
        RewriteCase{"ZeroAsStringIsSuccess", R"({"code":"0","msg":"done"})",
                    "{\n\t\"code\":\t\"0\",\n\t\"msg\":\t\"success\"\n}"},
        RewriteCase{"TrueIsFailed", R"({"code":true,"msg":"done"})",
                    "{\n\t\"code\":\ttrue,\n\t\"msg\":\t\"failed\"\n}"},
        RewriteCase{
            "KeysInAnyCase", R"({"TYPE":"set_config_rsp","Code":-1,"MSG":"x"})",
            "{\n\t\"TYPE\":\t\"set_config_rsp\",\n\t\"Code\":\t-1,\n\t\"msg\":\t\"failed\"\n}"},
        RewriteCase{"NoCodeMsgKept", R"({"type":"set_config_rsp","msg":"kept"})",
                    "{\n\t\"type\":\t\"set_config_rsp\",\n\t\"msg\":\t\"kept\"\n}"},
        RewriteCase{"TextAfterTheObjectIsDropped", R"({"type":"set_config_rsp","code":0} tail)",
                    "{\n\t\"type\":\t\"set_config_rsp\",\n\t\"code\":\t0\n}"},
        RewriteCase{"NotJsonIsLoggedAsIs", "set_config_rsp: done", "set_config_rsp: done"}),
    [](const testing::TestParamInfo<RewriteCase>& info) { return info.param.name; });

// One code value and whether SetConfigCodeIsSuccess must accept it.
struct CodeCase {
  const char* name;
  const char* reply;  // the "set_config_rsp" object the code is taken from
  bool success;
};

void PrintTo(const CodeCase& c, std::ostream* out) {
  *out << c.name;
}

class SetConfigCodeTest : public testing::TestWithParam<CodeCase> {};

// cJSON_GetObjectItem matches keys without regard to case, which is why "CODE" is found. A missing
// key yields nullptr, which the "Missing" case expects to be judged a failure.
TEST_P(SetConfigCodeTest, JudgesTheCode) {
  JsonPtr reply(cJSON_Parse(GetParam().reply));
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(SetConfigCodeIsSuccess(cJSON_GetObjectItem(reply.get(), "code")), GetParam().success);
}

// Numbers succeed when they cut to zero as an int (0.5 and -0.5 do, 1.5 does not) and fail outside
// the int range. Strings succeed only when made of digits alone that read as zero ("0" and "000").
// A leading blank or a sign fails. Booleans, null, objects and arrays always fail.
INSTANTIATE_TEST_SUITE_P(Codes, SetConfigCodeTest,
                         testing::Values(CodeCase{"Zero", R"({"code":0})", true},
                                         CodeCase{"One", R"({"code":1})", false},
                                         CodeCase{"MinusOne", R"({"code":-1})", false},
                                         CodeCase{"HalfCutsToZero", R"({"code":0.5})", true},
                                         CodeCase{"MinusHalfCutsToZero", R"({"code":-0.5})", true},
                                         CodeCase{"OneAndAHalf", R"({"code":1.5})", false},
                                         CodeCase{"BeyondTheIntRange", R"({"code":1e300})", false},
                                         CodeCase{"StringZero", R"({"code":"0"})", true},
                                         CodeCase{"StringZeros", R"({"code":"000"})", true},
                                         CodeCase{"StringFive", R"({"code":"5"})", false},
                                         CodeCase{"EmptyString", R"({"code":""})", false},
                                         CodeCase{"BlankBeforeZero", R"({"code":" 0"})", false},
                                         CodeCase{"SignedZeroString", R"({"code":"-0"})", false},
                                         CodeCase{"Letters", R"({"code":"abc"})", false},
                                         CodeCase{"True", R"({"code":true})", false},
                                         CodeCase{"False", R"({"code":false})", false},
                                         CodeCase{"Null", R"({"code":null})", false},
                                         CodeCase{"Object", R"({"code":{"value":0}})", false},
                                         CodeCase{"Array", R"({"code":[0]})", false},
                                         CodeCase{"Missing", R"({"msg":"ok"})", false},
                                         CodeCase{"KeyInCapitals", R"({"CODE":0})", true}),
                         [](const testing::TestParamInfo<CodeCase>& info) {
                           return info.param.name;
                         });

// A session whose owner thread is the test thread.
class SessionTest : public testing::Test {
 protected:
  // Hooks go in before any connect, so the first "connect success" line is already recorded.
  SessionTest() { session.SetHooks(HooksWithRecorders()); }

  // Starts from the recorder's hooks, which feed the pane, and overrides only the dump and
  // calibration hooks with recorders the tests inspect.
  DeviceSession::Hooks HooksWithRecorders() {
    DeviceSession::Hooks hooks = pane.Hooks();
    hooks.applyConfigDump = [this](const std::string& dump) { dumps.push_back(dump); };
    hooks.calibrationSucceeded = [this] { ++calibrationNotices; };
    return hooks;
  }

  // Connects to the test's listener and accepts the session's connection.
  void Connect() {
    // ToggleConnection returns the caption the button should show next, so Disconnect here means
    // the connect succeeded.
    ASSERT_EQ(session.ToggleConnection(Wide(Address())), ConnectCaption::Disconnect);
    // Takes the session's connection off the listener so the test can send texts to it and read
    // requests from it.
    peer = listener.Accept();
    ASSERT_TRUE(peer.Valid());
  }
  // The colon makes TerminalUrl keep the listener's port instead of appending 13202.
  std::string Address() const { return "127.0.0.1:" + std::to_string(listener.Port()); }

  // Runs posted work until the pane shows text.
  bool PaneShows(const std::string& text) {
    // RunUntil runs posted pane work on this thread until the text shows or 10 s pass. Texts from
    // the receive thread reach the pane only through this.
    return owner.RunUntil([&] { return pane.Text().find(text) != std::string::npos; }, 10s);
  }

  // owner is declared before session, which takes it by reference, so it is built first and
  // destroyed after the session.
  QueueExecutor owner;
  DeviceSession session{owner};
  ovtest::PaneRecorder pane;
  std::vector<std::string> dumps;
  // Counts calibrationSucceeded calls.
  int calibrationNotices = 0;
  LoopbackListener listener;
  PeerConnection peer;
};

// Both pane lines come from posted work, so they appear only after RunPending, each ending in
// CRLF.
TEST_F(SessionTest, ConnectThenDisconnect) {
  Connect();
  EXPECT_TRUE(session.HasConnection());
  EXPECT_EQ(session.Caption(), ConnectCaption::Disconnect);
  EXPECT_EQ(session.ToggleConnection(Wide(Address())), ConnectCaption::Connect);
  EXPECT_FALSE(session.HasConnection());
  owner.RunPending();
  EXPECT_EQ(pane.Text(), "connect success\r\ndisconnect\r\n");
}

TEST_F(SessionTest, FailedConnectKeepsTheIdleEndpointUntilTheNextPress) {
  // Nothing listens on this port, so the connect fails.
  const std::string closed = "127.0.0.1:" + std::to_string(ovtest::UnusedPort());
  // A failed connect shows Connect again, yet the session still holds an endpoint, left in the
  // IDLE state.
  EXPECT_EQ(session.ToggleConnection(Wide(closed)), ConnectCaption::Connect);
  EXPECT_TRUE(session.HasConnection());
  EXPECT_EQ(session.Endpoint()->State(), OV_IPC_STATE_IDLE);
  // The first press only releases the failed endpoint...
  EXPECT_EQ(session.ToggleConnection(Wide(Address())), ConnectCaption::Connect);
  EXPECT_FALSE(session.HasConnection());
  // ...the second connects.
  EXPECT_EQ(session.ToggleConnection(Wide(Address())), ConnectCaption::Disconnect);
  owner.RunPending();
  // The pane order traces the three presses: the failure, the release of the failed endpoint, then
  // the new connection.
  EXPECT_EQ(pane.Text(), "connect failed\r\ndisconnect\r\nconnect success\r\n");
}

// Each unconnected send posts its own "not connected" line; repeats are not folded into one.
TEST_F(SessionTest, SendWithoutConnectionLogsNotConnectedEveryTime) {
  EXPECT_EQ(session.SendToTerminal("x", 2).status, SendStatus::NotConnected);
  EXPECT_EQ(session.SendToTerminal("y", 2).status, SendStatus::NotConnected);
  owner.RunPending();
  EXPECT_EQ(pane.Text(), "not connected\r\nnot connected\r\n");
}

TEST_F(SessionTest, SendOnTheIdleEndpointIsDroppedWithAWarningOnly) {
  // Turns console logging on and unsets OV_LOG_MS so LogCapture sees the session's warnings.
  ovtest::ScopedEnvironment environment{{"OV_LOG_CONSOLE", "1"}, {"OV_LOG_MS", nullptr}};
  ovtest::LogCapture log;
  const std::string closed = "127.0.0.1:" + std::to_string(ovtest::UnusedPort());
  session.ToggleConnection(Wide(closed));
  owner.RunPending();
  // Clears the "connect failed" line so only what the send produces is compared.
  pane.Clear();
  // On an idle endpoint the send still reports NotConnected, but the pane gets nothing and exactly
  // one warning is logged.
  EXPECT_EQ(session.SendToTerminal("x", 2).status, SendStatus::NotConnected);
  owner.RunPending();
  EXPECT_EQ(pane.Text(), "");
  ASSERT_EQ(log.Lines().size(), 1u);
  // substr(22) skips the first 22 characters of the captured line, which the test does not
  // compare.
  EXPECT_EQ(log.Lines()[0].substr(22),
            "[OV_WARN]: mType == OV_IPC_TYPE_SOCKET && mState == OV_IPC_STATE_IDLE\n\n");
}

// The envelope carries type, version "1.0" and the given seq ahead of the added fields. The peer
// reads one byte past the JSON to check that the terminating NUL goes out too.
TEST_F(SessionTest, RequestGoesOutFormattedWithItsNul) {
  Connect();
  JsonPtr request = CreateRequestEnvelope("shell_cmd", 0);
  cJSON_AddItemToObject(request.get(), "cmd", cJSON_CreateString("ls /customer"));
  const std::string expected =
      "{\n\t\"type\":\t\"shell_cmd\",\n\t\"version\":\t\"1.0\",\n\t\"seq\":\t0,\n"
      "\t\"cmd\":\t\"ls /customer\"\n}";
  EXPECT_TRUE(SendRequest(session, request.get()).Whole());
  EXPECT_EQ(peer.ReadBytes(expected.size() + 1), expected + std::string(1, '\0'));
}

// Each envelope takes the counter's current value as its seq and advances it: 0, then 1, then Peek
// shows 2.
TEST_F(SessionTest, CounterMovesOnOnlyWhenTheEnvelopeExists) {
  SequenceCounter counter;
  JsonPtr first = CreateRequestEnvelope("set_language_req", counter);
  JsonPtr second = CreateRequestEnvelope("set_language_req", counter);
  EXPECT_EQ(cJSON_GetObjectItem(first.get(), "seq")->valueint, 0);
  EXPECT_EQ(cJSON_GetObjectItem(second.get(), "seq")->valueint, 1);
  EXPECT_EQ(counter.Peek(), 2);
}

// The first text has no newline, so the reprinted reply follows it on the same pane line. Every
// newline in the reply shows as CRLF in the pane.
TEST_F(SessionTest, ReceivedTextsAreLoggedAndSetConfigAnswersRewritten) {
  Connect();
  // The length 13 keeps the embedded NUL that ends this text.
  ASSERT_TRUE(peer.Send(std::string("log line one\0", 13)));
  ASSERT_TRUE(
      peer.Send(std::string(R"({"type":"set_config_rsp","seq":4,"code":0,"msg":"ok"})") + '\0'));
  // "success" appears only after the reply was rewritten, so seeing it means both texts were
  // dispatched.
  ASSERT_TRUE(PaneShows("\"success\""));
  EXPECT_EQ(
      pane.Text(),
      "connect success\r\nlog line one{\r\n\t\"type\":\t\"set_config_rsp\",\r\n\t\"seq\":\t4,\r\n"
      "\t\"code\":\t0,\r\n\t\"msg\":\t\"success\"\r\n}\r\n");
}

// A pending config read sends each text that carries a section tag to applyConfigDump. The
// CFG_SERVER_IP section is passed on and then clears the flag, so the later CFG_SYS text is only
// logged.
TEST_F(SessionTest, DumpTextsGoToTheFormUntilTheServerSection) {
  session.ConfigReadPending = 1;
  Connect();
  const std::string sys = "[CFG_SYS]: {\"fire_alarm\":1}";
  const std::string config = "[CFG_CONFIG]: {\"cfg_autogetip\":1}";
  const std::string server = "[CFG_SERVER_IP]: {\"server_host\":\"tcp://10.0.0.1:80\"}";
  const std::string late = "[CFG_SYS]: {\"fire_alarm\":0}";
  for (const auto& text : {sys, config, server, late})
    ASSERT_TRUE(peer.Send(text + '\0'));
  // Texts are dispatched in order, so once the late text shows, the three before it have been
  // dealt with.
  ASSERT_TRUE(PaneShows("\"fire_alarm\":0"));
  EXPECT_THAT(dumps, testing::ElementsAre(sys, config, server));
  EXPECT_EQ(session.ConfigReadPending.load(), 0);
}

// With ConfigReadPending left at zero, dump texts only go to the pane.
TEST_F(SessionTest, DumpIsOnlyLoggedWhenNobodyAskedForIt) {
  Connect();
  ASSERT_TRUE(peer.Send(std::string("[CFG_SERVER_IP]: {}") + '\0'));
  ASSERT_TRUE(PaneShows("[CFG_SERVER_IP]"));
  EXPECT_THAT(dumps, testing::IsEmpty());
}

// The section name counts only in its bracketed form. Plain text leaves both the dumps and the
// flag untouched.
TEST_F(SessionTest, TextWithoutSectionsLeavesTheDumpFlagSet) {
  session.ConfigReadPending = 1;
  Connect();
  ASSERT_TRUE(peer.Send(std::string("CFG_SERVER_IP without the bracket") + '\0'));
  ASSERT_TRUE(PaneShows("without the bracket"));
  EXPECT_THAT(dumps, testing::IsEmpty());
  EXPECT_EQ(session.ConfigReadPending.load(), 1);
}

TEST_F(SessionTest, CalibrationSuccessIsAnnouncedEveryTimeWhileCalibrating) {
  Connect();
  // Prefix and suffix around kCalibrationSuccessGbk show it is found anywhere inside the text.
  const std::string success = std::string("temp: ") + kCalibrationSuccessGbk + " 36.5";
  // Texts are dispatched one after the other: once "sync" shows, the success
  // text before it has been dealt with while calibration was off.
  ASSERT_TRUE(peer.Send(success + '\0' + "sync" + '\0'));
  ASSERT_TRUE(PaneShows("sync"));
  EXPECT_EQ(calibrationNotices, 0);
  // Set only after the first batch was dispatched, so that batch's success text counted nothing.
  session.CalibrationActive = 1;
  ASSERT_TRUE(peer.Send(success + '\0' + success + '\0' + "end" + '\0'));
  ASSERT_TRUE(PaneShows("end"));
  // Two success texts while calibrating give two notices; repeats are not suppressed.
  EXPECT_EQ(calibrationNotices, 2);
}

// The file gets each text raw and appended with no separator. The pane gets the split form:
// "a\n\nb" gives two lines, "\n" gives one empty line, and 5000 'z' is cut to 4095 with no break.
TEST_F(SessionTest, LogFileGetsEveryTextRawAndAMissingFileIsSkipped) {
  ovtest::TempDir dir;
  session.SetLogFilePath(dir.File("pane.log"));
  session.Log("a\n\nb");
  session.Log("\n");
  session.Log(std::string(5000, 'z'));
  // A path whose directory does not exist makes the write fail. The text is still shown, and the
  // file written before is not touched.
  session.SetLogFilePath(dir.File("no/such/dir/pane.log"));
  session.Log("still shown\n");
  owner.RunPending();
  EXPECT_EQ(ovtest::ReadFileBytes(dir.File("pane.log")), "a\n\nb\n" + std::string(5000, 'z'));
  EXPECT_EQ(pane.Text(), "a\r\nb\r\n\r\n" + std::string(4095, 'z') + "still shown\r\n");
}

// A FIFO or a device as log file: skipped, never waited on, and the pane
// still shows every text.
TEST_F(SessionTest, ALogFileThatIsNoRegularFileIsSkippedWithoutWaiting) {
  ovtest::TempDir dir;
  ASSERT_TRUE(ovtest::MakeFifo(dir.File("fifo")));
  session.SetLogFilePath(dir.File("fifo"));
  // EndsWithoutWaitingOnFifo checks that Log returns without blocking on opening the FIFO, which
  // has no reader.
  EXPECT_TRUE(ovtest::EndsWithoutWaitingOnFifo(dir.File("fifo"), [&] { session.Log("x\n"); }));
  // A device path is skipped too, and nothing in the pane changes.
  session.SetLogFilePath("/dev/full");
  session.Log("y\n");
  owner.RunPending();
  EXPECT_EQ(pane.Text(), "x\r\ny\r\n");
}

// Ordinary text passes through unchanged; a set_config_rsp object gets the same rewrite
// RewriteSetConfigResponse makes.
TEST(LoggedFormOf, RewritesOnlySetConfigAnswers) {
  EXPECT_EQ(LoggedFormOf("core 000001: line\n"), "core 000001: line\n");
  EXPECT_EQ(LoggedFormOf(R"({"type":"set_config_rsp","code":0,"msg":"ok"})"),
            "{\n\t\"type\":\t\"set_config_rsp\",\n\t\"code\":\t0,\n\t\"msg\":\t\"success\"\n}");
}

// A path cut short would name another file: the session keeps it whole, and
// the page that chooses it refuses one too long for its slot.
TEST_F(SessionTest, LogFilePathIsKeptWhole) {
  // 300 characters would overflow a short path buffer; the session must return every one.
  session.SetLogFilePath(std::string(300, 'p'));
  EXPECT_EQ(session.LogFilePath(), std::string(300, 'p'));
}

// Below the delivery bound the receive thread goes on while the owner thread
// is busy: every text reaches the log file although nobody runs the posted pane
// work, and the owner can still disconnect at once.
TEST_F(SessionTest, ReceiveThreadNeverWaitsForTheOwnerBelowTheBound) {
  ovtest::TempDir dir;
  session.SetLogFilePath(dir.File("pane.log"));
  Connect();
  std::string burst;
  std::string expected = "connect success\n";
  // i + 1 < limit sends one text fewer than the bound, so the receive thread never has to wait.
  for (size_t i = 0; i + 1 < DeliveryLimits{}.texts; ++i) {
    burst += "line " + std::to_string(i) + '\0';
    // The file form has no separators, since the texts carry no newline.
    expected += "line " + std::to_string(i);
  }
  // Runs the posted "connect success" first, so it holds no delivery slot when the burst arrives.
  owner.RunPending();
  ASSERT_TRUE(peer.Send(burst));
  ASSERT_TRUE(WaitUntil(
      [&] { return ovtest::ReadFileBytes(dir.File("pane.log")).size() >= expected.size(); }));
  EXPECT_EQ(ovtest::ReadFileBytes(dir.File("pane.log")), expected);
  // Disconnecting returns at once although all the burst's pane work is still queued.
  EXPECT_EQ(session.ToggleConnection(Wide(Address())), ConnectCaption::Connect);
  owner.RunPending();
  // substr(16) drops "connect success\n", which the pane shows with CRLF instead. The texts run
  // together on one line, followed by "disconnect\r\n".
  EXPECT_EQ(pane.Text(), "connect success\r\n" + expected.substr(16) + "disconnect\r\n");
}

// A terminal that sends faster than the owner runs: what waits for the owner
// stays at the bound, nothing is lost, and the owner can always disconnect.
class BoundedSessionTest : public testing::Test {
 protected:
  // Bound on texts awaiting the owner; the byte bound below is far above what these short texts
  // reach.
  static constexpr size_t kTexts = 8;

  // Connects, runs the connect notice and clears the pane, so every test starts with nothing
  // outstanding and an empty pane.
  BoundedSessionTest() {
    DeviceSession::Hooks hooks = pane.Hooks();
    // Records the most deliveries outstanding at any moment a piece is appended, to check that the
    // bound was never passed.
    hooks.appendToPane = [this](const PaneUnit& unit) {
      pane.Append(unit);
      mostOutstanding = std::max(mostOutstanding, session.OutstandingDeliveries());
    };
    session.SetHooks(hooks);
    EXPECT_EQ(session.ToggleConnection(Wide("127.0.0.1:" + std::to_string(listener.Port()))),
              ConnectCaption::Disconnect);
    peer = listener.Accept();
    EXPECT_TRUE(peer.Valid());
    owner.RunPending();
    pane.Clear();
  }

  // count short texts "t0", "t1", ... in one send.
  static std::string Texts(int count) {
    std::string texts;
    for (int i = 0; i < count; ++i)
      texts += "t" + std::to_string(i) + '\0';
    return texts;
  }

  QueueExecutor owner;
  DeviceSession session{owner, DeliveryLimits{kTexts, 1u << 20}};
  ovtest::PaneRecorder pane;
  size_t mostOutstanding = 0;
  LoopbackListener listener;
  PeerConnection peer;
};

TEST_F(BoundedSessionTest, ReceiveThreadStopsAtTheBoundUntilTheOwnerCatchesUp) {
  ASSERT_TRUE(peer.Send(Texts(1000)));
  // With 1000 texts sent, the count rises to exactly kTexts and stays there while the owner runs
  // nothing.
  ASSERT_TRUE(WaitUntil([&] { return session.OutstandingDeliveries() == kTexts; }));
  EXPECT_FALSE(WaitUntil([&] { return session.OutstandingDeliveries() > kTexts; }, 100ms));
  // Log from the owner's side never waits, bound or not.
  session.Log("owner line\n");
  // Every text and the owner's line: counted, not rendered, after each item.
  ASSERT_TRUE(owner.RunUntil([&] { return pane.Count() == 1001; }, 10s));
  EXPECT_LE(mostOutstanding, kTexts);
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    expected += "t" + std::to_string(i);
    // The owner's line was posted while the first eight texts waited, so it follows text index 7
    // and comes before the ninth.
    if (i == kTexts - 1)
      expected += "owner line\r\n";  // posted while the ninth text waited
  }
  EXPECT_EQ(pane.Text(), expected);
}

// A text count of 100 never binds here; only the 10000-byte bound does.
TEST(BoundedSession, LongTextsAreBoundedByTheirBytes) {
  QueueExecutor bytesOwner;
  DeviceSession bytesSession(bytesOwner, DeliveryLimits{100, 10000});
  LoopbackListener bytesListener;
  ASSERT_EQ(
      bytesSession.ToggleConnection(Wide("127.0.0.1:" + std::to_string(bytesListener.Port()))),
      ConnectCaption::Disconnect);
  PeerConnection bytesPeer = bytesListener.Accept();
  ASSERT_TRUE(bytesPeer.Valid());
  bytesOwner.RunPending();
  std::string texts;
  for (int i = 0; i < 5; ++i)
    texts += std::string(6000, static_cast<char>('a' + i)) + '\0';
  ASSERT_TRUE(bytesPeer.Send(texts));
  // 6000 bytes are below the bound, 12000 are not: the third text waits.
  ASSERT_TRUE(WaitUntil([&] { return bytesSession.OutstandingDeliveries() == 2; }));
  EXPECT_FALSE(WaitUntil([&] { return bytesSession.OutstandingDeliveries() > 2; }, 100ms));
  // Running both delivered texts frees the bound, so the receive thread admits the next two and
  // the count is 2 again.
  EXPECT_EQ(bytesOwner.RunPending(), 2u);
  ASSERT_TRUE(WaitUntil([&] { return bytesSession.OutstandingDeliveries() == 2; }));
}

// The receive thread is blocked at the bound while the owner runs nothing. Disconnecting must
// still end it within 2 s, and the address is unused when disconnecting.
TEST_F(BoundedSessionTest, DisconnectWhileTheReceiveThreadWaitsAtTheBound) {
  ASSERT_TRUE(peer.Send(Texts(1000)));
  ASSERT_TRUE(WaitUntil([&] { return session.OutstandingDeliveries() == kTexts; }));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(session.ToggleConnection(u""), ConnectCaption::Connect);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_FALSE(session.HasConnection());
  // What was posted before the join is dropped unrun, and that frees the bound.
  owner.Discard();
  EXPECT_EQ(session.OutstandingDeliveries(), 0u);
  EXPECT_EQ(pane.Text(), "");
}

TEST_F(BoundedSessionTest, DestroyWhileTheReceiveThreadWaitsAtTheBound) {
  QueueExecutor otherOwner;
  LoopbackListener otherListener;
  int shown = 0;
  {
    // A bound of 2 lets the receive thread block quickly, while this session is about to be
    // destroyed.
    DeviceSession doomed(otherOwner, DeliveryLimits{2, 1u << 20});
    DeviceSession::Hooks hooks;
    hooks.appendToPane = [&](const PaneUnit&) { ++shown; };
    doomed.SetHooks(hooks);
    ASSERT_EQ(doomed.ToggleConnection(Wide("127.0.0.1:" + std::to_string(otherListener.Port()))),
              ConnectCaption::Disconnect);
    PeerConnection otherPeer = otherListener.Accept();
    ASSERT_TRUE(otherPeer.Valid());
    ASSERT_TRUE(otherPeer.Send(Texts(100)));
    ASSERT_TRUE(WaitUntil([&] { return doomed.OutstandingDeliveries() == 2; }));
  }
  // Work queued for the destroyed session is skipped when it runs.
  EXPECT_GE(otherOwner.RunPending(), 2u);
  EXPECT_EQ(shown, 0);
}

// Log posts pane work that outlives the session; running it afterwards is counted but does not
// call the hook.
TEST(DeviceSessionLifetime, WorkPostedForADestroyedSessionIsSkipped) {
  QueueExecutor owner;
  int shown = 0;
  {
    DeviceSession session(owner);
    DeviceSession::Hooks hooks;
    hooks.appendToPane = [&](const PaneUnit&) { ++shown; };
    session.SetHooks(hooks);
    session.Log("queued\n");
  }
  EXPECT_EQ(owner.RunPending(), 1u);
  EXPECT_EQ(shown, 0);
}

}  // namespace
