// The configuration page at work in the window, on the offscreen platform:
// update config against ovterminal-sim, edits, save config with the exact bytes
// the terminal receives, refusals, set config, Enter and the address pair.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

#include "app/COVConfigToolDlg.h"
#include "app/log_pane.h"
#include "common/fifo.h"
#include "common/sim_factory.h"
#include "common/sim_process.h"
#include "common/wait.h"
#include "common/wire_text.h"
#include "fake_dialogs.h"
#include "views/common/view_support.h"
#include "views/config/DlgNormal.h"
#include "models/config/config_ids.h"
#include "window_fixture.h"

namespace {

using namespace config_page;

// Every request on the wire ends with one NUL byte; expected byte strings join a wire text with
// this.
std::string Nul() {
  return std::string(1, '\0');
}

class ConfigPageAtWork : public testing::Test {
 protected:
  // Builds a fresh window with the given UI language and optional defaults-file text, and waits
  // until it is exposed so mouse and key events reach its controls.
  void Start(uint16_t uiLanguage = kUiLanguageUsEnglish, const char* defaults = nullptr) {
    fixture = std::make_unique<ovtest::WindowFixture>(uiLanguage, defaults);
    window = fixture->get();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  // Connecting is expected to finish inside ToggleConnection, since the assert checks the session
  // straight away.
  void Connect(const std::string& address) {
    window->AddressBox()->setText(QString::fromStdString(address));
    window->ToggleConnection();
    ASSERT_TRUE(window->Session().HasConnection());
  }
  DlgNormal* Page() { return window->NormalPage(); }
  template <typename W>
  W* Control(int id) {
    return FindControl<W>(Page(), id);
  }
  // Clicks the page's own button object for the ID, the one its handlers are connected to.
  void Click(int id) { QTest::mouseClick(Page()->Button(id), Qt::LeftButton); }
  // The box is cleared first, then typed into key by key, so the same edit signals fire as for a
  // user.
  void Type(int id, const QString& text) {
    QLineEdit* edit = Control<QLineEdit>(id);
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  // Events are processed on each poll, so socket replies and queued slots run while the test
  // waits.
  bool Until(const std::function<bool()>& condition) {
    return ovtest::WaitUntil([&] {
      QCoreApplication::processEvents();
      return condition();
    });
  }
  bool PaneShows(const QString& text) {
    return Until([&] { return window->Pane()->toPlainText().contains(text); });
  }

  // The window's folder holds its defaults file.
  std::string File(const std::string& name) const { return fixture->File(name); }

  // Declared before fixture, so it is destroyed after the window it serves, since members are
  // destroyed in reverse order.
  ovtest::FakeDialogs dialogs;
  ovtest::TempDir dir;
  std::unique_ptr<ovtest::WindowFixture> fixture;
  // Not owned; the fixture owns the window.
  COVConfigToolDlg* window = nullptr;
};

TEST_F(ConfigPageAtWork, UpdateConfigThenSaveConfigSendsTheEditedForm) {
  const std::string record = dir.File("received.bin");
  // Port 0 lets the system pick a free port; --record writes every received byte to the file for
  // an exact comparison.
  ovtest::SimProcess sim({"--listen", "127.0.0.1:0", "--record", record, "--split-dump"});
  Start();
  Connect(sim.Address());

  // Update config sends readconfig and fills the form from the reply.
  Click(IDC_UPDATE_CONFIG);
  // Polls until the simulator's server address shows in the form.
  ASSERT_TRUE(Until([&] { return Control<QLineEdit>(IDC_SERVER_IP)->text() == "192.168.1.100"; }));
  // No read is left pending once the reply has filled the form.
  EXPECT_EQ(window->Session().ConfigReadPending.load(), 0);
  EXPECT_EQ(Control<QLineEdit>(IDC_DEVICE_NAME)->text(), "OV Terminal 127.0.0.1");
  EXPECT_TRUE(Control<QCheckBox>(IDC_AUTO_IP)->isChecked());
  // Auto IP is ticked, so the terminal address box is disabled.
  EXPECT_FALSE(Control<QLineEdit>(IDC_DEVICE_IP)->isEnabled());
  EXPECT_EQ(Control<QComboBox>(IDC_STRANGER_ALERT)->currentIndex(), 2);

  Type(IDC_SERVER_IP, "10.1.2.3");
  Type(IDC_VOLUME, "55");
  Click(IDC_SAVE_CONFIG);
  // The simulator answers with tab-indented JSON, hence the tab after the colon.
  ASSERT_TRUE(PaneShows("\"msg\":\t\"success\""));
  EXPECT_TRUE(dialogs.messages.empty());

  // Both requests carry seq 0: readconfig and the save each count on their own.
  const std::string readConfig = ovtest::CommandWire("readconfig", 0) + Nul();
  const std::string saved =
      ovtest::SetConfigWire(0, ovtest::FactoryConfigMembers("1", "10.1.2.3", 55)) + Nul();
  EXPECT_EQ(ovtest::ReadFileBytes(record), readConfig + saved);
}

// Get config only writes the dump to the pane; the form stays empty.
TEST_F(ConfigPageAtWork, GetConfigOnlyLogsTheDump) {
  ovtest::SimProcess sim({"--listen", "127.0.0.1:0"});
  Start();
  Connect(sim.Address());
  Click(IDC_GET_CONFIG);
  ASSERT_TRUE(PaneShows("[CFG_SERVER_IP]"));
  EXPECT_EQ(Control<QLineEdit>(IDC_SERVER_IP)->text(), "");
}

TEST_F(ConfigPageAtWork, RefusedFormShowsItsMessageAndSendsNothing) {
  const std::string record = dir.File("received.bin");
  ovtest::SimProcess sim({"--listen", "127.0.0.1:0", "--record", record});
  Start();
  Connect(sim.Address());
  // A valid port, so the check that fails first is the one for the terminal address.
  Type(IDC_SERVER_PORT, "80");
  // Neither address box is ticked at a fresh start, so the (empty) terminal
  // address would go out: it is checked first.
  Click(IDC_SAVE_CONFIG);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "device ip is invalid");
  // The box's caption is the application name.
  EXPECT_EQ(dialogs.messages[0].caption, ApplicationName());
  // Ticking auto IP takes the terminal address out of the checks, so the next check to fail is the
  // name.
  QTest::mouseClick(Control<QCheckBox>(IDC_AUTO_IP), Qt::LeftButton);
  Click(IDC_SAVE_CONFIG);  // the terminal name is empty
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].text, "device name is invalid");
  // The refused presses took no "seq": the next request carries 0.
  Type(IDC_DEVICE_NAME, "Gate");
  Click(IDC_SAVE_CONFIG);
  ASSERT_TRUE(PaneShows("\"msg\":\t\"success\""));
  const std::string received = ovtest::ReadFileBytes(record);
  // The accepted save went out with seq 0, and no request ever carried 1.
  EXPECT_NE(received.find("\"seq\":\t0,\n\t\"data\""), std::string::npos);
  EXPECT_EQ(received.find("\"seq\":\t1"), std::string::npos);
}

