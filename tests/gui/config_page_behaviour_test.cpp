// The configuration page at work in the window, on the offscreen platform:
// update config against ovterminal-sim, edits, save config with the exact bytes
// the terminal receives, refusals, set config, Enter and the address pair.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "app/COVConfigToolDlg.h"
#include "app/log_pane.h"
#include "common/fifo.h"
#include "common/sim_factory.h"
#include "common/sim_process.h"
#include "common/wait.h"
#include "common/wire_text.h"
#include "fake_dialogs.h"
#include "pages/common/view_support.h"
#include "pages/config/DlgNormal.h"
#include "pages/config/config_ids.h"

namespace {

using namespace config_page;

std::string Nul() {
  return std::string(1, '\0');
}

class ConfigPageAtWork : public testing::Test {
 protected:
  void Start(uint16_t uiLanguage = kUiLanguageUsEnglish, const char* defaults = nullptr) {
    if (defaults != nullptr) {
      FILE* file = fopen(dir.File("DefaultValue.json").c_str(), "wb");
      fputs(defaults, file);
      fclose(file);
    }
    WindowOptions options;
    options.uiLanguage = uiLanguage;
    options.defaultsPath = dir.File("DefaultValue.json");
    window = std::make_unique<COVConfigToolDlg>(options);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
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
  void Click(int id) { QTest::mouseClick(Page()->Button(id), Qt::LeftButton); }
  void Type(int id, const QString& text) {
    QLineEdit* edit = Control<QLineEdit>(id);
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  bool Until(const std::function<bool()>& condition) {
    return ovtest::WaitUntil([&] {
      QCoreApplication::processEvents();
      return condition();
    });
  }
  bool PaneShows(const QString& text) {
    return Until([&] { return window->Pane()->toPlainText().contains(text); });
  }

  ovtest::FakeDialogs dialogs;
  ovtest::TempDir dir;
  std::unique_ptr<COVConfigToolDlg> window;
};

TEST_F(ConfigPageAtWork, UpdateConfigThenSaveConfigSendsTheEditedForm) {
  const std::string record = dir.File("received.bin");
  ovtest::SimProcess sim({"--listen", "127.0.0.1:0", "--record", record, "--split-dump"});
  Start();
  Connect(sim.Address());

  Click(IDC_UPDATE_CONFIG);
  ASSERT_TRUE(Until([&] { return Control<QLineEdit>(IDC_SERVER_IP)->text() == "192.168.1.100"; }));
  EXPECT_EQ(window->Session().ConfigReadPending.load(), 0);
  EXPECT_EQ(Control<QLineEdit>(IDC_DEVICE_NAME)->text(), "OV Terminal 127.0.0.1");
  EXPECT_TRUE(Control<QCheckBox>(IDC_AUTO_IP)->isChecked());
  EXPECT_FALSE(Control<QLineEdit>(IDC_DEVICE_IP)->isEnabled());
  EXPECT_EQ(Control<QComboBox>(IDC_STRANGER_ALERT)->currentIndex(), 2);

  Type(IDC_SERVER_IP, "10.1.2.3");
  Type(IDC_VOLUME, "55");
  Click(IDC_SAVE_CONFIG);
  ASSERT_TRUE(PaneShows("\"msg\":\t\"success\""));
  EXPECT_TRUE(dialogs.messages.empty());

  const std::string readConfig = ovtest::CommandWire("readconfig", 0) + Nul();
  const std::string saved =
      ovtest::SetConfigWire(0, ovtest::FactoryConfigMembers("1", "10.1.2.3", 55)) + Nul();
  EXPECT_EQ(ovtest::ReadFileBytes(record), readConfig + saved);
}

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
  Type(IDC_SERVER_PORT, "80");
  // Neither address box is ticked at a fresh start, so the (empty) terminal
  // address would go out: it is checked first.
  Click(IDC_SAVE_CONFIG);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "device ip is invalid");
  EXPECT_EQ(dialogs.messages[0].caption, ApplicationName());
  QTest::mouseClick(Control<QCheckBox>(IDC_AUTO_IP), Qt::LeftButton);
  Click(IDC_SAVE_CONFIG);  // the terminal name is empty
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].text, "device name is invalid");
  // The refused presses took no "seq": the next request carries 0.
  Type(IDC_DEVICE_NAME, "Gate");
  Click(IDC_SAVE_CONFIG);
  ASSERT_TRUE(PaneShows("\"msg\":\t\"success\""));
  const std::string received = ovtest::ReadFileBytes(record);
  EXPECT_NE(received.find("\"seq\":\t0,\n\t\"data\""), std::string::npos);
  EXPECT_EQ(received.find("\"seq\":\t1"), std::string::npos);
}

