// The protocol adapter page at work in the window against ovterminal-sim:
// save with every protocol source (defaults file, radio button, interface
// list), Wi-Fi connect, the application package upload, Enter.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "common/file_helpers.h"
#include "common/wire_text.h"
#include "page_at_work.h"
#include "views/adapter/DlgAdapter.h"
#include "views/language/DlgLanguage.h"

namespace {

using namespace adapter_page;
using ovtest::Nul;
using ovtest::StringMember;

// Builds the expected set_adaptation_proto_req wire for one save press; tests join several of
// these, each followed by Nul(), and compare the result with everything the simulator received, in
// order.
std::string ProtoWire(int seq, const char* protoName, const char* thirdName) {
  return ovtest::RequestWire(
      "set_adaptation_proto_req", seq,
      {StringMember("proto_name", protoName), StringMember("3rd_name", thirdName)});
}

// Every shell command here is expected with seq 0, so Wi-Fi connects never move this counter
// however many are sent.
std::string ShellWire(const std::string& cmd) {
  return ovtest::RequestWire("shell_cmd", 0, {StringMember("cmd", cmd)});
}

// The data member is the package's bytes in base64: "abc" gives "YWJj", "ab" gives "YWI=", and an
// empty file gives "".
std::string UploadWire(const char* type, int seq, const std::string& base64) {
  return ovtest::RequestWire(type, seq, {StringMember("data", base64)});
}

class AdapterPageAtWork : public ovtest::PageAtWork {
 protected:
  // Looked up afresh on each call, so every helper acts on the window's current adapter page.
  QWidget* Page() { return window->AdapterPage(); }
};

TEST_F(AdapterPageAtWork, SaveSendsThePresetRadioThenTheClickedOneThenWiegand) {
  // The defaults file enables the protocol group, presets radio index 3 and shows the master and
  // F800 radios.
  Start(kUiLanguageUsEnglish, R"({"ui_proto_config": 1, "radio_index_protocol": 3,
      "ui_raido_adapter_master": 1, "ui_raido_adapter_zaza_f800": 1})");
  ConnectToSim();
  ShowTab(Page());

  // Each save press takes the next seq, so the three presses in this test carry 0, 1 and 2.
  Click(Page(), IDC_SAVE);  // radio 1009, preset by the defaults file
  ASSERT_TRUE(PaneShows("\"proto_orvane_master\",\"3rd_name\":\"3rd_default\""));
  Click(Page(), IDC_PROTO_F800);
  Click(Page(), IDC_SAVE);
  ASSERT_TRUE(PaneShows("\"proto_zaza_f800\""));
  // Set directly on the combo box rather than clicked open; index 1 is the entry that yields
  // "3rd_weigen".
  FindControl<QComboBox>(Page(), IDC_INTERFACE)->setCurrentIndex(1);
  Click(Page(), IDC_SAVE);
  ASSERT_TRUE(PaneShows("\"3rd_weigen\""));

  // Only the third request carries 3rd_weigen; the first two keep 3rd_default.
  EXPECT_EQ(Received(), Nul(ProtoWire(0, "proto_orvane_master", "3rd_default")) +
                            Nul(ProtoWire(1, "proto_zaza_f800", "3rd_default")) +
                            Nul(ProtoWire(2, "proto_orvane_master", "3rd_weigen")));
}

// The defaults file shows radio 1011, hidden in every layout, in every language.
class AdapterF800Test : public ovtest::PageAtWork, public testing::WithParamInterface<uint16_t> {};

TEST_P(AdapterF800Test, TheF800RadioShowsAndSendsItsProtocol) {
  // Only the F800 radio is enabled, so the same click must work in every layout.
  Start(GetParam(), R"({"ui_proto_config": 1, "ui_raido_adapter_zaza_f800": 1})");
  ConnectToSim();
  QWidget* page = window->AdapterPage();
  ShowTab(page);
  Click(page, IDC_PROTO_F800);
  Click(page, IDC_SAVE);
  // Waiting for the simulator's reply makes sure the request arrived before Received() is read.
  ASSERT_TRUE(PaneShows("set_adaptation_proto_rsp"));
  EXPECT_EQ(Received(), Nul(ProtoWire(0, "proto_zaza_f800", "3rd_default")));
}