// After a check's message the focus is on the field the message is about,
// with its whole text selected for typing anew.
struct FocusCase {
  const char* message;
  // The ID whose edit box must end up with the focus.
  int field;
  std::vector<std::pair<int, QString>> texts;  // set before the press, on top of port and name
  // Ticks the static IP box instead of auto IP, so the address fields are checked.
  bool staticIp = false;
};

// Lets GoogleTest name each case by its message in its output.
void PrintTo(const FocusCase& c, std::ostream* out) {
  *out << c.message;
}

// Each case puts one bad value in the field its message names, e.g. an address with three parts,
// an octet of 256, a leading space, a leading zero, volume 101, a zero time or a negative number.
const FocusCase kFocusCases[] = {
    {"server port is invalid", IDC_SERVER_PORT, {{IDC_SERVER_PORT, "0"}}},
    {"device ip is invalid", IDC_DEVICE_IP, {{IDC_DEVICE_IP, "192.168.1"}}, true},
    {"device gateway is invalid",
     IDC_GATEWAY,
     {{IDC_DEVICE_IP, "192.168.1.9"}, {IDC_GATEWAY, "1a2b3c4"}},
     true},
    {"device netmask is invalid",
     IDC_NETMASK,
     {{IDC_DEVICE_IP, "192.168.1.9"}, {IDC_NETMASK, "255.255.255.256"}},
     true},
    {"device dns1 is invalid",
     IDC_DNS1,
     {{IDC_DEVICE_IP, "192.168.1.9"}, {IDC_DNS1, " 8.8.8.8"}},
     true},
    {"device dns2 is invalid",
     IDC_DNS2,
     {{IDC_DEVICE_IP, "192.168.1.9"}, {IDC_DNS2, "8.8.08.8"}},
     true},
    {"device name is invalid", IDC_DEVICE_NAME, {{IDC_DEVICE_NAME, ""}}},
    {"volume value is invalid", IDC_VOLUME, {{IDC_VOLUME, "101"}}},
    {"low power trigger time is invalid",
     IDC_LOW_POWER_TRIGGER_TIME,
     {{IDC_LOW_POWER_TRIGGER_TIME, "0"}}},
    {"name display keep time is invalid",
     IDC_NAME_DISPLAY_KEEP_TIME,
     {{IDC_NAME_DISPLAY_KEEP_TIME, "0"}}},
    {"ic device type is invalid", IDC_IC_READ_TYPE, {{IDC_IC_READ_TYPE, "-1"}}},
    {"open door type is invalid", IDC_OPEN_DOOR_TYPE, {{IDC_OPEN_DOOR_TYPE, "-1"}}},
    {"temp warning value is invalid", IDC_TEMP_WARNING_VALUE, {{IDC_TEMP_WARNING_VALUE, "-0.5"}}},
};