TEST_F(ConfigPageAtWork, WithoutConnectionSaveConfigLogsNotConnected) {
  Start();
  Type(IDC_SERVER_PORT, "80");
  QTest::mouseClick(Control<QCheckBox>(IDC_AUTO_IP), Qt::LeftButton);
  Type(IDC_DEVICE_NAME, "Gate");
  Click(IDC_SAVE_CONFIG);
  ASSERT_TRUE(PaneShows("not connected"));
  EXPECT_EQ(window->Pane()->toPlainText(), "not connected\n");
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ConfigPageAtWork, SimplifiedModeSendsOnlyServerAndNetwork) {
  const std::string record = dir.File("received.bin");
  ovtest::SimProcess sim({"--listen", "127.0.0.1:0", "--record", record});
  Start(
      kUiLanguageUsEnglish,
      R"({"simple_model": 1, "edit_server_port": "9000", "edit_device_name": "Gate", "checkbox_auto_ip": 1})");
  EXPECT_FALSE(Control<QLineEdit>(IDC_DEVICE_NAME)->isEnabled());
  Connect(sim.Address());
  Click(IDC_SAVE_CONFIG);
  ASSERT_TRUE(PaneShows("\"msg\":\t\"success\""));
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
  Click(IDC_GET_MAC);
  Click(IDC_GET_MAC);
  Click(IDC_GET_UUID);
  ASSERT_TRUE(PaneShows("\"uuid\""));
  auto command = [](const char* cmd, int seq) { return ovtest::CommandWire(cmd, seq) + Nul(); };
  EXPECT_EQ(ovtest::ReadFileBytes(record),
            command("readmac", 0) + command("readmac", 1) + command("readuuid", 0));
}

TEST_F(ConfigPageAtWork, SetConfigStoresTheFormInTheDefaultsFile) {
  Start(kUiLanguageJapanese, R"({"ui_debug": 1, "edit_server_port": "80", "checkbox_auto_ip": 1})");
  ASSERT_FALSE(Page()->Button(IDC_SET_CONFIG)->isHidden());
  Type(IDC_DEVICE_NAME, "Gate");
  Click(IDC_SET_CONFIG);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "  set config success");
  const std::string stored = ovtest::ReadFileBytes(dir.File("DefaultValue.json"));
  EXPECT_EQ(stored.substr(0, 16), "{\n\t\"ui_debug\":\t1");
  EXPECT_NE(stored.find("\t\"edit_device_name\":\t\"Gate\",\n"), std::string::npos);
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
  EXPECT_EQ(ovtest::ReadFileBytes(dir.File("DefaultValue.json")), "");
}

// A hand edit that broke the file (a trailing comma): the window starts as
// without it, and "set config" refuses to store rather than replace the
// user's switches and texts with the form alone.
TEST_F(ConfigPageAtWork, SetConfigLeavesAFileThatDoesNotParseAsItIs) {
  const char* edited = "{\n  \"ui_debug\": 1,\n  \"clipboard_before_sn_string\": \"SN:\",\n}\n";
  Start(kUiLanguageJapanese, edited);
  EXPECT_EQ(window->Tabs()->count(), 1);
  Type(IDC_SERVER_PORT, "80");
  QTest::mouseClick(Control<QCheckBox>(IDC_AUTO_IP), Qt::LeftButton);
  Type(IDC_DEVICE_NAME, "Gate");
  Click(IDC_SET_CONFIG);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "  set config failure");
  EXPECT_EQ(ovtest::ReadFileBytes(dir.File("DefaultValue.json")), edited);
}

