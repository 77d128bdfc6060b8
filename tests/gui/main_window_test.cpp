// The main window on the offscreen platform: language and title, tabs and
// pages, the defaults file reaching the widgets, the log pane, and the
// connection against ovterminal-sim.
#include "app/COVConfigToolDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <cstdio>
#include <ostream>

#include "app/log_pane.h"
#include "common/loopback.h"
#include "common/sim_process.h"
#include "common/wait.h"
#include "fake_dialogs.h"
#include "resources/main_window_texts.h"
#include "views/adapter/DlgAdapter.h"
#include "views/common/view_support.h"
#include "views/config/DlgNormal.h"
#include "views/debug/DlgDebug.h"
#include "views/language/DlgLanguage.h"
#include "views/terminals/DlgDeviceInfo.h"
#include "window_fixture.h"

namespace {

using namespace std::chrono_literals;

using ovtest::WindowFixture;

// Tab captions in tab order.
QStringList TabTitlesOf(const COVConfigToolDlg& window) {
  QStringList titles;
  for (int i = 0; i < window.Tabs()->count(); ++i)
    titles << window.Tabs()->tabText(i);
  return titles;
}

// Runs posted work until the pane shows text (or the deadline passes).
bool PaneShows(COVConfigToolDlg& window, const QString& text) {
  // Uses WaitUntil's own deadline.
  return ovtest::WaitUntil([&] {
    QCoreApplication::processEvents();
    return window.Pane()->toPlainText().contains(text);
  });
}

struct TitleCase {
  uint16_t uiLanguage;
  // The index the window picks for this language id.
  int languageIndex;
  const char* title;
  const char* connectCaption;  // the layout's
  const char* firstTab;
};

class WindowLanguageTest : public testing::TestWithParam<TitleCase> {};

TEST_P(WindowLanguageTest, TitleCaptionsAndFirstTabFollowTheLanguage) {
  WindowFixture window(GetParam().uiLanguage);
  EXPECT_EQ(window->LanguageIndex(), GetParam().languageIndex);
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8(GetParam().title));
  EXPECT_EQ(window->ConnectButton()->text(), QString::fromUtf8(GetParam().connectCaption));
  EXPECT_EQ(TabTitlesOf(*window), QStringList{QString::fromUtf8(GetParam().firstTab)});
}

// The ids map to four layouts; several Chinese ids share index 1, and 0x0407 falls to index 2 like
// 0x0409, showing the English captions.
INSTANTIATE_TEST_SUITE_P(
    Identifiers, WindowLanguageTest,
    testing::Values(
        TitleCase{0x0804, 0, "OVConfigTool Version:1.0(Dec 20 2021)", "连接", "常用设置"},
        TitleCase{0x0404, 1, "OVConfigTool Version:1.0(Dec 20 2021)", "連接", "常用設置"},
        TitleCase{0x0C04, 1, "OVConfigTool Version:1.0(Dec 20 2021)", "連接", "常用設置"},
        // Singapore: Traditional Chinese tables, the Simplified Chinese layout.
        TitleCase{0x1004, 1, "OVConfigTool Version:1.0(Dec 20 2021)", "连接", "常用設置"},
        TitleCase{0x1404, 1, "OVConfigTool Version:1.0(Dec 20 2021)", "連接", "常用設置"},
        TitleCase{0x0411, 3, "MZTool Version:1.0(Dec 20 2021)", "接続", "一般"},
        TitleCase{0x0409, 2, "OVConfigTool Version:1.0(Dec 20 2021)", "connect", "Config"},
        TitleCase{0x0407, 2, "OVConfigTool Version:1.0(Dec 20 2021)", "connect", "Config"}));

struct TabsCase {
  const char* name;
  const char* defaults;  // nullptr: no file
  QStringList titles;
};