class RefusedFormFocus : public ConfigPageAtWork,
                         public testing::WithParamInterface<std::tuple<FocusCase, bool>> {
 protected:
  // The field's own edit box: the open door type's is its list's.
  QLineEdit* EditOf(int id) {
    // When the ID names a combo box, its embedded line edit is used; otherwise the ID's own line
    // edit.
    if (auto* list = Control<QComboBox>(id))
      return list->lineEdit();
    return Control<QLineEdit>(id);
  }
};

TEST_P(RefusedFormFocus, FocusGoesToTheFieldTheMessageIsAbout) {
  const FocusCase& c = std::get<0>(GetParam());
  // The Japanese layout shows set config in place of save config, and both must move the focus the
  // same way.
  const bool japanese = std::get<1>(GetParam());  // "set config" instead of "save config"
  Start(japanese ? kUiLanguageJapanese : kUiLanguageUsEnglish);
  // hasFocus() is only true in an active window, so the test waits for activation first.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  // A valid port and name, so the check that fails is the one the case is about.
  EditOf(IDC_SERVER_PORT)->setText("80");
  EditOf(IDC_DEVICE_NAME)->setText("Gate");
  // Without either box ticked the network fields are checked (and fail) first.
  QTest::mouseClick(Control<QCheckBox>(c.staticIp ? IDC_STATIC_IP : IDC_AUTO_IP), Qt::LeftButton);
  // Applied after the box is ticked, so the field values stay exactly as the case sets them.
  for (const auto& [id, text] : c.texts)
    EditOf(id)->setText(text);

  const int button = japanese ? IDC_SET_CONFIG : IDC_SAVE_CONFIG;
  Click(button);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, c.message);
  QLineEdit* edit = EditOf(c.field);
  EXPECT_TRUE(edit->hasFocus()) << "focus on "
                                << (QApplication::focusWidget()
                                        ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("nothing"));
  // The whole text is selected, so typing replaces it.
  EXPECT_EQ(edit->selectedText(), edit->text());
}

// 13 cases times two languages gives 26 tests.
INSTANTIATE_TEST_SUITE_P(Checks, RefusedFormFocus,
                         testing::Combine(testing::ValuesIn(kFocusCases), testing::Bool()));

// A failure that is not about a field leaves the focus on the button that was pressed.
TEST_F(ConfigPageAtWork, OtherMessagesLeaveTheFocusWhereItWas) {
  Start(kUiLanguageJapanese);  // no defaults file: storing fails
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  Type(IDC_SERVER_PORT, "80");
  QTest::mouseClick(Control<QCheckBox>(IDC_AUTO_IP), Qt::LeftButton);
  Type(IDC_DEVICE_NAME, "Gate");
  Click(IDC_SET_CONFIG);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  // The leading spaces are part of the message text.
  EXPECT_EQ(dialogs.messages[0].text, "  set config failure");
  EXPECT_TRUE(Page()->Button(IDC_SET_CONFIG)->hasFocus());
}

