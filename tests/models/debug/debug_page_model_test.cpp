// The debug page's model: the requests it sends (byte for byte, as a terminal
// receives them), what it logs, the console history and temperature
// calibration, against a loopback terminal the test drives.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "common/fifo.h"
#include "common/loopback.h"
#include "common/pane_recorder.h"
#include "common/sim_process.h"
#include "common/wire_text.h"
#include "models/debug/calibration.h"
#include "models/debug/console_history.h"
#include "models/debug/log_control.h"
#include "session/device_session.h"
#include "support/text_encoding.h"

namespace {

using ovtest::DebugWire;
using ovtest::TagWire;

// Widens each byte to one UTF-16 unit, which is only correct for ASCII input.
std::u16string Wide(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// A session on the test thread, connected to a terminal the test plays, with
// the session's own "connect success" already out of the pane.
class DebugModelTest : public testing::Test {
 protected:
  void SetUp() override {
    // The pane hooks go in before connecting, so the session's connect message lands in the pane
    // and Connect can clear it.
    session.SetHooks(pane.Hooks());
    Connect();
  }

  void Connect() {
    const std::string address = "127.0.0.1:" + std::to_string(listener.Port());
    // ToggleConnection returns the caption to show next. Disconnect means the connection attempt
    // started.
    ASSERT_EQ(session.ToggleConnection(Wide(address)), ConnectCaption::Disconnect);
    peer = listener.Accept();
    ASSERT_TRUE(peer.Valid());
    // Pane output is queued on the owner, so it must run before the clear, or the connect message
    // would arrive later and pollute the first check.
    owner.RunPending();
    pane.Clear();
  }

  void Disconnect() {
    // While connected, toggling closes the connection; the empty address is not used as a target.
    session.ToggleConnection(u"");
    owner.RunPending();
    pane.Clear();
  }

  // The messages the terminal received, up to a marker sent after them: so
  // "nothing" is known to be nothing, not a message still on its way.
  std::vector<std::string> Received() {
    const std::string marker = "#marker";
    // Adding 1 to the size sends the marker's terminating NUL, the same framing the session uses
    // for its own messages.
    EXPECT_TRUE(session.SendToTerminal(marker.c_str(), static_cast<int>(marker.size()) + 1).Whole());
    std::vector<std::string> messages;
    for (std::string message = peer.ReadMessage(); message != marker;
         message = peer.ReadMessage()) {
      // An empty read ends the loop, so a missing marker fails the test instead of blocking on
      // reads forever.
      if (message.empty()) {
        ADD_FAILURE() << "the marker never came";
        break;
      }
      messages.push_back(message);
    }
    return messages;
  }

  std::string Logged() {
    // Runs queued pane output first so Text() holds everything logged so far.
    owner.RunPending();
    return pane.Text();
  }

  QueueExecutor owner;
  DeviceSession session{owner};
  ovtest::PaneRecorder pane;
  ovtest::LoopbackListener listener;
  ovtest::PeerConnection peer;
};

// ---- update log object ---------------------------------------------------------

struct StreamCase {
  const char* name;
  LogTargets targets;
  std::vector<std::string> sent;
  std::string logged;
};

void PrintTo(const StreamCase& c, std::ostream* out) {
  *out << c.name;
}

class UpdateLogObjectsTest : public DebugModelTest,
                             public testing::WithParamInterface<StreamCase> {};

// Both requests go out whatever the boxes show. The boxes only choose between open_logcat and
// close_logcat for each target.
TEST_P(UpdateLogObjectsTest, SendsBothRequestsWhateverTheBoxesShow) {
  UpdateLogObjects(session, GetParam().targets);
  EXPECT_EQ(Received(), GetParam().sent);
  EXPECT_EQ(Logged(), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, UpdateLogObjectsTest,
    testing::Values(
        // "\ncore:" ends its line; the command has no newline, so the next text
        // continues its line.
        StreamCase{
            "Neither",
            {},
            {DebugWire("core_debug", "close_logcat"), DebugWire("adapter_debug", "close_logcat")},
            "core:\r\nclose_logcatadapter:\r\nclose_logcat"},
        StreamCase{
            "CoreOnly",
            {true, false},
            {DebugWire("core_debug", "open_logcat"), DebugWire("adapter_debug", "close_logcat")},
            "core:\r\nopen_logcatadapter:\r\nclose_logcat"},
        StreamCase{
            "AdapterOnly",
            {false, true},
            {DebugWire("core_debug", "close_logcat"), DebugWire("adapter_debug", "open_logcat")},
            "core:\r\nclose_logcatadapter:\r\nopen_logcat"},
        StreamCase{
            "Both",
            {true, true},
            {DebugWire("core_debug", "open_logcat"), DebugWire("adapter_debug", "open_logcat")},
            "core:\r\nopen_logcatadapter:\r\nopen_logcat"}),
    [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

// The four log calls come in order: "\ncore:", the command, "\nadapter:", the command.
TEST_F(DebugModelTest, UpdateLogObjectsLogsFourTextsInOrder) {
  std::vector<PaneUnit> units;
  // Swaps the pane recorder for a hook that keeps raw units, so the line flag on each text can be
  // checked; the other four hooks are left empty.
  session.SetHooks({[&](const PaneUnit& unit) { units.push_back(unit); }, {}, {}, {}, {}});
  UpdateLogObjects(session, {true, false});
  owner.RunPending();
  ASSERT_EQ(units.size(), 4u);
  // true marks a text that ends its line in the pane, and false one the next text continues. This
  // matches the logged "core:\r\nopen_logcat" with nothing after the command.
  EXPECT_EQ(units[0], (PaneUnit{{u"core:", true}}));
  EXPECT_EQ(units[1], (PaneUnit{{u"open_logcat", false}}));
  EXPECT_EQ(units[2], (PaneUnit{{u"adapter:", true}}));
  EXPECT_EQ(units[3], (PaneUnit{{u"close_logcat", false}}));
}

TEST_F(DebugModelTest, WithoutConnectionTheLogAndTagButtonsOnlySayNotConnected) {
  Disconnect();
  UpdateLogObjects(session, {true, true});
  SwitchLogTag(session, {true, true}, u"FT", true);
  // Even with no target checked, the call still logs "not connected", so the connection check
  // comes before the boxes are read.
  SwitchLogTag(session, {}, u"FT", false);
  EXPECT_EQ(Logged(), "not connected\r\nnot connected\r\nnot connected\r\n");
  Connect();
  // Reconnecting and reading up to the marker shows nothing was held back to be sent later.
  EXPECT_EQ(Received(), std::vector<std::string>{});
}

// ---- log tags --------------------------------------------------------------------

struct TagCase {
  const char* name;
  LogTargets targets;
  std::u16string field;
  bool on;
  std::vector<std::string> sent;
};

void PrintTo(const TagCase& c, std::ostream* out) {
  *out << c.name;
}

class TagTest : public DebugModelTest, public testing::WithParamInterface<TagCase> {};

TEST_P(TagTest, SendsOnePerCheckedTargetAndLogsNothing) {
  // One request per checked target, core first, and a successful send logs nothing.
  SwitchLogTag(session, GetParam().targets, GetParam().field, GetParam().on);
  EXPECT_EQ(Received(), GetParam().sent);
  EXPECT_EQ(Logged(), "");
}

// The last character differs, so an X on the wire would show the cut to 129 characters had not
// happened.
const std::u16string k130Characters = std::u16string(129, u'T') + u'X';

INSTANTIATE_TEST_SUITE_P(
    Fields, TagTest,
    testing::Values(
        TagCase{"NeitherBoxSendsNothing", {}, u"FT", true, {}},
        TagCase{"AdapterOnly", {false, true}, u"FT", true, {TagWire("adapter_debug", "FT", 1)}},
        TagCase{"CoreOnly", {true, false}, u"PB", false, {TagWire("core_debug", "PB", 0)}},
        TagCase{"BothCoreFirst",
                {true, true},
                u"OV_MGR",
                true,
                {TagWire("core_debug", "OV_MGR", 1), TagWire("adapter_debug", "OV_MGR", 1)}},
        TagCase{
            "EmptyFieldIsAnEmptyTag", {true, false}, u"", false, {TagWire("core_debug", "", 0)}},
        TagCase{"TypedTagAsTyped",
                {true, false},
                u"my tag \"x\"",
                true,
                {TagWire("core_debug", "my tag \\\"x\\\"", 1)}},
        TagCase{"SystemCodePage",
                {false, true},
                u"温度",
                true,
                {TagWire("adapter_debug", "\xCE\xC2\xB6\xC8", 1)}},
        TagCase{"CutTo129Characters",
                {true, false},
                k130Characters,
                true,
                {TagWire("core_debug", std::string(129, 'T'), 1)}}),
    [](const testing::TestParamInfo<TagCase>& info) { return info.param.name; });

// ---- the console -----------------------------------------------------------------

// One key in the walk and what the console shows afterwards (nullopt: unchanged).
struct Key {
  enum { Up, Down } key;
  std::optional<std::u16string> shows;
};

TEST(ConsoleHistory, UpAndDownWalkTheLinesAsSent) {
  ConsoleHistory history;
  for (const char* line : {"L1", "L2", "L3"})
    history.Remember(line);
  const Key walk[] = {
      {Key::Up, u"L3"},   {Key::Up, u"L2"},
      {Key::Up, u"L1"},   {Key::Up, std::nullopt},  // nothing beyond the oldest
      {Key::Down, u"L1"}, {Key::Down, u"L2"},
      {Key::Down, u"L3"}, {Key::Down, u"L3"},  // further Down keeps the newest
      {Key::Up, u"L3"},   {Key::Up, u"L2"},
  };
  for (size_t i = 0; i < std::size(walk); ++i) {
    // Up moves toward older lines and Down toward newer. Up past the oldest returns nullopt, while
    // Down at the newest keeps returning it.
    const auto shown = walk[i].key == Key::Up ? history.Up() : history.Down();
    EXPECT_EQ(shown, walk[i].shows) << "step " << i;
  }
}

TEST(ConsoleHistory, EmptyHistoryRecallsNothing) {
  ConsoleHistory history;
  EXPECT_EQ(history.Up(), std::nullopt);
  EXPECT_EQ(history.Down(), std::nullopt);
  // With no entries both keys return nullopt and the position stays at 0.
  EXPECT_EQ(history.HistoryPosition(), 0u);
}

TEST(ConsoleHistory, ARepeatedLineIsKeptOnceAtTheFront) {
  ConsoleHistory history;
  for (const char* line : {"ls", "ps", "ls", "ls"})
    history.Remember(line);
  // A repeated line is moved to the front instead of being added again. ls, ps, ls, ls leaves {ls,
  // ps}, newest first.
  EXPECT_EQ(history.Entries(), (std::deque<std::string>{"ls", "ps"}));
}

TEST(ConsoleHistory, ALineRecalledFromTheMiddleMovesToTheFront) {
  ConsoleHistory history;
  for (const char* line : {"L1", "L2", "L3"})
    history.Remember(line);
  // After two Up presses the position rests on L2.
  history.Up();
  EXPECT_EQ(history.Up(), u"L2");
  history.Remember("L2");  // sent again as recalled
  // Remembering the recalled L2 moves it to the front, giving {L2, L3, L1}, and resets the
  // position to 0, so the next Up starts from the newest line.
  EXPECT_EQ(history.Entries(), (std::deque<std::string>{"L2", "L3", "L1"}));
  EXPECT_EQ(history.HistoryPosition(), 0u);
  EXPECT_EQ(history.Up(), u"L2");
}

TEST(ConsoleHistory, EntriesAreKeptInTheSystemCodePageAndRecalledWide) {
  ConsoleHistory history;
  // Remember stores the line as code-page bytes, and Up widens them back to UTF-16.
  history.Remember("echo \xCE\xC2\xB6\xC8");
  EXPECT_EQ(history.Up(), u"echo 温度");
}

TEST_F(DebugModelTest, EnterLogsTheLineThenSendsIt) {
  ConsoleHistory history;
  // A true return means the line was accepted. The quotes are JSON-escaped on the wire but logged
  // exactly as typed.
  EXPECT_TRUE(SubmitConsoleLine(session, history, u"ls \"/customer\""));
  EXPECT_EQ(Received(), std::vector<std::string>{DebugWire("shell_cmd", "ls \\\"/customer\\\"")});
  EXPECT_EQ(Logged(), "ls \"/customer\"\r\n");
  EXPECT_EQ(history.Entries(), std::deque<std::string>{"ls \"/customer\""});
  EXPECT_EQ(history.Up(), u"ls \"/customer\"");
}

TEST_F(DebugModelTest, EnterWithAnEmptyConsoleDoesNothing) {
  ConsoleHistory history;
  history.Remember("ps");
  history.Up();
  // An empty line returns false before anything else happens, so even the history position of 1 is
  // left as it was.
  EXPECT_FALSE(SubmitConsoleLine(session, history, u""));
  EXPECT_EQ(Received(), std::vector<std::string>{});
  EXPECT_EQ(Logged(), "");
  EXPECT_EQ(history.Entries(), std::deque<std::string>{"ps"});
  EXPECT_EQ(history.HistoryPosition(), 1u);
}

TEST_F(DebugModelTest, AConsoleLineOf300CharactersSendsItsFirst255) {
  ConsoleHistory history;
  // Of 300 characters only the first 255 are sent and remembered; the 45 trailing b's are dropped.
  const std::string line = std::string(255, 'a') + std::string(45, 'b');
  EXPECT_TRUE(SubmitConsoleLine(session, history, Wide(line)));
  EXPECT_EQ(Received(), std::vector<std::string>{DebugWire("shell_cmd", std::string(255, 'a'))});
  EXPECT_EQ(history.Entries(), std::deque<std::string>{std::string(255, 'a')});
}

TEST_F(DebugModelTest, WithoutConnectionTheLineIsStillLoggedAndKept) {
  Disconnect();
  ConsoleHistory history;
  // Without a connection the line is still logged, before the notice, and remembered, and the call
  // still returns true.
  EXPECT_TRUE(SubmitConsoleLine(session, history, u"reboot"));
  EXPECT_EQ(Logged(), "reboot\r\nnot connected\r\n");
  EXPECT_EQ(history.Entries(), std::deque<std::string>{"reboot"});
}

// A line with a character the terminal would not get as typed: nothing is
// sent, logged or remembered. A shell-syntax trail byte counts only here; the
// tag goes into JSON, where "東" is as good as any other character.
struct RefusedLineCase {
  const char* name;
  std::u16string line;
  TextProblem problem;
  char32_t codePoint;
};

TEST_F(DebugModelTest, ALineTheTerminalWouldNotGetAsTypedGoesNowhere) {
  const RefusedLineCase cases[] = {
      {"pipe trail byte", u"echo 東reboot", TextProblem::ShellSyntaxTrailByte, U'東'},
      {"backslash trail byte", u"echo 淺", TextProblem::ShellSyntaxTrailByte, U'淺'},
      {"backquote trail byte", u"echo 嘸", TextProblem::ShellSyntaxTrailByte, U'嘸'},
      {"emoji", u"echo 😀", TextProblem::NoCodePageForm, U'😀'},
      {"lone surrogate", u"echo \xD800", TextProblem::NoCodePageForm, 0xD800},
  };
  for (const RefusedLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleHistory history;
    // CheckConsoleLine reports the problem and the offending code point. SubmitConsoleLine refuses
    // the same lines without sending, logging or remembering them.
    const auto refused = CheckConsoleLine(c.line);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->problem, c.problem);
    EXPECT_EQ(refused->codePoint, c.codePoint);
    EXPECT_FALSE(SubmitConsoleLine(session, history, c.line));
    EXPECT_EQ(Received(), std::vector<std::string>{});
    EXPECT_EQ(Logged(), "");
    EXPECT_TRUE(history.Entries().empty());
  }
}

TEST_F(DebugModelTest, HarmlessDoubleByteCharactersGoOutInTheCodePage) {
  ConsoleHistory history;
  // These characters have code-page forms that the shell check accepts, so the line is sent in
  // code-page bytes.
  EXPECT_EQ(CheckConsoleLine(u"echo 表十能"), std::nullopt);
  EXPECT_TRUE(SubmitConsoleLine(session, history, u"echo 表十能"));
  EXPECT_EQ(Received(), std::vector<std::string>{DebugWire("shell_cmd", "echo \xB1\xED\xCA\xAE\xC4\xDC")});
}

TEST_F(DebugModelTest, ATagTheCodePageCannotWriteSendsNothing) {
  // Characters refused in a console line pass the tag check, because only the code-page form
  // matters for a tag.
  EXPECT_EQ(CheckTagField(u"東淺嘸"), std::nullopt);
  const auto refused = CheckTagField(u"FT😀");
  ASSERT_TRUE(refused.has_value());
  // Offset 2 is the UTF-16 index of the emoji, right after "FT".
  EXPECT_EQ(refused->offset, 2u);
  EXPECT_EQ(refused->codePoint, U'😀');
  // With both boxes checked, a tag that fails the check still sends nothing and logs nothing.
  SwitchLogTag(session, {true, true}, u"FT😀", true);
  EXPECT_EQ(Received(), std::vector<std::string>{});
  EXPECT_EQ(Logged(), "");
}

// ---- temperature calibration -----------------------------------------------------

std::string CalibrationTagWire(int on) {
  return TagWire("core_debug", "CALIBRATION_TAG", on);
}

std::string CalibrationValueWire(const std::string& value) {
  // The value always goes out as a JSON string in the data member, whether or not it reads as a
  // number.
  return DebugWire("core_debug", "of_temp_calibrate", {"\"data\":\t\"" + value + "\""});
}

TEST_F(DebugModelTest, StartAndStopSwitchTheCalibrationTag) {
  // ToggleCalibration returns the new state. Starting sends the calibration tag switched on and
  // logs "start temp calibrate".
  EXPECT_TRUE(ToggleCalibration(session));
  EXPECT_EQ(session.CalibrationActive.load(), 1);
  EXPECT_EQ(Received(), std::vector<std::string>{CalibrationTagWire(1)});
  EXPECT_EQ(Logged(), "start temp calibrate\r\n");
  pane.Clear();
  EXPECT_FALSE(ToggleCalibration(session));
  EXPECT_EQ(session.CalibrationActive.load(), 0);
  EXPECT_EQ(Received(), std::vector<std::string>{CalibrationTagWire(0)});
  EXPECT_EQ(Logged(), "stop temp calibrate\r\n");
}

TEST_F(DebugModelTest, CalibrationStateChangesWithoutConnectionAndSurvivesReconnects) {
  Disconnect();
  // Without a connection the toggle logs "not connected" first but still flips the state.
  EXPECT_TRUE(ToggleCalibration(session));
  EXPECT_EQ(Logged(), "not connected\r\nstart temp calibrate\r\n");
  Connect();
  // The state lives on the session and survives the reconnect, so the next toggle stops
  // calibration and sends the tag switched off.
  EXPECT_EQ(session.CalibrationActive.load(), 1);
  EXPECT_FALSE(ToggleCalibration(session));
  EXPECT_EQ(Received(), std::vector<std::string>{CalibrationTagWire(0)});
}

struct ValueCase {
  const char* name;
  std::u16string field;
  std::vector<std::string> sent;
};

void PrintTo(const ValueCase& c, std::ostream* out) {
  *out << c.name;
}

class CalibrationValueTest : public DebugModelTest,
                             public testing::WithParamInterface<ValueCase> {};

TEST_P(CalibrationValueTest, SendsTheFieldAsAStringAndLogsNothing) {
  // An empty field sends nothing, and a field of 130 characters is cut to 129 before sending.
  SendCalibrationValue(session, GetParam().field);
  EXPECT_EQ(Received(), GetParam().sent);
  EXPECT_EQ(Logged(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, CalibrationValueTest,
    testing::Values(ValueCase{"NumberAsString", u"36.5", {CalibrationValueWire("36.5")}},
                    ValueCase{"NotANumberAsTyped", u"warm", {CalibrationValueWire("warm")}},
                    ValueCase{"EmptySendsNothing", u"", {}},
                    ValueCase{"CutTo129Characters",
                              std::u16string(129, u'9') + u"9",
                              {CalibrationValueWire(std::string(129, '9'))}}),
    [](const testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

TEST_F(DebugModelTest, CalibrationValueWithoutConnectionSaysNotConnected) {
  Disconnect();
  SendCalibrationValue(session, u"36.5");
  EXPECT_EQ(Logged(), "not connected\r\n");
}

TEST(CalibrationNotices, EachNoticeGetsItsBoxOneAtATimeInOrder) {
  CalibrationNotices notices;
  std::vector<std::string> events;
  int shown = 0;
  // show stands in for a modal box. While box 1 is open, two more notices arrive, as they would
  // from its event loop.
  std::function<void()> show = [&] {
    const int box = ++shown;
    events.push_back("open " + std::to_string(box));
    // Two more successes come while the first box is open (its event loop runs).
    if (box == 1) {
      // A notice that arrives while a box is showing is queued rather than opening a nested box.
      // Waiting counts the queued ones, here 2.
      notices.Notify(show);
      notices.Notify(show);
      EXPECT_EQ(notices.Waiting(), 2);
    }
    events.push_back("close " + std::to_string(box));
  };
  notices.Notify(show);
  // The queued notices open only after the previous box closes, one at a time in arrival order.
  EXPECT_EQ(events, (std::vector<std::string>{"open 1", "close 1", "open 2", "close 2", "open 3",
                                              "close 3"}));
  EXPECT_FALSE(notices.Showing());
  // Once the queue has drained, a new notice opens box 4 straight away.
  notices.Notify(show);
  EXPECT_EQ(shown, 4);
}

// ---- the log file ------------------------------------------------------------------

TEST_F(DebugModelTest, AChosenLogFileGetsEveryLaterText) {
  ovtest::TempDir dir;
  // Text logged before a file is chosen is not written to it. Only later texts, console lines
  // included, reach the file.
  session.Log("before\n");
  EXPECT_EQ(ChooseLogFile(session, Wide(dir.File("debug.txt"))), LogFileChoice::Set);
  session.Log("after\n");
  ConsoleHistory history;
  SubmitConsoleLine(session, history, u"ls");
  EXPECT_EQ(ovtest::ReadFileBytes(dir.File("debug.txt")), "after\nls\n");
}

// The slot holds 255 bytes in the system code page: a Chinese character takes two.
TEST_F(DebugModelTest, APathLongerThanTheSlotIsRefusedAndTheOldOneStays) {
  ovtest::TempDir dir;
  const std::string first = dir.File("first.txt");
  ASSERT_EQ(ChooseLogFile(session, Wide(first)), LogFileChoice::Set);
  const std::u16string folder = Wide(dir.Path() + "/");
  // room is what the slot has left after the folder and slash. Worked example: for a 20-byte
  // folder, room is 234, so fits is 21 + 234 = 255 bytes. tooLong is 21 + 233 + 2 = 256 bytes, one
  // over, because the last character takes two bytes in the code page.
  const size_t room = 255 - (dir.Path().size() + 1);  // bytes left in the slot
  const std::u16string fits = folder + std::u16string(room, u'f');
  const std::u16string tooLong = folder + std::u16string(room - 1, u'f') + u"长";
  EXPECT_EQ(ChooseLogFile(session, tooLong), LogFileChoice::TooLong);
  // A refused choice leaves the previously chosen path in place.
  EXPECT_EQ(session.LogFilePath(), first);
  EXPECT_EQ(ChooseLogFile(session, fits), LogFileChoice::Set);
  EXPECT_EQ(session.LogFilePath(), dir.Path() + "/" + std::string(room, 'f'));
}

TEST_F(DebugModelTest, AFolderOrFifoIsRefusedAndNeverWaitedOn) {
  ovtest::TempDir dir;
  ASSERT_EQ(ChooseLogFile(session, Wide(dir.File("kept.txt"))), LogFileChoice::Set);
  // A fifo, a directory and a device are each refused as not regular files, so the model never
  // opens a fifo, which would block until a reader appears.
  ASSERT_TRUE(ovtest::MakeFifo(dir.File("fifo")));
  EXPECT_EQ(ChooseLogFile(session, Wide(dir.File("fifo"))), LogFileChoice::NotRegularFile);
  EXPECT_EQ(ChooseLogFile(session, Wide(dir.Path())), LogFileChoice::NotRegularFile);
  EXPECT_EQ(ChooseLogFile(session, u"/dev/full"), LogFileChoice::NotRegularFile);
  EXPECT_EQ(session.LogFilePath(), dir.File("kept.txt"));
}

// The file the user chose is the one written: the path's own characters, as
// the file system spells them.
TEST_F(DebugModelTest, APathWithChineseCharactersNamesThatFile) {
  ovtest::TempDir dir;
  // Reading the file back under the file system's spelling of the name shows that the chosen
  // characters named the file that was written.
  ASSERT_EQ(ChooseLogFile(session, Wide(dir.Path() + "/") + u"日志.txt"), LogFileChoice::Set);
  session.Log("line\n");
  EXPECT_EQ(ovtest::ReadFileBytes(dir.Path() + "/\xE6\x97\xA5\xE5\xBF\x97.txt"), "line\n");
}

}  // namespace