// Gives each parameter its name in gtest's output.
void PrintTo(const TabsCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowTabsTest : public testing::TestWithParam<TabsCase> {};

TEST_P(WindowTabsTest, DefaultsFileAddsTabsInTheirOrder) {
  WindowFixture window(kUiLanguageUsEnglish, GetParam().defaults);
  EXPECT_EQ(TabTitlesOf(*window), GetParam().titles);
  // Every page exists, tab or not; pages without a tab stay hidden.
  for (QWidget* page :
       {static_cast<QWidget*>(window->NormalPage()), static_cast<QWidget*>(window->AdapterPage()),
        static_cast<QWidget*>(window->LanguagePage()),
        static_cast<QWidget*>(window->DeviceInfoPage()),
        static_cast<QWidget*>(window->DebugPage())}) {
    ASSERT_NE(page, nullptr);
    // Pages that have a tab are shown or hidden by the tab widget; only pages without one must be
    // hidden.
    const bool hasTab = window->Tabs()->indexOf(page) >= 0;
    if (!hasTab) {
      EXPECT_TRUE(page->isHidden()) << page->metaObject()->className();
    }
  }
}

// Only the integer 1 and true turn a tab on, 2 and "1" do not, keys are matched in any case, and a
// file that is not JSON adds no tab; the tab order is the window's own, not that of the keys in
// the file.
INSTANTIATE_TEST_SUITE_P(
    Files, WindowTabsTest,
    testing::Values(
        TabsCase{"NoFile", nullptr, {"Config"}},
        TabsCase{"OnlyDebug", R"({"ui_debug": 1})", {"Config", "Debug"}},
        TabsCase{"AllFour",
                 R"({"ui_debug": 1, "ui_proto_config": 1, "ui_device_info": 1, "ui_language": 1})",
                 {"Config", "UI", "Terminals", "Protocol", "Debug"}},
        TabsCase{"DebugAsTrue", R"({"ui_debug": true})", {"Config", "Debug"}},
        TabsCase{"DebugAsTwo", R"({"ui_debug": 2})", {"Config"}},
        TabsCase{"DebugAsString", R"({"ui_debug": "1"})", {"Config"}},
        TabsCase{
            "KeysInCapitals", R"({"UI_LANGUAGE": 1, "Ui_Debug": 1})", {"Config", "UI", "Debug"}},
        TabsCase{"NotJson", "ui_debug: 1", {"Config"}}),
    [](const testing::TestParamInfo<TabsCase>& info) { return info.param.name; });

TEST(MainWindow, AllTabsInJapaneseReadInTheirLanguage) {
  WindowFixture window(
      kUiLanguageJapanese,
      R"({"ui_debug": 1, "ui_proto_config": 1, "ui_device_info": 1, "ui_language": 1})");
  EXPECT_EQ(TabTitlesOf(*window), (QStringList{"一般", "UI設定", "デバイス", "接続", "デバッグ"}));
}

TEST(MainWindow, SwitchingTabsShowsOnePageAndHidesTheOther) {
  WindowFixture window(kUiLanguageUsEnglish, R"({"ui_debug": 1})");
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&*window));
  EXPECT_TRUE(window->NormalPage()->isVisible());
  EXPECT_FALSE(window->DebugPage()->isVisible());
  // With just two tabs, index 1 is the debug page.
  window->Tabs()->setCurrentIndex(1);
  EXPECT_FALSE(window->NormalPage()->isVisible());
  EXPECT_TRUE(window->DebugPage()->isVisible());
  // PageList holds the pages that have a tab, in tab order.
  EXPECT_EQ(window->PageList(), (std::vector<QWidget*>{window->NormalPage(), window->DebugPage()}));
  window->Tabs()->setCurrentIndex(0);
  EXPECT_TRUE(window->NormalPage()->isVisible());
  EXPECT_FALSE(window->DebugPage()->isVisible());
}