// The real message box: once it is closed, the focus is on the field.
TEST_F(ConfigPageAtWork, FocusReachesTheFieldPastARealMessageBox) {
  Start();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  Type(IDC_SERVER_PORT, "80");
  QTest::mouseClick(Control<QCheckBox>(IDC_AUTO_IP), Qt::LeftButton);
  // Passing null makes the window show real message boxes.
  SetDialogs(nullptr);
  // A real box runs its own modal loop, so Click would not return while it is open; this timer
  // checks every 10 ms for the box and accepts it.
  QTimer closer;
  closer.setInterval(10);
  int closed = 0;
  QObject::connect(&closer, &QTimer::timeout, [&closed] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      box->accept();
      ++closed;
    }
  });
  closer.start();
  Click(IDC_SAVE_CONFIG);  // the terminal name is empty
  closer.stop();
  // The fake dialogs come back for the rest of the fixture's life.
  SetDialogs(&dialogs);
  // The window manager gives the window back its activation (the offscreen
  // platform has none to do it); the field is then the focus.
  QLineEdit* name = Control<QLineEdit>(IDC_DEVICE_NAME);
  // The window already marks the name field as its focus widget even before it is active again.
  EXPECT_EQ(window->focusWidget(), name);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  EXPECT_TRUE(name->hasFocus());
  // Exactly one real box was shown and closed.
  EXPECT_EQ(closed, 1);
}

TEST_F(ConfigPageAtWork, WithoutConnectionSaveConfigLogsNotConnected) {
  Start();
  Type(IDC_SERVER_PORT, "80");
  QTest::mouseClick(Control<QCheckBox>(IDC_AUTO_IP), Qt::LeftButton);
  Type(IDC_DEVICE_NAME, "Gate");
  Click(IDC_SAVE_CONFIG);
  ASSERT_TRUE(PaneShows("not connected"));
  // The form passes every check, and the pane holds nothing but the refusal line.
  EXPECT_EQ(window->Pane()->toPlainText(), "not connected\n");
  EXPECT_TRUE(dialogs.messages.empty());
}

// In simplified mode only the server and network members are sent, whatever the other fields hold.
TEST_F(ConfigPageAtWork, SimplifiedModeSendsOnlyServerAndNetwork) {
  const std::string record = dir.File("received.bin");
  ovtest::SimProcess sim({"--listen", "127.0.0.1:0", "--record", record});
  Start(
      kUiLanguageUsEnglish,
      R"({"simple_model": 1, "edit_server_port": "9000", "edit_device_name": "Gate", "checkbox_auto_ip": 1})");
  // Simplified mode disables the name field.
  EXPECT_FALSE(Control<QLineEdit>(IDC_DEVICE_NAME)->isEnabled());
  Connect(sim.Address());
  Click(IDC_SAVE_CONFIG);
  ASSERT_TRUE(PaneShows("\"msg\":\t\"success\""));
  // Exact bytes: tab-indented JSON with four config members, seq 0, ending in NUL.
  EXPECT_EQ(ovtest::ReadFileBytes(record),
            "{\n\t\"type\":\t\"set_config_req\",\n\t\"version\":\t\"1.0\",\n\t\"seq\":\t0,"
            "\n\t\"data\":\t{\n"
            "\t\t\"config\":\t{\n\t\t\t\"server_port\":\t9000,\n\t\t\t\"server_ip\":\t\"\",\n"
            "\t\t\t\"3rd_record_url\":\t\"\",\n\t\t\t\"autogetip\":\t1\n\t\t}\n\t}\n}" +
                Nul());
}

TEST_F(ConfigPageAtWork, CommandButtonsSendTheirCommands) {
  const std::string record = dir.File("received.bin");
  ovtest::SimProcess sim({"--listen", "127.0.0.1:0", "--record", record});
  Start();
  Connect(sim.Address());
  // Two readmac presses carry seq 0 and 1, and readuuid starts at its own 0.
  Click(IDC_GET_MAC);
  Click(IDC_GET_MAC);
  Click(IDC_GET_UUID);
  // The uuid reply comes last, so by then all three requests are in the record.
  ASSERT_TRUE(PaneShows("\"uuid\""));
  auto command = [](const char* cmd, int seq) { return ovtest::CommandWire(cmd, seq) + Nul(); };
  EXPECT_EQ(ovtest::ReadFileBytes(record),
            command("readmac", 0) + command("readmac", 1) + command("readuuid", 0));
}

