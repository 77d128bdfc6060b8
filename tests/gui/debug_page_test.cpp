// The debug page in the window, on the offscreen platform: its buttons and
// keys, the log file chooser, temperature calibration with its notices, and log
// streaming against ovterminal-sim.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/COVConfigToolDlg.h"
#include "app/log_pane.h"
#include "common/fifo.h"
#include "common/loopback.h"
#include "common/sim_process.h"
#include "common/wait.h"
#include "common/wire_text.h"
#include "fake_dialogs.h"
#include "views/common/dialogs.h"
#include "views/common/view_support.h"
#include "views/debug/DlgDebug.h"
#include "views/debug/debug_ids.h"
#include "window_fixture.h"

namespace {

using namespace debug_page;
using namespace std::chrono_literals;
using ovtest::DebugWire;
using ovtest::TagWire;

// Returns a one-byte string holding the NUL character, built with a count because a "\0" literal
// passed as a C string would give an empty string; every expected recording below puts one such
// byte after each message.
std::string Nul() {
  return std::string(1, '\0');
}

// A window showing the debug tab, in its own working directory.
class DebugPageTest : public testing::Test {
 protected:
  // Makes the debug tab current before the window is shown, then waits until the window is active,
  // since the key tests compare against QApplication::focusWidget and need the window to hold the
  // focus.
  void SetUp() override {
    window->Tabs()->setCurrentWidget(window->DebugPage());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  DlgDebug* Page() { return window->DebugPage(); }
  // Finds a control of the debug page by its id; a missing control records a failure naming the id
  // but still returns nullptr, so callers must not go on assuming it exists.
  template <typename Widget>
  Widget* Control(int id) {
    Widget* widget = FindControl<Widget>(Page(), id);
    EXPECT_NE(widget, nullptr) << id;
    return widget;
  }
  QLineEdit* Console() { return Control<QLineEdit>(IDC_CONSOLE); }
  QComboBox* Tag() { return Control<QComboBox>(IDC_LOG_TAG); }
  // Clicks through QTest so the button reacts as to a user's click, by its clicked signal, rather
  // than by calling a slot directly.
  void Click(int id) { QTest::mouseClick(Control<QAbstractButton>(id), Qt::LeftButton); }

  // Connects through the window's own address box and toggle, the path the connect button takes; a
  // failed ASSERT here only returns from this helper, so the calling test carries on after it.
  void ConnectTo(const std::string& address) {
    window->AddressBox()->setText(QString::fromStdString(address));
    window->ToggleConnection();
    ASSERT_TRUE(window->Session().HasConnection());
    ASSERT_TRUE(PaneShows("connect success"));
  }

  // Runs the event loop until the pane shows text.
  bool PaneShows(const QString& text, std::chrono::milliseconds deadline = 10s) {
    // Each poll pumps events so queued pane appends land before the text is read; returns false
    // once the deadline, ten seconds by default, has passed.
    return ovtest::WaitUntil(
        [&] {
          QCoreApplication::processEvents();
          return window->Pane()->toPlainText().contains(text);
        },
        deadline);
  }
  // Pumps events, then flushes the pane so texts still waiting for a later flush are part of the
  // result; the before-and-after comparisons in the tests rely on this.
  QString PaneText() {
    QCoreApplication::processEvents();
    window->Pane()->Flush();
    return window->Pane()->toPlainText();
  }

  // A key pressed where the focus is, as a user presses it.
  void Press(QWidget* focus, Qt::Key key) {
    // setFocus need not take effect at once, so the key is only sent once the application reports
    // this widget as the focused one.
    focus->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(ovtest::WaitUntil([&] {
      QCoreApplication::processEvents();
      return QApplication::focusWidget() == focus;
    }));
    QTest::keyClick(QApplication::focusWidget(), key);
  }
  // Sets the whole line at once and submits it with Return from the console, the one control where
  // Return sends.
  void TypeLine(const QString& line) {
    Console()->setText(line);
    Press(Console(), Qt::Key_Return);
  }

  // Declared before window so the fake is installed by its constructor before the window is built
  // and, as members are destroyed in reverse order, removed only after the window is gone.
  ovtest::FakeDialogs dialogs;
  // ui_debug set to 1 is what gives the window its debug tab.
  ovtest::WindowFixture window{kUiLanguageUsEnglish, R"({"ui_debug": 1})"};
};

// ---- requests, byte for byte -----------------------------------------------------

TEST_F(DebugPageTest, EveryRequestKindReachesTheTerminalByteExact) {
  // The simulator writes every byte it receives to this file in the fixture's directory.
  const std::string record = window.File("received.bin");
  // Port 0 lets the system pick a free port; sim.Address() reports the one chosen.
  ovtest::SimProcess sim({"--listen", "127.0.0.1:0", "--record", record});
  ConnectTo(sim.Address());

  // Core checked and adapter not: one update sends open_logcat to core_debug and close_logcat to
  // adapter_debug, the first two expected messages.
  Control<QCheckBox>(IDC_LOG_CORE)->setChecked(true);
  Click(IDC_UPDATE_LOG_OBJECT);
  // An item of the list, then a tag typed by hand, sent as typed.
  Tag()->setCurrentIndex(Tag()->findText("OV_MGR"));
  // Only core is checked here, so opening the listed tag sends a single tag message for core, with
  // state 1.
  Click(IDC_TAG_OPEN);
  // Both boxes are checked from here on, so closing the hand-typed tag "F" sends state 0 to core
  // first and then to adapter.
  Control<QCheckBox>(IDC_LOG_ADAPTER)->setChecked(true);
  Tag()->setCurrentIndex(-1);
  Tag()->lineEdit()->clear();
  QTest::keyClicks(Tag()->lineEdit(), "F");
  Click(IDC_TAG_CLOSE);
  TypeLine("ls -l /customer");
  // The value goes out as of_temp_calibrate with a data member; the two toggles then send
  // CALIBRATION_TAG with 1 and then 0.
  QTest::keyClicks(Control<QLineEdit>(IDC_CALIBRATION_VALUE), "36.5");
  Click(IDC_CALIBRATION_UPDATE);
  Click(IDC_CALIBRATION_TOGGLE);
  Click(IDC_CALIBRATION_TOGGLE);

  // The messages in click order, each followed by a NUL byte; the match is byte for byte, down to
  // the tab after "data": in the calibration request.
  const std::string expected =
      DebugWire("core_debug", "open_logcat") + Nul() + DebugWire("adapter_debug", "close_logcat") +
      Nul() + TagWire("core_debug", "OV_MGR", 1) + Nul() + TagWire("core_debug", "F", 0) + Nul() +
      TagWire("adapter_debug", "F", 0) + Nul() + DebugWire("shell_cmd", "ls -l /customer") + Nul() +
      DebugWire("core_debug", "of_temp_calibrate", {"\"data\":\t\"36.5\""}) + Nul() +
      TagWire("core_debug", "CALIBRATION_TAG", 1) + Nul() +
      TagWire("core_debug", "CALIBRATION_TAG", 0) + Nul();
  // Polls the recording until it matches, since the simulator writes it while the test runs; on
  // failure the recorded bytes are printed.
  EXPECT_TRUE(ovtest::WaitUntil([&] { return ovtest::ReadFileBytes(record) == expected; }))
      << ovtest::ReadFileBytes(record);
}

TEST_F(DebugPageTest, TagListIsSortedEditableAndStartsEmpty) {
  QStringList items;
  for (int i = 0; i < Tag()->count(); ++i)
    items << Tag()->itemText(i);
  // The whole list in this exact order, so a tag added to the page must be added here too.
  EXPECT_EQ(items, (QStringList{"FSM_OVSDK", "FT", "OV_MGR", "OV_ZAVIZA", "PB"}));
  EXPECT_TRUE(Tag()->isEditable());
  // No item is chosen at start, so a tag button would use whatever text is in the edit field.
  EXPECT_EQ(Tag()->currentIndex(), -1);
  EXPECT_EQ(Tag()->currentText(), "");
  // Typing never completes to an item.
  QTest::keyClicks(Tag()->lineEdit(), "OV");
  EXPECT_EQ(Tag()->currentText(), "OV");
}

// ---- keys --------------------------------------------------------------------------

TEST_F(DebugPageTest, EnterOutsideTheConsoleOnlyMovesTheFocusToUpdateLogObject) {
  // Taken first so the end of the test can show that no button's action logged anything.
  const QString before = PaneText();
  // Buttons, a check box and a line edit alike, the target button included: Return in each moves
  // the focus to IDC_UPDATE_LOG_OBJECT and presses nothing.
  for (int id : {IDC_TAG_OPEN, IDC_LOG_CORE, IDC_CALIBRATION_TOGGLE, IDC_CALIBRATION_VALUE,
                 IDC_SAVE_LOG_TO_FILE, IDC_UPDATE_LOG_OBJECT}) {
    SCOPED_TRACE(id);
    Press(Control<QWidget>(id), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Control<QWidget>(IDC_UPDATE_LOG_OBJECT));
  }
  // The combo box gets the keypad Enter key, so both Return and Enter are covered.
  Press(Tag(), Qt::Key_Enter);
  EXPECT_EQ(QApplication::focusWidget(), Control<QWidget>(IDC_UPDATE_LOG_OBJECT));
  // No button was pressed: they would have said "not connected" or opened a chooser.
  EXPECT_EQ(PaneText(), before);
  EXPECT_TRUE(dialogs.filters.isEmpty());
  // The check box stayed unchecked and the toggle kept its start caption, so neither was activated
  // by the key.
  EXPECT_FALSE(Control<QCheckBox>(IDC_LOG_CORE)->isChecked());
  EXPECT_EQ(Control<QPushButton>(IDC_CALIBRATION_TOGGLE)->text(), "start temp calibrate");
}

TEST_F(DebugPageTest, EnterInTheConsoleLogsSendsAndEmptiesIt) {
  // With no connection the console is still emptied after Return.
  TypeLine("uptime");
  EXPECT_EQ(Console()->text(), "");
  // No connection: the line is logged all the same, then the send says so.
  EXPECT_TRUE(PaneText().endsWith("uptime\nnot connected\n")) << PaneText().toStdString();
  const QString before = PaneText();
  // An empty line logs nothing and adds no history entry, so the history holds only "uptime".
  Press(Console(), Qt::Key_Return);  // empty: nothing
  EXPECT_EQ(PaneText(), before);
  EXPECT_EQ(Page()->History().Entries(), std::deque<std::string>{"uptime"});
}

// A line or tag the terminal would not get as typed: a box names the
// character, the focus goes to the field, the text stays, and nothing is sent,
// logged or remembered; the next good line is the first thing the terminal gets.
TEST_F(DebugPageTest, TextsTheTerminalWouldNotGetAsTypedAreRefusedWithABox) {
  const std::string record = window.File("received.bin");
  ovtest::SimProcess sim({"--listen", "127.0.0.1:0", "--record", record});
  ConnectTo(sim.Address());
  // Taken after connecting, so any later change to the pane comes from the refused texts.
  const QString paneBefore = PaneText();

  // One character sits between "echo " and "reboot"; the box text expected below states the byte
  // it ends in in the terminal's code page.
  TypeLine(QString::fromUtf8("echo \xE6\x9D\xB1reboot"));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].caption, ApplicationName());
  EXPECT_EQ(dialogs.messages[0].text,
            QString::fromUtf8("\"\xE6\x9D\xB1\" (U+6771) ends in the byte 0x7C \"|\" in the "
                              "terminal's code page, which the terminal's shell would read as a "
                              "command character."));
  EXPECT_EQ(QApplication::focusWidget(), Console());
  EXPECT_EQ(Console()->text(), QString::fromUtf8("echo \xE6\x9D\xB1reboot"));
  // The cursor goes to 5, the index right after "echo ", where the refused character starts.
  EXPECT_EQ(Console()->cursorPosition(), 5);