// The defaults file's values reach the widgets of every page.
TEST(MainWindow, DefaultsReachThePages) {
  WindowFixture window(kUiLanguageUsEnglish, R"({
    "edit_connect_addr": "127.0.0.2", "edit_server_ip": "10.0.0.9", "edit_server_port": "8080",
    "listbox_index_open_door_type": 12, "checkbox_auto_ip": 1, "checkbox_static_ip": 1,
    "ui_raido_adapter_zaza_f800": 1, "radio_index_protocol": 2, "listbox_index_protocol_3rd": 1,
    "radio_buttion_language_2rd_display": "Deutsch", "simple_model": 1})");
  EXPECT_EQ(window->AddressBox()->text(), "127.0.0.2");
  EXPECT_EQ(window->SimpleMode(), 1);
  const QWidget* normal = window->NormalPage();
  EXPECT_EQ(FindControl<QLineEdit>(normal, 1014)->text(), "10.0.0.9");
  EXPECT_EQ(FindControl<QLineEdit>(normal, 1015)->text(), "8080");
  // The file's value 12 shows as index 4, so the stored value is not the combo index itself.
  EXPECT_EQ(FindControl<QComboBox>(normal, 1072)->currentIndex(), 4);
  // The file turns on both boxes, but only 1012 ends up checked.
  EXPECT_TRUE(FindControl<QCheckBox>(normal, 1012)->isChecked());
  EXPECT_FALSE(FindControl<QCheckBox>(normal, 1013)->isChecked());
  EXPECT_FALSE(FindControl<QLineEdit>(normal, 1016)->isEnabled());
  EXPECT_FALSE(FindControl<QLineEdit>(normal, 1020)->isEnabled());  // simplified mode
  EXPECT_TRUE(FindControl<QLineEdit>(normal, 1014)->isEnabled());
  EXPECT_TRUE(FindControl<QCheckBox>(normal, 1021)->isChecked());  // on because a file was read
  const QWidget* terminals = window->DeviceInfoPage();
  EXPECT_EQ(FindControl<QLineEdit>(terminals, 1001)->text(), "10.0.0.9");
  EXPECT_EQ(FindControl<QLineEdit>(terminals, 1002)->text(), "8080");
  const QWidget* adapter = window->AdapterPage();
  // Of the two radio buttons, 1008 is hidden although checked, and 1011 is shown.
  EXPECT_FALSE(FindControl<QRadioButton>(adapter, 1011)->isHidden());
  EXPECT_TRUE(FindControl<QRadioButton>(adapter, 1008)->isHidden());
  EXPECT_TRUE(FindControl<QRadioButton>(adapter, 1008)->isChecked());
  EXPECT_EQ(FindControl<QComboBox>(adapter, 1026)->currentIndex(), 1);
  EXPECT_EQ(FindControl<QRadioButton>(window->LanguagePage(), 1008)->text(), "Deutsch");
}

TEST(MainWindow, WithoutDefaultsTheListsShowTheirFirstItemsAndBoxesAreOff) {
  WindowFixture window(kUiLanguageChinaChinese);
  const QWidget* normal = window->NormalPage();
  EXPECT_EQ(FindControl<QComboBox>(normal, 1022)->currentText(), "默认参数");
  EXPECT_EQ(FindControl<QComboBox>(normal, 1023)->currentIndex(), 0);
  EXPECT_EQ(FindControl<QComboBox>(normal, 1030)->currentIndex(), 0);
  // -1 means no item is chosen in these two lists.
  EXPECT_EQ(FindControl<QComboBox>(normal, 1072)->currentIndex(), -1);
  EXPECT_EQ(FindControl<QComboBox>(normal, 1026)->currentIndex(), -1);
  EXPECT_FALSE(FindControl<QCheckBox>(normal, 1021)->isChecked());
  EXPECT_EQ(FindControl<QComboBox>(window->AdapterPage(), 1026)->currentText(), "空");
}

struct PaneCase {
  const char* name;
  std::vector<std::string> texts;
  QString shown;
};

void PrintTo(const PaneCase& c, std::ostream* out) {
  *out << c.name;
}

class LogPaneTest : public testing::TestWithParam<PaneCase> {};

// "#end" is logged last as a barrier; once it shows, every text before it has been handled.
TEST_P(LogPaneTest, ShowsLoggedTextsAsTheTerminalServiceExpects) {
  WindowFixture window;
  for (const auto& text : GetParam().texts)
    window->Session().Log(text);
  window->Session().Log("#end");
  ASSERT_TRUE(PaneShows(*window, "#end"));
  EXPECT_EQ(window->Pane()->toPlainText(), GetParam().shown + "#end");
}

// A text reaching the end of the long line: two texts of 4095 characters and "bc" make 8192, where
// the line breaks, and "def" starts the next line before "g\n".
INSTANTIATE_TEST_SUITE_P(
    Texts, LogPaneTest,
    testing::Values(
        PaneCase{"TwoTextsWithoutNewlineShareALine", {"ab", "cd"}, "abcd"},
        PaneCase{"RunsOfNewlinesAddNoEmptyLines", {"a\n\nb"}, "a\nb\n"},
        PaneCase{"NewlineAloneIsAnEmptyLine", {"x", "\n"}, "x\n"},
        PaneCase{"TwoNewlinesAreNothing", {"\n\n"}, ""},
        PaneCase{"LongTextIsCut", {std::string(5000, 'z')}, QString(4095, 'z')},
        PaneCase{"TextsWithoutNewlineBreakTheLineAtItsLongest",
                 {std::string(4095, 'a'), std::string(4095, 'a'), "bcdef", "g\n"},
                 QString(8190, 'a') + "bc\ndefg\n"},
        PaneCase{"TerminalLinesWithCarriageReturns", {"one\r\ntwo\r\n"}, "one\ntwo\n"},
        PaneCase{"SystemCodePageText", {"\xD0\xA3\xD7\xBC\xB3\xC9\xB9\xA6\n"}, "校准成功\n"}),
    [](const testing::TestParamInfo<PaneCase>& info) { return info.param.name; });