TEST_F(ConfigPageAtWork, SetConfigStoresTheFormInTheDefaultsFile) {
  // ui_debug shows the set config button in the Japanese layout.
  Start(kUiLanguageJapanese, R"({"ui_debug": 1, "edit_server_port": "80", "checkbox_auto_ip": 1})");
  ASSERT_FALSE(Page()->Button(IDC_SET_CONFIG)->isHidden());
  Type(IDC_DEVICE_NAME, "Gate");
  Click(IDC_SET_CONFIG);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "  set config success");
  const std::string stored = ovtest::ReadFileBytes(File("DefaultValue.json"));
  // The stored file keeps the existing ui_debug switch as its first member.
  EXPECT_EQ(stored.substr(0, 16), "{\n\t\"ui_debug\":\t1");
  EXPECT_NE(stored.find("\t\"edit_device_name\":\t\"Gate\",\n"), std::string::npos);
  // The stored file ends with a NUL byte.
  EXPECT_EQ(stored.back(), '\0');
}

TEST_F(ConfigPageAtWork, SetConfigNeverCreatesTheFile) {
  Start(kUiLanguageJapanese);
  Type(IDC_SERVER_PORT, "80");
  QTest::mouseClick(Control<QCheckBox>(IDC_AUTO_IP), Qt::LeftButton);
  Type(IDC_DEVICE_NAME, "Gate");
  Click(IDC_SET_CONFIG);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "  set config failure");
  // With no defaults file at start, set config fails and the file still reads as empty.
  EXPECT_EQ(ovtest::ReadFileBytes(File("DefaultValue.json")), "");
}

// A hand edit that broke the file (a trailing comma): the window starts as
// without it, and "set config" refuses to store rather than replace the
// user's switches and texts with the form alone.
TEST_F(ConfigPageAtWork, SetConfigLeavesAFileThatDoesNotParseAsItIs) {
  // The trailing comma keeps this text from parsing as JSON.
  const char* edited = "{\n  \"ui_debug\": 1,\n  \"clipboard_before_sn_string\": \"SN:\",\n}\n";
  Start(kUiLanguageJapanese, edited);
  // A single tab shows that ui_debug was not applied.
  EXPECT_EQ(window->Tabs()->count(), 1);
  Type(IDC_SERVER_PORT, "80");
  QTest::mouseClick(Control<QCheckBox>(IDC_AUTO_IP), Qt::LeftButton);
  Type(IDC_DEVICE_NAME, "Gate");
  Click(IDC_SET_CONFIG);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "  set config failure");
  // The file is left byte for byte as the user wrote it.
  EXPECT_EQ(ovtest::ReadFileBytes(File("DefaultValue.json")), edited);
}

// The simplified mode keeps the name disabled: an empty one cannot stop
// "set config", which stores the form as it stands.
TEST_F(ConfigPageAtWork, SimplifiedModeSetConfigIsNotStoppedByADisabledField) {
  Start(kUiLanguageJapanese,
        R"({"simple_model": 1, "edit_server_port": "80", "checkbox_auto_ip": 1,)"
        R"( "edit_device_music_size": "400"})");
  EXPECT_FALSE(Control<QLineEdit>(IDC_DEVICE_NAME)->isEnabled());
  // No name is typed; the disabled empty field does not stop the store.
  Click(IDC_SET_CONFIG);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "  set config success");
  const std::string stored = ovtest::ReadFileBytes(File("DefaultValue.json"));
  // The empty name is stored as it stands, beside the music size from the defaults text.
  EXPECT_NE(stored.find("\t\"edit_device_name\":\t\"\",\n"), std::string::npos);
  EXPECT_NE(stored.find("\t\"edit_device_music_size\":\t\"400\",\n"), std::string::npos);
}