// Runs the F800 test once in each of these four UI languages.
INSTANTIATE_TEST_SUITE_P(Languages, AdapterF800Test,
                         testing::Values(kUiLanguageUsEnglish, kUiLanguageChinaChinese,
                                         kUiLanguageHongKongChinese, kUiLanguageJapanese));

TEST_F(AdapterPageAtWork, TheThirdPartyRadioOfTheSimplifiedChineseLayout) {
  // With no preset radio, the Simplified Chinese layout's third-party radio is clicked explicitly.
  Start(kUiLanguageChinaChinese, R"({"ui_proto_config": 1})");
  ConnectToSim();
  ShowTab(Page());
  Click(Page(), IDC_PROTO_3RD);
  Click(Page(), IDC_SAVE);
  ASSERT_TRUE(PaneShows("\"proto_3rd_public\""));
  // That radio sets both names: the protocol name and 3rd_public.
  EXPECT_EQ(Received(), Nul(ProtoWire(0, "proto_3rd_public", "3rd_public")));
}

TEST_F(AdapterPageAtWork, WifiConnectLogsAndSendsTheQuotedLineWithSeqZero) {
  Start(kUiLanguageUsEnglish, R"({"ui_proto_config": 1})");
  ConnectToSim();
  ShowTab(Page());
  // The space and semicolon force single quotes, so the script gets the SSID as one word and
  // "reboot" is never run as a command.
  Type(Page(), IDC_WIFI_SSID, "my net; reboot");
  // The apostrophe is written as 'it'\''s': close the quote, add an escaped quote, then reopen it.
  Type(Page(), IDC_WIFI_PASSWORD, "it's");
  QComboBox* encryption = FindControl<QComboBox>(Page(), IDC_WIFI_ENCRYPTION);
  // With no entry chosen, the script still gets its second argument, written as ''.
  ASSERT_EQ(encryption->currentIndex(), -1);  // none chosen: an empty argument
  Click(Page(), IDC_WIFI_CONNECT);
  // The shell command runs in the background; this marker shows the first connect was answered.
  ASSERT_TRUE(PaneShows("\"background\":true"));
  encryption->setCurrentIndex(encryption->findText("WPA2PSK"));
  Type(Page(), IDC_WIFI_SSID, "office");
  Type(Page(), IDC_WIFI_PASSWORD, "pw");
  Click(Page(), IDC_WIFI_CONNECT);
  // The count 2 waits for a second occurrence, so the second connect has also been answered.
  ASSERT_TRUE(PaneShows("\"background\":true", 2));
  // 64 bytes is one past the script's limit; the connect is refused and logs a line, and
  // Received() below has only two commands.
  Type(Page(), IDC_WIFI_PASSWORD, QString(64, QChar('p')));
  Click(Page(), IDC_WIFI_CONNECT);
  ASSERT_TRUE(PaneShows("wifi password is more than 63 bytes, nothing sent\n"));

  // In the JSON wire the backslash of '\'' is escaped again, which is why the C++ literal needs
  // four backslashes.
  EXPECT_EQ(Received(),
            Nul(ShellWire("/customer/start_wifi3.sh 'my net; reboot' '' 'it'\\\\''s'&")) +
                Nul(ShellWire("/customer/start_wifi3.sh office WPA2PSK pw&")));
  // The pane shows the command as the shell sees it, plus the words it splits into, so the quoting
  // can be checked from both sides.
  const QString pane = PaneText();
  EXPECT_TRUE(pane.contains("/customer/start_wifi3.sh 'my net; reboot' '' 'it'\\''s'&\n"));
  EXPECT_TRUE(
      pane.contains("\"words\":[\"/customer/start_wifi3.sh\",\"my net; reboot\",\"\","
                    "\"it's\"]"));
  EXPECT_TRUE(pane.contains("/customer/start_wifi3.sh office WPA2PSK pw&\n"));
}