TEST(MainWindow, PaneKeepsACharacterOfTwoUnitsWholeWhereALineBreaks) {
  LogPane pane;
  // One unit short of the longest line, so the two-unit character that follows would straddle the
  // break; it moves whole to the next line.
  const std::u16string almostFull(kLogPaneLongestLine - 1, u'a');
  pane.Append({PanePiece{almostFull, false}});
  pane.Append({PanePiece{u"\U0001F600z", false}});
  // A cleared pane starts its line afresh.
  pane.ClearLog();
  pane.Append({PanePiece{almostFull, false}});
  pane.Append({PanePiece{u"\U0001F600z", false}});
  pane.Flush();
  EXPECT_EQ(pane.toPlainText(),
            QString(kLogPaneLongestLine - 1, 'a') + "\n" + QString::fromUtf16(u"\U0001F600z"));
}

TEST(MainWindow, PaneKeepsItsNewestLinesOnly) {
  // A pane that keeps 50 lines.
  LogPane pane(nullptr, 50);
  for (int i = 0; i < 60; ++i)
    pane.Append(SplitLogText("line " + std::to_string(i) + "\n"));
  pane.Flush();
  for (int i = 60; i < 120; ++i)
    pane.Append(SplitLogText("line " + std::to_string(i) + "\n"));
  // A burst shows once the event loop flushes it.
  EXPECT_TRUE(pane.toPlainText().endsWith("line 59\n"));
  ASSERT_TRUE(ovtest::WaitUntil([&] {
    QCoreApplication::processEvents();
    return pane.toPlainText().endsWith("line 119\n");
  }));
  const QStringList lines = pane.toPlainText().split('\n');
  EXPECT_EQ(lines.size(), 50);
  EXPECT_EQ(lines.front(), "line 71");
  EXPECT_EQ(lines[lines.size() - 2], "line 119");
}

TEST(MainWindow, PaneFollowsTheEndUnlessTheUserScrolledUp) {
  LogPane pane;
  pane.resize(400, 200);
  pane.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
  auto burst = [&](int first) {
    for (int i = first; i < first + 200; ++i)
      pane.Append(SplitLogText("line " + std::to_string(i) + "\n"));
    const QString last = QString("line %1\n").arg(first + 199);
    ASSERT_TRUE(ovtest::WaitUntil([&] {
      QCoreApplication::processEvents();
      return pane.toPlainText().endsWith(last);
    }));
  };
  QScrollBar* bar = pane.verticalScrollBar();
  burst(0);
  // The view scrolls and follows the end after each burst.
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  burst(200);
  EXPECT_EQ(bar->value(), bar->maximum());
  // A view scrolled away from the end stays where it is through later bursts.
  bar->setValue(10);  // the user reads something further up
  burst(400);
  EXPECT_EQ(bar->value(), 10);
  EXPECT_LT(bar->value(), bar->maximum());
}