// A FIFO in place of the defaults file held the window's start for ever.
TEST_F(ConfigPageAtWork, FifoForADefaultsFileStartsTheWindowAsWithoutOne) {
  const std::string path = dir.File("DefaultValue.json");
  ASSERT_TRUE(ovtest::MakeFifo(path));
  // The window is built directly from options rather than through the fixture, so its construction
  // can be run inside the FIFO helper.
  WindowOptions options;
  options.uiLanguage = kUiLanguageUsEnglish;
  options.defaultsPath = path;
  std::unique_ptr<COVConfigToolDlg> started;
  EXPECT_TRUE(ovtest::EndsWithoutWaitingOnFifo(
      path, [&] { started = std::make_unique<COVConfigToolDlg>(options); }));
  ASSERT_NE(started, nullptr);
  // One tab and an unticked low-power box: the same as a start without defaults.
  EXPECT_EQ(started->Tabs()->count(), 1);
  EXPECT_FALSE(FindControl<QCheckBox>(started->NormalPage(), IDC_LOW_POWER)->isChecked());
}

TEST_F(ConfigPageAtWork, EnterOnAnyControlOnlyMovesTheFocusToSaveConfig) {
  ovtest::SimProcess sim({"--listen", "127.0.0.1:0"});
  Start();
  Connect(sim.Address());
  // Covers a line edit, a check box, an editable combo box and a push button.
  for (QWidget* control : std::initializer_list<QWidget*>{
           Control<QLineEdit>(IDC_SERVER_IP), Control<QCheckBox>(IDC_FIRE_ALARM),
           Control<QComboBox>(IDC_OPEN_DOOR_TYPE), Page()->Button(IDC_REBOOT)}) {
    control->setFocus();
    QTest::keyClick(control, Qt::Key_Return);
    // The control's object name is printed to show which one failed.
    EXPECT_TRUE(Page()->Button(IDC_SAVE_CONFIG)->hasFocus()) << control->objectName().toStdString();
  }
  ASSERT_TRUE(PaneShows("connect success"));
  EXPECT_TRUE(dialogs.messages.empty());  // save config was not pressed
  // The only line in the pane is from connecting, so Enter triggered no request.
  EXPECT_EQ(window->Pane()->toPlainText(), "connect success\n");
}

TEST_F(ConfigPageAtWork, AddressPairStaysOpposite) {
  Start();
  QCheckBox* autoIp = Control<QCheckBox>(IDC_AUTO_IP);
  QCheckBox* staticIp = Control<QCheckBox>(IDC_STATIC_IP);
  // At a fresh start neither box is ticked.
  EXPECT_FALSE(autoIp->isChecked());
  EXPECT_FALSE(staticIp->isChecked());
  QTest::mouseClick(autoIp, Qt::LeftButton);
  EXPECT_TRUE(autoIp->isChecked());
  EXPECT_FALSE(staticIp->isChecked());
  EXPECT_FALSE(Control<QLineEdit>(IDC_DNS2)->isEnabled());
  // Unticking auto IP ticks static IP and enables the address fields.
  QTest::mouseClick(autoIp, Qt::LeftButton);
  EXPECT_FALSE(autoIp->isChecked());
  EXPECT_TRUE(staticIp->isChecked());
  EXPECT_TRUE(Control<QLineEdit>(IDC_DNS2)->isEnabled());
  QTest::mouseClick(staticIp, Qt::LeftButton);
  EXPECT_TRUE(autoIp->isChecked());
  EXPECT_FALSE(staticIp->isChecked());
  // Every network field is disabled while auto IP is ticked.
  for (int id : kNetworkFieldIds)
    EXPECT_FALSE(Control<QLineEdit>(id)->isEnabled()) << id;
}

TEST_F(ConfigPageAtWork, TypingIntoTheOpenDoorTypeLeavesNoItemSelected) {
  Start();
  QComboBox* openDoor = Control<QComboBox>(IDC_OPEN_DOOR_TYPE);
  openDoor->setCurrentIndex(4);
  openDoor->lineEdit()->selectAll();
  // Typing "7" over the selected text of the editable combo box leaves no entry current.
  QTest::keyClicks(openDoor->lineEdit(), "7");
  EXPECT_EQ(openDoor->currentIndex(), -1);
  EXPECT_EQ(openDoor->currentText(), "7");
  // The form reads the typed text, not an index.
  EXPECT_EQ(Page()->ReadForm().openDoorTypeText, u"7");
}

}  // namespace