  // Core is checked so that the tag button would otherwise send; the tag text is set on the line
  // edit directly and carries a character the box says cannot be written in the code page.
  Control<QCheckBox>(IDC_LOG_CORE)->setChecked(true);
  Tag()->setCurrentIndex(-1);
  Tag()->lineEdit()->setText(QString::fromUtf8("FT\xF0\x9F\x98\x80"));
  Click(IDC_TAG_OPEN);
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].text,
            QString::fromUtf8("\"\xF0\x9F\x98\x80\" (U+1F600) cannot be written in the terminal's "
                              "code page."));
  // On a refused tag the focus goes to the tag box, as it went to the console for the refused
  // line.
  EXPECT_EQ(QApplication::focusWidget(), Tag());

  // The pane is unchanged, so not even the echo of the refused line was logged.
  EXPECT_EQ(PaneText(), paneBefore);
  EXPECT_TRUE(Page()->History().Entries().empty());
  // The first request the simulator records is this line: the refused texts sent nothing.
  TypeLine("uptime");
  const std::string expected = DebugWire("shell_cmd", "uptime") + Nul();
  EXPECT_TRUE(ovtest::WaitUntil([&] { return ovtest::ReadFileBytes(record) == expected; }))
      << ovtest::ReadFileBytes(record);
}