// The simplified mode keeps the name disabled: an empty one cannot stop
// "set config", which stores the form as it stands.
TEST_F(ConfigPageAtWork, SimplifiedModeSetConfigIsNotStoppedByADisabledField) {
  Start(kUiLanguageJapanese,
        R"({"simple_model": 1, "edit_server_port": "80", "checkbox_auto_ip": 1,)"
        R"( "edit_device_music_size": "400"})");
  EXPECT_FALSE(Control<QLineEdit>(IDC_DEVICE_NAME)->isEnabled());
  Click(IDC_SET_CONFIG);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "  set config success");
  const std::string stored = ovtest::ReadFileBytes(dir.File("DefaultValue.json"));
  EXPECT_NE(stored.find("\t\"edit_device_name\":\t\"\",\n"), std::string::npos);
  EXPECT_NE(stored.find("\t\"edit_device_music_size\":\t\"400\",\n"), std::string::npos);
}

// A FIFO in place of the defaults file held the window's start for ever.
TEST_F(ConfigPageAtWork, FifoForADefaultsFileStartsTheWindowAsWithoutOne) {
  const std::string path = dir.File("DefaultValue.json");
  ASSERT_TRUE(ovtest::MakeFifo(path));
  EXPECT_TRUE(ovtest::EndsWithoutWaitingOnFifo(path, [&] { Start(); }));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Tabs()->count(), 1);
  EXPECT_FALSE(Control<QCheckBox>(IDC_LOW_POWER)->isChecked());
}

TEST_F(ConfigPageAtWork, EnterOnAnyControlOnlyMovesTheFocusToSaveConfig) {
  ovtest::SimProcess sim({"--listen", "127.0.0.1:0"});
  Start();
  Connect(sim.Address());
  for (QWidget* control : std::initializer_list<QWidget*>{
           Control<QLineEdit>(IDC_SERVER_IP), Control<QCheckBox>(IDC_FIRE_ALARM),
           Control<QComboBox>(IDC_OPEN_DOOR_TYPE), Page()->Button(IDC_REBOOT)}) {
    control->setFocus();
    QTest::keyClick(control, Qt::Key_Return);
    EXPECT_TRUE(Page()->Button(IDC_SAVE_CONFIG)->hasFocus()) << control->objectName().toStdString();
  }
  ASSERT_TRUE(PaneShows("connect success"));
  EXPECT_TRUE(dialogs.messages.empty());  // save config was not pressed
  EXPECT_EQ(window->Pane()->toPlainText(), "connect success\n");
}

TEST_F(ConfigPageAtWork, AddressPairStaysOpposite) {
  Start();
  QCheckBox* autoIp = Control<QCheckBox>(IDC_AUTO_IP);
  QCheckBox* staticIp = Control<QCheckBox>(IDC_STATIC_IP);
  EXPECT_FALSE(autoIp->isChecked());
  EXPECT_FALSE(staticIp->isChecked());
  QTest::mouseClick(autoIp, Qt::LeftButton);
  EXPECT_TRUE(autoIp->isChecked());
  EXPECT_FALSE(staticIp->isChecked());
  EXPECT_FALSE(Control<QLineEdit>(IDC_DNS2)->isEnabled());
  QTest::mouseClick(autoIp, Qt::LeftButton);
  EXPECT_FALSE(autoIp->isChecked());
  EXPECT_TRUE(staticIp->isChecked());
  EXPECT_TRUE(Control<QLineEdit>(IDC_DNS2)->isEnabled());
  QTest::mouseClick(staticIp, Qt::LeftButton);
  EXPECT_TRUE(autoIp->isChecked());
  EXPECT_FALSE(staticIp->isChecked());
  for (int id : kNetworkFieldIds)
    EXPECT_FALSE(Control<QLineEdit>(id)->isEnabled()) << id;
}

TEST_F(ConfigPageAtWork, TypingIntoTheOpenDoorTypeLeavesNoItemSelected) {
  Start();
  QComboBox* openDoor = Control<QComboBox>(IDC_OPEN_DOOR_TYPE);
  openDoor->setCurrentIndex(4);
  openDoor->lineEdit()->selectAll();
  QTest::keyClicks(openDoor->lineEdit(), "7");
  EXPECT_EQ(openDoor->currentIndex(), -1);
  EXPECT_EQ(openDoor->currentText(), "7");
  EXPECT_EQ(Page()->ReadForm().openDoorTypeText, u"7");
}

}  // namespace