// Scrolled up while a stream fills the pane to its maximum, the user keeps
// reading the same lines: dropping the oldest lines does not move the view,
// wrapped lines included. Once the lines in view are dropped, the view is at
// the top.
TEST(MainWindow, PaneKeepsTheLinesInViewWhileTheOldestAreDropped) {
  LogPane pane(nullptr, 300);
  pane.resize(300, 200);
  pane.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
  int next = 0;
  auto burst = [&](int count) {
    for (int end = next + count; next < end; ++next) {
      // Every seventh line is long enough to wrap.
      const std::string tail = next % 7 == 0 ? " " + std::string(120, 'w') : "";
      pane.Append(SplitLogText("line " + std::to_string(next) + tail + "\n"));
    }
    const QString last = QString("line %1").arg(next - 1);
    ASSERT_TRUE(ovtest::WaitUntil([&] {
      QCoreApplication::processEvents();
      return pane.toPlainText().contains(last);
    }));
  };
  // The first two words, "line N", of the text block shown at the top left of the view.
  auto topLine = [&] {
    return pane.cursorForPosition(QPoint(2, 2)).block().text().section(' ', 0, 1);
  };
  burst(300);
  QScrollBar* bar = pane.verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  QCoreApplication::processEvents();
  const QString reading = topLine();
  ASSERT_TRUE(reading.startsWith("line "));
  const int readingNumber = reading.section(' ', 1).toInt();
  ASSERT_GT(readingNumber, 110);
  burst(50);
  // 300 lines are kept, counting the empty one after the last line break.
  EXPECT_EQ(pane.toPlainText().section('\n', 0, 0).section(' ', 0, 1), "line 51");
  EXPECT_EQ(topLine(), reading);
  burst(50);
  EXPECT_EQ(topLine(), reading);
  EXPECT_LT(bar->value(), bar->maximum());
  // Far more than the pane keeps: what was in view is gone, the view is at the top.
  burst(400);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(topLine(), "line 501");
}

TEST(MainWindow, ClearLogEmptiesThePaneButNotTheLogFile) {
  WindowFixture window;
  const std::string file = window.Dir() + "/pane.log";
  // The file is written alongside the pane, and clearing the pane leaves it as it is.
  window->Session().SetLogFilePath(file);
  window->Session().Log("kept\n");
  ASSERT_TRUE(PaneShows(*window, "kept"));
  QTest::mouseClick(FindControl<QPushButton>(&*window, main_window::IDC_CLEAR_LOG), Qt::LeftButton);
  EXPECT_EQ(window->Pane()->toPlainText(), "");
  EXPECT_EQ(ovtest::ReadFileBytes(file), "kept\n");
}

TEST(MainWindow, ConnectFailAndDisconnectAgainstTheSimulator) {
  ovtest::SimProcess sim({"--listen", "127.0.0.1:0"});
  WindowFixture window;
  window->show();
  QLineEdit* address = window->AddressBox();
  QPushButton* button = window->ConnectButton();

  // A closed port: the failed endpoint stays until the next press releases it.
  address->setText(QString("127.0.0.1:%1").arg(ovtest::UnusedPort()));
  QTest::keyClick(address, Qt::Key_Return);
  ASSERT_TRUE(PaneShows(*window, "connect failed"));
  EXPECT_EQ(button->text(), "connect");
  // After a failure the press logs "disconnect" and the caption stays "connect".
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(PaneShows(*window, "disconnect"));
  EXPECT_EQ(button->text(), "connect");

  // Enter in the address box connects; the terminal's answers show in the pane.
  address->setText(QString::fromStdString(sim.Address()));
  QTest::keyClick(address, Qt::Key_Return);
  ASSERT_TRUE(PaneShows(*window, "connect success"));
  EXPECT_EQ(button->text(), "disconnect");
  const std::string request =
      "{\"type\":\"set_config_req\",\"version\":\"1.0\",\"seq\":0,\"cmd\":\"readmac\"}";
  // The length includes the NUL that c_str supplies, since each message sent to the terminal ends
  // in one.
  window->Session().SendToTerminal(request.c_str(), static_cast<int>(request.size()) + 1);
  ASSERT_TRUE(PaneShows(*window, "\"mac\":\t\"02:4F:56:00:00:01\""));
  EXPECT_TRUE(window->Pane()->toPlainText().contains("\t\"msg\":\t\"success\",\n"));

  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(ovtest::WaitUntil([&] {
    QCoreApplication::processEvents();
    return window->Pane()->toPlainText().endsWith("}\ndisconnect\n");
  }));
  EXPECT_EQ(button->text(), "connect");
  EXPECT_FALSE(window->Session().HasConnection());
  // Everything since the window opened, in order: the failed connect, its release and the connect
  // that worked.
  EXPECT_TRUE(
      window->Pane()->toPlainText().startsWith("connect failed\ndisconnect\nconnect success\n"));
}