// A plain test rather than the fixture, whose window is always built in US English.
TEST(DebugPageLayoutTest, TheRefusalSpeaksTheWindowsLanguage) {
  ovtest::FakeDialogs dialogs;
  ovtest::WindowFixture window{kUiLanguageChinaChinese, R"({"ui_debug": 1})"};
  window->Tabs()->setCurrentWidget(window->DebugPage());
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto* console = FindControl<QLineEdit>(window->DebugPage(), IDC_CONSOLE);
  console->setText(QString::fromUtf8("echo \xF0\x9F\x98\x80"));
  console->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(ovtest::WaitUntil([&] {
    QCoreApplication::processEvents();
    return QApplication::focusWidget() == console;
  }));
  QTest::keyClick(console, Qt::Key_Return);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  // The same kind of refusal as in the English test, here in the window's Chinese wording.
  EXPECT_EQ(dialogs.messages[0].text,
            QString::fromUtf8("\"\xF0\x9F\x98\x80\" (U+1F600) 无法用终端的代码页表示。"));
  EXPECT_EQ(QApplication::focusWidget(), console);
  EXPECT_TRUE(window->DebugPage()->History().Entries().empty());
}

TEST_F(DebugPageTest, UpAndDownRecallLinesFromAnyControlOfThePage) {
  // Each line sent goes to the front of the history, so after these three it reads L3, L2, L1.
  for (const char* line : {"L1", "L2", "L3"})
    TypeLine(line);
  QWidget* value = Control<QWidget>(IDC_CALIBRATION_VALUE);
  struct Step {
    QWidget* focus;
    Qt::Key key;
    const char* console;
  };
  // Up walks from the newest line to the oldest and stays on L1 when pressed again; Down walks
  // back and stays on L3; the focused control may be any control of the page.
  const Step steps[] = {
      {Console(), Qt::Key_Up, "L3"}, {Tag(), Qt::Key_Up, "L2"},
      {value, Qt::Key_Up, "L1"},     {Console(), Qt::Key_Up, "L1"},
      {Tag(), Qt::Key_Down, "L1"},   {Control<QWidget>(IDC_LOG_CORE), Qt::Key_Down, "L2"},
      {value, Qt::Key_Down, "L3"},   {Console(), Qt::Key_Down, "L3"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.console);
    Press(step.focus, step.key);
    EXPECT_EQ(Console()->text(), step.console);
  }
  // A recalled line sent again moves to the front.
  Press(Console(), Qt::Key_Up);
  Press(Console(), Qt::Key_Up);
  ASSERT_EQ(Console()->text(), "L2");
  // Sending a recalled line again moves it to the front without a second copy: three entries, L2,
  // L3, L1.
  Press(Console(), Qt::Key_Return);
  EXPECT_EQ(Page()->History().Entries(), (std::deque<std::string>{"L2", "L3", "L1"}));
}