// A Wi-Fi field with a character the code page lacks would join another
// network: a box in the window's language names it, the focus goes to the
// field, and nothing is sent or logged; the next good connect is the first
// thing the terminal gets.
TEST_F(AdapterPageAtWork, AWifiFieldTheCodePageCannotHoldIsRefusedWithABox) {
  // The Traditional Chinese layout shows the Wi-Fi group; the Simplified one hides it.
  Start(kUiLanguageTaiwanChinese, R"({"ui_proto_config": 1})");
  ConnectToSim();
  ShowTab(Page());
  // A snapshot taken before the bad connect; comparing against it later proves nothing was logged.
  const QString paneBefore = PaneText();
  Type(Page(), IDC_WIFI_SSID, "office");
  // Typed through an input method: key clicks cannot carry the emoji.
  FindControl<QLineEdit>(Page(), IDC_WIFI_PASSWORD)
      ->setText(QString::fromUtf8("pw\xF0\x9F\x98\x80"));
  Click(Page(), IDC_WIFI_CONNECT);
  // The fake dialogs record each message box instead of showing it.
  ASSERT_EQ(dialogs.messages.size(), 1u);
  // The message names the rejected character and its code point, in the window's Traditional
  // Chinese.
  EXPECT_EQ(dialogs.messages[0].text,
            QString::fromUtf8("\"\xF0\x9F\x98\x80\" (U+1F600) 無法用終端的代碼頁表示。"));
  // Focus moves back to the password field so the user can correct it.
  EXPECT_EQ(QApplication::focusWidget(), FindControl<QWidget>(Page(), IDC_WIFI_PASSWORD));
  EXPECT_EQ(PaneText(), paneBefore);

  // A password too long for the script is logged in the window's language.
  Type(Page(), IDC_WIFI_PASSWORD, QString(64, QChar('p')));
  Click(Page(), IDC_WIFI_CONNECT);
  ASSERT_TRUE(PaneShows(QString::fromUtf8("wifi密碼超過63位元組，未傳送\n")));
  Type(Page(), IDC_WIFI_PASSWORD, "pw");
  Click(Page(), IDC_WIFI_CONNECT);
  ASSERT_TRUE(PaneShows("\"background\":true"));
  // Only this last connect reached the terminal, and no encryption is still written as ''.
  EXPECT_EQ(Received(), Nul(ShellWire("/customer/start_wifi3.sh office '' pw&")));
}

TEST_F(AdapterPageAtWork, ChosenPackageIsUploadedAndAnswered) {
  Start(kUiLanguageChinaChinese, R"({"ui_proto_config": 1, "ui_language": 1})");
  ConnectToSim();
  ShowTab(Page());
  // A file name outside ASCII checks that the path survives the file dialog and the file open.
  const std::string package = dir.File("应用.zip");
  ovtest::WriteFileBytes(package, "abc");
  // Read permission alone must be enough to upload.
  ASSERT_EQ(chmod(package.c_str(), 0444), 0);  // a package the user may only read
  // The next file dialog returns this path instead of asking.
  dialogs.nextFile = QString::fromStdString(package);
  Click(Page(), IDC_SELECT_APP_FILE);
  // The file filter is shown in the window's Simplified Chinese.
  ASSERT_EQ(dialogs.filters, QStringList{"OV资源文档(*.zip)"});
  QLineEdit* path = FindControl<QLineEdit>(Page(), IDC_APP_FILE);
  EXPECT_EQ(path->text(), QString::fromStdString(package));
  // An empty answer stands for a cancelled dialog.
  dialogs.nextFile.clear();  // cancelled: the box keeps its path
  Click(Page(), IDC_SELECT_APP_FILE);
  EXPECT_EQ(path->text(), QString::fromStdString(package));

  Click(Page(), IDC_UPDATE_APP_FILE);
  // The pane reports the size and CRC-32 of the three bytes sent.
  ASSERT_TRUE(PaneShows("\"size\":3,\"crc32\":\"352441c2\""));
  EXPECT_EQ(Received(), Nul(UploadWire("update_3rd_app", 0, "YWJj")));
}