TEST(MainWindow, DisconnectCaptionFollowsTheLanguageIndex) {
  ovtest::SimProcess sim({"--listen", "127.0.0.1:0"});
  WindowFixture window(kUiLanguageJapanese);
  window->AddressBox()->setText(QString::fromStdString(sim.Address()));
  // ToggleConnection is called directly, so the caption changes without showing the window.
  window->ToggleConnection();
  EXPECT_EQ(window->ConnectButton()->text(), "切断");
  window->ToggleConnection();
  EXPECT_EQ(window->ConnectButton()->text(), "接続");
}

TEST(MainWindow, EnterNeverClosesTheWindow) {
  WindowFixture window;
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&*window));
  // Return on the window and in a line edit neither closes it nor logs anything.
  QTest::keyClick(&*window, Qt::Key_Return);
  QTest::keyClick(FindControl<QLineEdit>(window->NormalPage(), 1014), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Pane()->toPlainText(), "");
}

struct AboutCase {
  uint16_t uiLanguage;
  const char* title;
  const char* version;
  const char* ok;
};

void PrintTo(const AboutCase& c, std::ostream* out) {
  // "0x%04X" gives six characters plus the NUL, which fits in 8 bytes.
  char id[8];
  snprintf(id, sizeof id, "0x%04X", c.uiLanguage);
  *out << id;
}

class AboutBoxTest : public testing::TestWithParam<AboutCase> {};

TEST_P(AboutBoxTest, OnF1AndTheButtonShowsNameAndVersionInTheUsersLanguage) {
  ovtest::FakeDialogs dialogs;
  QString title, version, ok;
  // RunModal returns at once in the fake, so the box's title and captions are read while it counts
  // as open.
  dialogs.onModal = [&](QWidget* box) {
    title = box->windowTitle();
    version = box->findChild<QLabel*>("about.version")->text();
    ok = box->findChild<QPushButton*>("about.ok")->text();
  };
  WindowFixture window(GetParam().uiLanguage);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&*window));
  QTest::keyClick(&*window, Qt::Key_F1);
  // F1 runs the about box once, and the button runs it a second time.
  EXPECT_EQ(dialogs.modalRuns, 1);
  EXPECT_EQ(title, QString::fromUtf8(GetParam().title));
  EXPECT_EQ(version, QString::fromUtf8(GetParam().version));
  EXPECT_EQ(ok, QString::fromUtf8(GetParam().ok));
  QTest::mouseClick(window->findChild<QPushButton*>("about.button"), Qt::LeftButton);
  EXPECT_EQ(dialogs.modalRuns, 2);
}

// The Japanese layout shows the Simplified Chinese texts with its own tool name.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AboutBoxTest,
    testing::Values(
        AboutCase{kUiLanguageUsEnglish, "About OVConfigTool", "OVConfigTool, Version 1.0", "OK"},
        AboutCase{kUiLanguageGerman, "About OVConfigTool", "OVConfigTool, Version 1.0", "OK"},
        AboutCase{kUiLanguageChinaChinese, "关于 OVConfigTool", "OVConfigTool，1.0 版", "确定"},
        AboutCase{kUiLanguageTaiwanChinese, "關於 OVConfigTool", "OVConfigTool，1.0 版", "確定"},
        AboutCase{kUiLanguageHongKongChinese, "關於 OVConfigTool", "OVConfigTool，1.0 版", "確定"},
        AboutCase{kUiLanguageJapanese, "关于 MZTool", "MZTool，1.0 版", "确定"}));

TEST(MainWindow, CalibrationSuccessShowsItsMessageBox) {
  ovtest::FakeDialogs dialogs;
  ovtest::LoopbackListener terminal;
  WindowFixture window;
  // The flag is set directly, without the debug page's toggle, so the notice comes from the
  // session alone.
  window->Session().CalibrationActive = 1;
  window->AddressBox()->setText(QString("127.0.0.1:%1").arg(terminal.Port()));
  window->ToggleConnection();
  ovtest::PeerConnection peer = terminal.Accept();
  // The code-page success text, ended by its NUL.
  ASSERT_TRUE(peer.Send(std::string("temp \xD0\xA3\xD7\xBC\xB3\xC9\xB9\xA6") + '\0'));
  ASSERT_TRUE(ovtest::WaitUntil([&] {
    QCoreApplication::processEvents();
    return !dialogs.messages.empty();
  }));
  EXPECT_EQ(dialogs.messages[0].caption, ApplicationName());
  EXPECT_EQ(dialogs.messages[0].text, "校准成功");
}

}  // namespace