TEST_F(DebugPageTest, UpWithNoHistoryLeavesTheConsoleAlone) {
  Console()->setText("typed");
  // With an empty history neither Up nor Down replaces what was typed.
  Press(Console(), Qt::Key_Up);
  Press(Tag(), Qt::Key_Down);
  EXPECT_EQ(Console()->text(), "typed");
}

TEST_F(DebugPageTest, FieldsHoldNoMoreThanIsSent) {
  // Text longer than a field's limit is cut, not refused: 300 characters leave 255 in the console,
  // and 200 leave 129 in the tag and calibration fields.
  Console()->setText(QString(300, 'a'));
  EXPECT_EQ(Console()->text(), QString(255, 'a'));
  Tag()->setEditText(QString(200, 't'));
  EXPECT_EQ(Tag()->currentText(), QString(129, 't'));
  Control<QLineEdit>(IDC_CALIBRATION_VALUE)->setText(QString(200, '9'));
  EXPECT_EQ(Control<QLineEdit>(IDC_CALIBRATION_VALUE)->text(), QString(129, '9'));
}

// ---- the log file ------------------------------------------------------------------

TEST_F(DebugPageTest, ChoosingALogFileShowsItsPathAndMirrorsLaterTexts) {
  const std::string path = window.File("debug.txt");
  // An empty answer is how the fake chooser stands for a cancelled choice.
  dialogs.nextFile = "";  // cancelled
  Click(IDC_SAVE_LOG_TO_FILE);
  // The chooser takes a new file's name too: the file is created and appended to.
  EXPECT_EQ(dialogs.appendFilters, QStringList{"OV日志文档(*.txt)"});
  EXPECT_EQ(dialogs.appendTitles, QStringList{"save log to file"});  // not "Open"
  EXPECT_TRUE(dialogs.filters.isEmpty());
  // A first choice that is cancelled leaves the page and the session without a log file.
  EXPECT_EQ(Control<QLineEdit>(IDC_LOG_FILE_PATH)->text(), "");
  EXPECT_EQ(window->Session().LogFilePath(), "");

  dialogs.nextFile = QString::fromStdString(path);
  Click(IDC_SAVE_LOG_TO_FILE);
  // The path field shows the chosen path behind a fixed label.
  EXPECT_EQ(Control<QLineEdit>(IDC_LOG_FILE_PATH)->text(),
            "日志保存路径: " + QString::fromStdString(path));
  TypeLine("date");
  // From here on each pane text is also appended to the file: the echoed line and then the
  // not-connected notice.
  EXPECT_EQ(ovtest::ReadFileBytes(path), "date\nnot connected\n");

  // Cancelling later keeps the file.
  dialogs.nextFile = "";
  // A cancelled choice keeps the file already chosen and shows no box.
  Click(IDC_SAVE_LOG_TO_FILE);
  EXPECT_EQ(window->Session().LogFilePath(), path);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DebugPageTest, ALogFileThatCannotBeKeptIsRefusedWithABox) {
  // A good file is chosen first so each refusal can be checked to leave it in place.
  const std::string kept = window.File("kept.txt");
  dialogs.nextFile = QString::fromStdString(kept);
  Click(IDC_SAVE_LOG_TO_FILE);
  ASSERT_TRUE(ovtest::MakeFifo(window.File("fifo")));
  // Each of the 250 characters takes three bytes in UTF-8, so the name alone is 750 bytes, well
  // past the 255 bytes the message names.
  const QString tooLong = QString::fromStdString(window.Dir() + "/") + QString(250, u'长') + ".txt";
  struct Case {
    QString path;
    QString message;
  };
  // A path too long, a FIFO and /dev/full; the last two are refused as not regular files.
  const Case cases[] = {
      {tooLong, "The log file was not changed: its path is longer than 255 bytes.\n" + tooLong},
      {QString::fromStdString(window.File("fifo")),
       "The log file was not changed: this is not a regular file.\n" +
           QString::fromStdString(window.File("fifo"))},
      {"/dev/full", "The log file was not changed: this is not a regular file.\n/dev/full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    // Cleared for each case so that each expects exactly one box.
    dialogs.messages.clear();
    dialogs.nextFile = c.path;
    Click(IDC_SAVE_LOG_TO_FILE);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, ApplicationName());
    EXPECT_EQ(dialogs.messages[0].text, c.message);
    EXPECT_EQ(window->Session().LogFilePath(), kept);
    EXPECT_EQ(Control<QLineEdit>(IDC_LOG_FILE_PATH)->text(),
              "日志保存路径: " + QString::fromStdString(kept));
  }
}