TEST_F(AdapterPageAtWork, PackageDeletedAfterChoosingIsRefusedAndTakesNoSeq) {
  Start(kUiLanguageChinaChinese, R"({"ui_proto_config": 1, "ui_language": 1})");
  ConnectToSim();
  ShowTab(Page());
  const std::string package = dir.File("app.zip");
  ovtest::WriteFileBytes(package, "ab");
  dialogs.nextFile = QString::fromStdString(package);
  Click(Page(), IDC_SELECT_APP_FILE);
  // The path stays in the box after the file is removed, so the upload only fails when the file is
  // opened.
  ASSERT_EQ(unlink(package.c_str()), 0);
  Click(Page(), IDC_UPDATE_APP_FILE);
  // The failed open takes no seq, so the next upload of this kind is still sent with 0.
  EXPECT_TRUE(PaneShows("res file open failed"));

  // The language page's uploads count on their own.
  QWidget* language = window->LanguagePage();
  const std::string ui = dir.File("ui.zip");
  ovtest::WriteFileBytes(ui, "");
  // Set directly on the language page's box; that page is not shown while this happens.
  FindControl<QLineEdit>(language, language_page::IDC_UI_FILE)->setText(QString::fromStdString(ui));
  // The package is written back so the same path now uploads.
  ovtest::WriteFileBytes(package, "ab");
  Click(Page(), IDC_UPDATE_APP_FILE);
  ShowTab(language);
  // The UI upload also carries seq 0: its counter is separate from the package upload's.
  Click(language, language_page::IDC_UPDATE_UI_FILE);
  ShowTab(Page());
  // The second package upload that reaches the terminal carries seq 1.
  Click(Page(), IDC_UPDATE_APP_FILE);
  // Three checksum lines in the pane mean all three uploads were answered before Received() is
  // read.
  ASSERT_TRUE(PaneShows("\"crc32\":", 3));
  EXPECT_EQ(Received(), Nul(UploadWire("update_3rd_app", 0, "YWI=")) +
                            Nul(UploadWire("update_ui_res", 0, "")) +
                            Nul(UploadWire("update_3rd_app", 1, "YWI=")));
}

TEST_F(AdapterPageAtWork, EnterOnlyMovesTheFocusToSave) {
  Start(kUiLanguageUsEnglish, R"({"ui_proto_config": 1})");
  ConnectToSim();
  ShowTab(Page());
  QLineEdit* ssid = FindControl<QLineEdit>(Page(), IDC_WIFI_SSID);
  ssid->setFocus();
  // Focus is set asynchronously, so the test waits until the field really has it.
  ASSERT_TRUE(Until([&] { return ssid->hasFocus(); }));
  // Return in a line edit does not save; it only moves the focus to Save.
  QTest::keyClick(ssid, Qt::Key_Return);
  EXPECT_TRUE(Until([&] { return FindControl<QPushButton>(Page(), IDC_SAVE)->hasFocus(); }));
  // Enter on the focused Save button also sends nothing; only the mouse click below does.
  QTest::keyClick(FindControl<QPushButton>(Page(), IDC_SAVE), Qt::Key_Enter);
  Click(Page(), IDC_SAVE);
  ASSERT_TRUE(PaneShows("set_adaptation_proto_rsp"));
  // Only the click sent something.
  EXPECT_EQ(Received(), Nul(ProtoWire(0, "proto_green_server", "3rd_default")));
}

TEST_F(AdapterPageAtWork, WithoutConnectionSaveAndConnectLogNotConnected) {
  Start(kUiLanguageUsEnglish, R"({"ui_proto_config": 1})");
  // ConnectToSim is skipped, so there is no connection to the terminal.
  ShowTab(Page());
  Click(Page(), IDC_SAVE);
  Type(Page(), IDC_WIFI_SSID, "home");
  Click(Page(), IDC_WIFI_CONNECT);
  // The save and the connect each log "not connected", hence the count of two.
  EXPECT_TRUE(PaneShows("not connected", 2));
  // The shell command is still built and logged first, with '' for the empty encryption and
  // password, and only then refused.
  EXPECT_TRUE(PaneText().contains("/customer/start_wifi3.sh home '' ''&\nnot connected\n"));
}

}  // namespace
