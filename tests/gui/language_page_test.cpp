// The language page at work in the window against ovterminal-sim: save with
// the slots and their captions, the resource package upload, Enter.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "common/file_helpers.h"
#include "common/wire_text.h"
#include "page_at_work.h"
#include "views/language/DlgLanguage.h"

namespace {

using namespace language_page;
using ovtest::Nul;
using ovtest::StringMember;

// Builds the expected set_language_req with the given sequence number and a language_name member.
std::string LanguageWire(int seq, const char* name) {
  return ovtest::RequestWire("set_language_req", seq, {StringMember("language_name", name)});
}

class LanguagePageAtWork : public ovtest::PageAtWork {
 protected:
  // Every test of this fixture works on the language page.
  QWidget* Page() { return window->LanguagePage(); }
};

TEST_F(LanguagePageAtWork, SlotsSendTheirFixedNamesWhateverTheirCaptions) {
  // The defaults file names slot 2 "Deutsch", which changes only its caption.
  Start(kUiLanguageUsEnglish,
        R"({"ui_language": 1, "radio_buttion_language_2rd_display": "Deutsch"})");
  ConnectToSim();
  ShowTab(Page());
  EXPECT_EQ(FindControl<QRadioButton>(Page(), IDC_SLOT_2)->text(), "Deutsch");

  Click(Page(), IDC_SAVE);  // no slot touched: the first
  ASSERT_TRUE(PaneShows("\"language_chinese\""));
  Click(Page(), IDC_SLOT_3);
  Click(Page(), IDC_SAVE);
  // Two saves in a row send two requests, numbered 1 and 2.
  Click(Page(), IDC_SAVE);
  ASSERT_TRUE(PaneShows("\"language_3rd\"", 2));
  Click(Page(), IDC_SLOT_2);
  Click(Page(), IDC_SAVE);
  ASSERT_TRUE(PaneShows("\"language_english\""));

  // Sequence numbers count up from 0 with each request, and each slot sends its fixed name
  // whatever its caption.
  EXPECT_EQ(Received(),
            Nul(LanguageWire(0, "language_chinese")) + Nul(LanguageWire(1, "language_3rd")) +
                Nul(LanguageWire(2, "language_3rd")) + Nul(LanguageWire(3, "language_english")));
}

TEST_F(LanguagePageAtWork, TheJapaneseLayoutsFirstSlotStillSendsChinese) {
  Start(kUiLanguageJapanese, R"({"ui_language": 1})");
  ConnectToSim();
  ShowTab(Page());
  // The first slot reads in Japanese in this layout yet sends language_chinese.
  EXPECT_EQ(FindControl<QRadioButton>(Page(), IDC_SLOT_1)->text(), "日本語");
  Click(Page(), IDC_SAVE);
  ASSERT_TRUE(PaneShows("set_language_rsp"));
  EXPECT_EQ(Received(), Nul(LanguageWire(0, "language_chinese")));
}

TEST_F(LanguagePageAtWork, ChosenResourcePackageIsUploaded) {
  Start(kUiLanguageTaiwanChinese, R"({"ui_language": 1})");
  ConnectToSim();
  ShowTab(Page());
  // An empty file and a two-byte file.
  const std::string empty = dir.File("empty.zip");
  const std::string small = dir.File("ui.zip");
  ovtest::WriteFileBytes(empty, "");
  ovtest::WriteFileBytes(small, "ab");

  dialogs.nextFile = QString::fromStdString(empty);
  Click(Page(), IDC_SELECT_UI_FILE);
  EXPECT_EQ(dialogs.filters, QStringList{"OV资源文档(*.zip)"});
  Click(Page(), IDC_UPDATE_UI_FILE);
  // The empty file still uploads, with size 0 and a zero CRC.
  ASSERT_TRUE(PaneShows("\"size\":0,\"crc32\":\"00000000\""));
  dialogs.nextFile = QString::fromStdString(small);
  Click(Page(), IDC_SELECT_UI_FILE);
  Click(Page(), IDC_UPDATE_UI_FILE);
  ASSERT_TRUE(PaneShows("\"size\":2,"));
  // With the path cleared the file cannot be opened: the pane says so and nothing is sent, so the
  // recording holds only the two uploads.
  FindControl<QLineEdit>(Page(), IDC_UI_FILE)->clear();
  Click(Page(), IDC_UPDATE_UI_FILE);
  EXPECT_TRUE(PaneShows("res file open failed"));

  // "YWI=" is the base64 of the two bytes "ab"; the empty file sends an empty data string.
  EXPECT_EQ(Received(),
            Nul(ovtest::RequestWire("update_ui_res", 0, {StringMember("data", "")})) +
                Nul(ovtest::RequestWire("update_ui_res", 1, {StringMember("data", "YWI=")})));
}

TEST_F(LanguagePageAtWork, EnterOnlyMovesTheFocusToSave) {
  Start(kUiLanguageUsEnglish, R"({"ui_language": 1})");
  ConnectToSim();
  ShowTab(Page());
  QLineEdit* path = FindControl<QLineEdit>(Page(), IDC_UI_FILE);
  // A path to a file that does not exist, so an upload would log its open failure.
  path->setText(QString::fromStdString(dir.File("missing.zip")));
  path->setFocus();
  ASSERT_TRUE(Until([&] { return path->hasFocus(); }));
  QTest::keyClick(path, Qt::Key_Return);
  EXPECT_TRUE(Until([&] { return FindControl<QPushButton>(Page(), IDC_SAVE)->hasFocus(); }));
  Click(Page(), IDC_SAVE);
  ASSERT_TRUE(PaneShows("set_language_rsp"));
  // Return in the path field started no upload; it only moved the focus.
  EXPECT_FALSE(PaneText().contains("res file open failed"));
  EXPECT_EQ(Received(), Nul(LanguageWire(0, "language_chinese")));
}

}  // namespace