// The refusals are the tool's own messages: they come in the window's language,
// although the page's captions stay English in the Chinese layouts.
TEST(DebugPageMessages, ALogFileRefusalIsInTheWindowsLanguage) {
  ovtest::FakeDialogs dialogs;
  struct Case {
    uint16_t uiLanguage;
    QString message;
  };
  const Case cases[] = {
      {kUiLanguageChinaChinese, "日志文件未更改：这不是普通文件。\n/dev/full"},
      {kUiLanguageTaiwanChinese, "日誌檔案未變更：這不是一般檔案。\n/dev/full"},
      {kUiLanguageJapanese,
       "ログファイルは変更されていません：通常のファイルではありません。\n/dev/full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uiLanguage);
    // A fresh window for each language inside the loop, all sharing one fake; the window is not
    // shown since only the box text is checked.
    ovtest::WindowFixture window{c.uiLanguage, R"({"ui_debug": 1})"};
    dialogs.messages.clear();
    dialogs.nextFile = "/dev/full";
    QTest::mouseClick(FindControl<QAbstractButton>(window->DebugPage(), IDC_SAVE_LOG_TO_FILE),
                      Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, c.message);
  }
}

// The real chooser for the log file accepts a name that does not exist yet and
// never asks about replacing one that does.
TEST(DebugPageMessages, TheAppendChooserTakesANewFileWithoutAReplaceQuestion) {
  // The chooser is built but never run: only its settings are checked, and the unique_ptr deletes
  // it.
  std::unique_ptr<QFileDialog> chooser(
      MakeAppendFileDialog(nullptr, "save log to file", "OV日志文档(*.txt)"));
  EXPECT_EQ(chooser->windowTitle(), "save log to file");
  // AnyFile lets a name be chosen that does not exist yet, and DontConfirmOverwrite keeps the
  // replace question away from a file that is only appended to.
  EXPECT_EQ(chooser->fileMode(), QFileDialog::AnyFile);
  EXPECT_EQ(chooser->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_TRUE(chooser->testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(chooser->nameFilters(), QStringList{"OV日志文档(*.txt)"});
}

// Everything the terminal sends reaches the file byte for byte, whatever it
// holds; the page's own lines come first, since the terminal answers after them.
TEST_F(DebugPageTest, TheLogFileHoldsExactlyTheBytesReceived) {
  // The file is chosen before connecting, so the connect notice is in it too.
  const std::string path = window.File("pane.log");
  dialogs.nextFile = QString::fromStdString(path);
  Click(IDC_SAVE_LOG_TO_FILE);
  // A loopback listener instead of the simulator, so the test decides exactly what bytes the
  // terminal sends.
  ovtest::LoopbackListener listener;
  ConnectTo("127.0.0.1:" + std::to_string(listener.Port()));
  ovtest::PeerConnection terminal = listener.Accept();
  ASSERT_TRUE(terminal.Valid());
  Control<QCheckBox>(IDC_LOG_CORE)->setChecked(true);
  Click(IDC_UPDATE_LOG_OBJECT);
  // Reading both requests first means the page has already logged its own lines before any
  // terminal text arrives.
  EXPECT_EQ(terminal.ReadMessage(), DebugWire("core_debug", "open_logcat"));
  EXPECT_EQ(terminal.ReadMessage(), DebugWire("adapter_debug", "close_logcat"));

  // A text without a newline, carriage returns, 5000 bytes in one text, code-page bytes, control
  // characters and bare newlines; the pane changes some of these, and the file must not.
  const std::vector<std::string> texts = {
      "core 000001: plain line\n",
      "no newline",
      "\r\ncarriage returns\r\n",
      std::string(5000, 'x'),
      "\xD0\xA3\xD7\xBC\xB3\xC9\xB9\xA6 gbk\n",
      "controls \x01\x1b[2J\x7f\n",
      "\n\n",
      "#end\n",
  };
  std::string sent;
  // Each text goes out as one NUL-terminated message.
  for (const std::string& text : texts)
    sent += text + Nul();
  ASSERT_TRUE(terminal.Send(sent));
  ASSERT_TRUE(PaneShows("#end"));
  // The page's own lines as the file holds them, then every text unchanged: no carriage return
  // dropped, no newline added, the 5000 bytes kept whole.
  std::string expected = "connect success\n\ncore:open_logcat\nadapter:close_logcat";
  for (const std::string& text : texts)
    expected += text;
  EXPECT_EQ(ovtest::ReadFileBytes(path), expected);
}

// ---- temperature calibration ---------------------------------------------------------

TEST_F(DebugPageTest, StartAndStopCalibrationChangeCaptionAndLog) {
  QPushButton* toggle = Control<QPushButton>(IDC_CALIBRATION_TOGGLE);
  Click(IDC_CALIBRATION_TOGGLE);
  EXPECT_EQ(toggle->text(), "stop temp calibrate");
  EXPECT_EQ(window->Session().CalibrationActive.load(), 1);
  // Without a connection the start is still logged, right after the not-connected notice, and the
  // session's flag is set.
  EXPECT_TRUE(PaneText().endsWith("not connected\nstart temp calibrate\n"));
  Click(IDC_CALIBRATION_TOGGLE);
  EXPECT_EQ(toggle->text(), "start temp calibrate");
  EXPECT_EQ(window->Session().CalibrationActive.load(), 0);
  EXPECT_TRUE(PaneText().endsWith("not connected\nstop temp calibrate\n"));
  // Update tests the connection first.
  Click(IDC_CALIBRATION_UPDATE);
  // Update checks the connection before anything else, so only the notice follows.
  EXPECT_TRUE(PaneText().endsWith("stop temp calibrate\nnot connected\n"));
}

// Connects to a loopback listener in SetUp, so each test sends terminal text straight into the
// window.
class CalibrationNoticeTest : public DebugPageTest {
 protected:
  void SetUp() override {
    DebugPageTest::SetUp();
    ConnectTo("127.0.0.1:" + std::to_string(listener.Port()));
    terminal = listener.Accept();
    ASSERT_TRUE(terminal.Valid());
  }
  // Sends texts and waits until the pane shows the last one (ASCII).
  void Send(const std::vector<std::string>& texts) {
    // Each text is NUL-terminated as its own message.
    std::string bytes;
    for (const std::string& text : texts)
      bytes += text + Nul();
    ASSERT_TRUE(terminal.Send(bytes));
    // The last text works as a barrier: once it shows, the texts sent before it have been handled;
    // it must be ASCII because the pane text is compared after decoding it as UTF-8.
    ASSERT_TRUE(PaneShows(QString::fromStdString(texts.back())));
  }

  // The tagged success text, in the terminal's code-page bytes, that raises the notice while
  // calibration is on.
  const std::string success = "[CALIBRATION_TAG] \xD0\xA3\xD7\xBC\xB3\xC9\xB9\xA6";
  ovtest::LoopbackListener listener;
  ovtest::PeerConnection terminal;
};

TEST_F(CalibrationNoticeTest, EachSuccessShowsABoxWhileCalibrationIsOn) {
  // Calibration is off, so a success raises no box.
  Send({success, "sync 1"});
  EXPECT_TRUE(dialogs.messages.empty());
  Click(IDC_CALIBRATION_TOGGLE);
  // Two successes give two boxes; the other text gives none.
  Send({success, "other text", success, "sync 2"});
  ASSERT_TRUE(ovtest::WaitUntil([&] {
    QCoreApplication::processEvents();
    return dialogs.messages.size() >= 2;
  }));
  ASSERT_EQ(dialogs.messages.size(), 2u);
  for (const ovtest::ShownMessage& message : dialogs.messages) {
    EXPECT_EQ(message.caption, ApplicationName());
    EXPECT_EQ(message.text, "校准成功");
  }
  // After turning calibration off again, a success adds no third box.
  Click(IDC_CALIBRATION_TOGGLE);
  Send({success, "sync 3"});
  EXPECT_EQ(dialogs.messages.size(), 2u);
}

// While a box is open the pane goes on; a success meanwhile gets its own box
// once the first has closed.
TEST_F(CalibrationNoticeTest, ABoxThatStaysOpenDoesNotStopThePane) {
  Click(IDC_CALIBRATION_TOGGLE);
  // open counts boxes open at once, and mostOpen keeps the largest such count seen.
  int open = 0;
  int mostOpen = 0;
  bool paneWentOn = false;
  // Runs inside ShowMessage, standing for the time the box is open.
  dialogs.onMessage = [&] {
    mostOpen = std::max(mostOpen, ++open);
    // Decrements open on every way out of the lambda, the early return and a failed ASSERT
    // included.
    struct Closing {
      int& open;
      ~Closing() { --open; }
    } closing{open};
    // Only the first box sends more text; the second box, shown after it, returns at once.
    if (dialogs.messages.size() != 1)
      return;
    // A second success followed by 500 plain lines, all in one send.
    std::string bytes = success + "#second" + Nul();
    for (int i = 0; i < 500; ++i)
      bytes += "line " + std::to_string(i) + "\n" + Nul();
    ASSERT_TRUE(terminal.Send(bytes));
    // The user has not closed the first box yet: its event loop runs.
    QEventLoop box;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &box, [&] {
      if (window->Pane()->toPlainText().contains("line 499")) {
        paneWentOn = true;
        box.quit();
      }
    });
    look.start(5);
    QTimer::singleShot(10s, &box, &QEventLoop::quit);
    box.exec();
  };
  Send({success + "#first", "after the first"});
  ASSERT_TRUE(ovtest::WaitUntil([&] {
    QCoreApplication::processEvents();
    return dialogs.messages.size() == 2;
  }));
  EXPECT_TRUE(paneWentOn);
  EXPECT_EQ(mostOpen, 1);  // one box at a time
  EXPECT_EQ(dialogs.messages.size(), 2u);
}

// ---- streaming against the simulator ---------------------------------------------------

// The numbers of the streamed core lines in text, in order.
std::vector<long> CoreLineNumbers(const QString& text) {
  std::vector<long> numbers;
  static const QRegularExpression line(QStringLiteral("core (\\d+): \\[FSM_OVSDK\\]"));
  for (auto match = line.globalMatch(text); match.hasNext();)
    numbers.push_back(match.next().captured(1).toLong());
  return numbers;
}

TEST_F(DebugPageTest, StreamingOnAndOffAgainstTheSimulator) {
  const std::string record = window.File("received.bin");
  const std::string path = window.File("pane.log");
  // The simulator streams its core log lines at the rate this option gives.
  ovtest::SimProcess sim({"--listen", "127.0.0.1:0", "--record", record, "--log-rate", "2000"});
  // The file is chosen before connecting so it receives the whole stream.
  dialogs.nextFile = QString::fromStdString(path);
  Click(IDC_SAVE_LOG_TO_FILE);
  ConnectTo(sim.Address());

  Control<QCheckBox>(IDC_LOG_CORE)->setChecked(true);
  Click(IDC_UPDATE_LOG_OBJECT);
  ASSERT_TRUE(PaneShows("core 001000: "));
  // Unchecking core and updating sends close_logcat to core and to adapter; both answers are
  // awaited.
  Control<QCheckBox>(IDC_LOG_CORE)->setChecked(false);
  Click(IDC_UPDATE_LOG_OBJECT);
  const QString coreClosed =
      "{\"type\":\"core_debug_rsp\",\"seq\":0,\"code\":0,\"cmd\":\"close_logcat\"}";
  const QString closed =
      "{\"type\":\"adapter_debug_rsp\",\"seq\":0,\"code\":0,\"cmd\":\"close_logcat\"}";
  ASSERT_TRUE(PaneShows(coreClosed));
  ASSERT_TRUE(PaneShows(closed));

  // Every line, in order, in the pane and in the file; none after the stream stopped.
  const std::vector<long> shown = CoreLineNumbers(PaneText());
  // At least 1000 lines, numbered from 1 with no gap and no repeat.
  ASSERT_GE(shown.size(), 1000u);
  for (size_t i = 0; i < shown.size(); ++i)
    ASSERT_EQ(shown[i], static_cast<long>(i + 1));
  // Read as Latin-1 so each byte becomes one character and the pattern matches whatever the other
  // bytes hold.
  const QString file = QString::fromLatin1(ovtest::ReadFileBytes(path));
  EXPECT_EQ(CoreLineNumbers(file), shown);
  EXPECT_TRUE(file.contains(closed + "\n"));
  const QString pane = PaneText();
  ASSERT_GE(pane.indexOf(coreClosed), 0);
  // No core line follows the core close answer in the pane.
  EXPECT_EQ(CoreLineNumbers(pane.mid(pane.indexOf(coreClosed))), std::vector<long>{});
  // Exactly four requests: open and close from the first update, then close and close from the
  // second.
  EXPECT_EQ(ovtest::ReadFileBytes(record), DebugWire("core_debug", "open_logcat") + Nul() +
                                               DebugWire("adapter_debug", "close_logcat") + Nul() +
                                               DebugWire("core_debug", "close_logcat") + Nul() +
                                               DebugWire("adapter_debug", "close_logcat") + Nul());
}

}  // namespace
