// The views of the adapter, language, LAN terminals and debug pages: captions
// and hidden controls per layout language, the fixed lists, the state the main
// window writes and reads, and button clicks reported by control ID.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTableView>
#include <QTest>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "fake_dialogs.h"
#include "views/adapter/DlgAdapter.h"
#include "views/common/view_support.h"
#include "views/debug/DlgDebug.h"
#include "views/debug/debug_ids.h"
#include "views/language/DlgLanguage.h"
#include "views/terminals/DlgDeviceInfo.h"
#include "views/terminals/terminal_list_model.h"
#include "widget_helpers.h"

namespace {

using L = LayoutLanguage;

constexpr LayoutLanguage kAllLayouts[] = {L::English, L::SimplifiedChinese, L::TraditionalChinese,
                                          L::Japanese};

enum class Page { Adapter, Language, Terminals, Debug };

// Gives the short lower-case name that the parameter printers and SCOPED_TRACE labels use. The
// switch covers all four enumerators, so "?" comes back only for a value cast into Page from
// outside them.
const char* PageName(Page page) {
  switch (page) {
    case Page::Adapter:
      return "adapter";
    case Page::Language:
      return "language";
    case Page::Terminals:
      return "terminals";
    case Page::Debug:
      return "debug";
  }
  return "?";
}

// Used the same way as PageName, for the layout part of test names and traces. "?" is reached only
// by an out-of-range LayoutLanguage value.
const char* LayoutName(LayoutLanguage layout) {
  switch (layout) {
    case L::English:
      return "English";
    case L::SimplifiedChinese:
      return "SimplifiedChinese";
    case L::TraditionalChinese:
      return "TraditionalChinese";
    case L::Japanese:
      return "Japanese";
  }
  return "?";
}

// Returns the page as a QWidget owned by the caller, so tests can look up children, show it and
// spy on it without knowing its class. Each page class takes the layout in its constructor. The
// trailing nullptr is reached only by a value outside the four enumerators.
std::unique_ptr<QWidget> MakePage(Page page, LayoutLanguage layout) {
  switch (page) {
    case Page::Adapter:
      return std::make_unique<DlgAdapter>(layout);
    case Page::Language:
      return std::make_unique<DlgLanguage>(layout);
    case Page::Terminals:
      return std::make_unique<DlgDeviceInfo>(layout);
    case Page::Debug:
      return std::make_unique<DlgDebug>(layout);
  }
  return nullptr;
}

// The text a control, label or group box shows.
QString ShownText(const QWidget& page, const QString& name) {
  // findChild searches all descendants by objectName and gives null when no match exists.
  // qobject_cast of null is null, so a missing name falls through every branch to the failure
  // below.
  auto* object = page.findChild<QObject*>(name);
  if (auto* group = qobject_cast<QGroupBox*>(object))
    return GroupTitle(group);
  if (auto* button = qobject_cast<QAbstractButton*>(object))
    return button->text();
  if (auto* label = qobject_cast<QLabel*>(object))
    return label->text();
  // A non-fatal failure, so the caller's EXPECT_EQ still runs and also reports the expected text
  // against the empty string returned here.
  ADD_FAILURE() << "no captioned widget named " << name.toStdString();
  return {};
}

// Collects the item texts in index order, so a whole list can be compared against an expected
// QStringList with its order included.
QStringList Items(const QComboBox& list) {
  QStringList items;
  for (int index = 0; index < list.count(); ++index)
    items << list.itemText(index);
  return items;
}

using ovtest::Click;
using ovtest::Control;

// ---- Captions -------------------------------------------------------------

struct CaptionCase {
  // Selects which page MakePage builds and in which layout, so one parameterized test covers every
  // page.
  Page page;
  LayoutLanguage layout;
  const char* name;  // objectName: the ID, "<ID>.label" or "group.<key>"
  // The expected caption as UTF-8. It is compared exactly, so trailing spaces such as the one in
  // "save " are part of the expectation.
  const char* text;
};

// gtest prints each parameter with this, giving failure messages like "adapter/English/1013"
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const CaptionCase& c) {
  return out << PageName(c.page) << '/' << LayoutName(c.layout) << '/' << c.name;
}

// Carries no state of its own. Each INSTANTIATE_TEST_SUITE_P below feeds it one table.
class CaptionTest : public testing::TestWithParam<CaptionCase> {};

// Builds a fresh page for every case, so a case never sees state left behind by another one.
TEST_P(CaptionTest, ShowsTheLayoutsText) {
  const CaptionCase& c = GetParam();
  auto page = MakePage(c.page, c.layout);
  // Both sides are decoded from UTF-8, so the tables' non-ASCII literals must be stored as UTF-8
  // in the source.
  EXPECT_EQ(ShownText(*page, QString::fromUtf8(c.name)), QString::fromUtf8(c.text));
}

// Adapter captions for each layout. A plain ID names the control itself, "<ID>.label" the label
// beside it and "group.<key>" a group box's title. Captions are read even from widgets the layout
// hides, such as 1011 and 1012.
const CaptionCase kAdapterCaptions[] = {
    {Page::Adapter, L::English, "1007", "green server"},
    {Page::Adapter, L::English, "1009", "Mobile PlatForm Communication Protocol"},
    {Page::Adapter, L::English, "1013", "save "},
    {Page::Adapter, L::English, "1026.label", "Interface"},
    {Page::Adapter, L::English, "1070.label", "Power type"},
    {Page::Adapter, L::English, "1071", "connect"},
    {Page::Adapter, L::English, "group.protocol", "protocol"},
    {Page::Adapter, L::English, "group.interface", "External Devices"},
    {Page::Adapter, L::English, "group.wifi", "Wifi configuration"},
    {Page::Adapter, L::SimplifiedChinese, "1008", "智能门禁后台通信协议"},
    {Page::Adapter, L::SimplifiedChinese, "1013", "保存设置"},
    {Page::Adapter, L::SimplifiedChinese, "1011", "f800"},
    {Page::Adapter, L::SimplifiedChinese, "1012", "3rd"},
    {Page::Adapter, L::SimplifiedChinese, "1064.label", "用户名"},
    {Page::Adapter, L::SimplifiedChinese, "1002.label", "第三方应用"},
    {Page::Adapter, L::SimplifiedChinese, "1078", "select app file"},
    {Page::Adapter, L::SimplifiedChinese, "1079", "update app file"},
    {Page::Adapter, L::SimplifiedChinese, "group.protocol", "协议"},
    {Page::Adapter, L::SimplifiedChinese, "group.interface", "第三方适配选项"},
    {Page::Adapter, L::TraditionalChinese, "1007", "綠色後台"},
    {Page::Adapter, L::TraditionalChinese, "1010", "弼馬溫"},
    {Page::Adapter, L::TraditionalChinese, "1013", "保存設置"},
    {Page::Adapter, L::TraditionalChinese, "1026.label", "選項適配"},
    {Page::Adapter, L::TraditionalChinese, "1069.label", "密碼"},
    {Page::Adapter, L::TraditionalChinese, "1071", "連接"},
    {Page::Adapter, L::TraditionalChinese, "group.protocol", "协议"},
    {Page::Adapter, L::TraditionalChinese, "group.interface", "第三方適配選項"},
    {Page::Adapter, L::TraditionalChinese, "group.wifi", "WiFi配置"},
    {Page::Adapter, L::Japanese, "1008", "DE Rodir"},
    {Page::Adapter, L::Japanese, "1009", "MZ Companion"},
    {Page::Adapter, L::Japanese, "1013", "保存"},
    {Page::Adapter, L::Japanese, "1064.label", "SSID"},
    {Page::Adapter, L::Japanese, "1070.label", "暗号化方式"},
    {Page::Adapter, L::Japanese, "1071", "接続"},
    {Page::Adapter, L::Japanese, "group.protocol", "接続先"},
    {Page::Adapter, L::Japanese, "group.wifi", "WiFi接続"},
};
// The "Adapter" prefix keeps these instances apart from the other pages' instances of the same
// test. gtest numbers each case by its index in the table.
INSTANTIATE_TEST_SUITE_P(Adapter, CaptionTest, testing::ValuesIn(kAdapterCaptions));

// English and Traditional Chinese get the Simplified Chinese layout of the
// language page, whose captions are English words.
const CaptionCase kLanguageCaptions[] = {
    {Page::Language, L::SimplifiedChinese, "1007", "中文-chinese"},
    {Page::Language, L::SimplifiedChinese, "1014", "save "},
    {Page::Language, L::SimplifiedChinese, "1001.label", "update ui res"},
    {Page::Language, L::SimplifiedChinese, "1052", "select ui file"},
    {Page::Language, L::SimplifiedChinese, "1051", "update ui file"},
    {Page::Language, L::English, "1007", "中文-chinese"},
    {Page::Language, L::English, "1008", "english"},
    {Page::Language, L::English, "1014", "save "},
    {Page::Language, L::TraditionalChinese, "1009", "3rd"},
    {Page::Language, L::TraditionalChinese, "1001.label", "update ui res"},
    {Page::Language, L::TraditionalChinese, "1051", "update ui file"},
    {Page::Language, L::Japanese, "1007", "日本語"},
    {Page::Language, L::Japanese, "1008", "英語"},
    {Page::Language, L::Japanese, "1009", "その他"},
    {Page::Language, L::Japanese, "1014", "保存"},
    {Page::Language, L::Japanese, "1001.label", "UIファイル"},
    {Page::Language, L::Japanese, "1052", "選択"},
    {Page::Language, L::Japanese, "1051", "更新"},
};
// The English and Traditional Chinese rows expect the same texts as the Simplified Chinese rows,
// for example "中文-chinese" for 1007. PageLayoutTest checks the same fallback from the Layout()
// side.
INSTANTIATE_TEST_SUITE_P(Language, CaptionTest, testing::ValuesIn(kLanguageCaptions));

// The terminals page hides nothing in any layout (PageVisibilityTest checks this), so every name
// listed here exists and is shown whatever the layout.
const CaptionCase kTerminalsCaptions[] = {
    {Page::Terminals, L::English, "1007", "select all"},
    {Page::Terminals, L::English, "1049", "save server config to select devices"},
    {Page::Terminals, L::English, "1001.label", "server IP"},
    {Page::Terminals, L::English, "1005", "auto copy SN to clipboard"},
    {Page::Terminals, L::SimplifiedChinese, "1008", "全不选"},
    {Page::Terminals, L::SimplifiedChinese, "1002.label", "服务器端口"},
    {Page::Terminals, L::SimplifiedChinese, "1050", "保存设置后重启设备"},
    {Page::Terminals, L::TraditionalChinese, "1008", "取消全選"},
    {Page::Terminals, L::TraditionalChinese, "1001.label", "服務器IP"},
    {Page::Terminals, L::TraditionalChinese, "1049", "批量保存服務器配置到選中設備"},
    {Page::Terminals, L::TraditionalChinese, "1005", "自動複製SN到剪切板"},
    {Page::Terminals, L::Japanese, "1007", "全てチェック"},
    {Page::Terminals, L::Japanese, "1002.label", "ポート番号"},
    {Page::Terminals, L::Japanese, "1049", "サーバー設定をデバイスにコピー"},
    {Page::Terminals, L::Japanese, "1050", "保存して再起動"},
};
// Registers the terminals captions under the "Terminals" prefix of CaptionTest.
INSTANTIATE_TEST_SUITE_P(Terminals, CaptionTest, testing::ValuesIn(kTerminalsCaptions));

// Every language but Japanese gets the debug page's default layout.
const CaptionCase kDebugCaptions[] = {
    {Page::Debug, L::English, "1031.label", "console"},
    {Page::Debug, L::English, "1034", "CORE"},
    {Page::Debug, L::English, "1037", "update log object"},
    {Page::Debug, L::English, "1040", "TAG open"},
    {Page::Debug, L::English, "1057", "update"},
    {Page::Debug, L::English, "1003", "start temp calibrate"},
    {Page::Debug, L::English, "group.log_objects", "debug log objects"},
    {Page::Debug, L::English, "group.log_tag", "LOG TAG"},
    {Page::Debug, L::English, "group.calibration", "Temp calibrate"},
    {Page::Debug, L::SimplifiedChinese, "1031.label", "console"},
    {Page::Debug, L::SimplifiedChinese, "1038", "save log to file"},
    {Page::Debug, L::SimplifiedChinese, "1042", "TAG close"},
    {Page::Debug, L::SimplifiedChinese, "group.log_tag", "LOG TAG"},
    {Page::Debug, L::TraditionalChinese, "1037", "update log object"},
    {Page::Debug, L::TraditionalChinese, "group.log_objects", "debug log objects"},
    {Page::Debug, L::Japanese, "1031.label", "コンソール"},
    {Page::Debug, L::Japanese, "1035", "ADAPTER"},
    {Page::Debug, L::Japanese, "1037", "デバッグ対象"},
    {Page::Debug, L::Japanese, "1038", "ファイルに保存"},
    {Page::Debug, L::Japanese, "1040", "TAG有効"},
    {Page::Debug, L::Japanese, "1042", "TAG無効"},
    {Page::Debug, L::Japanese, "1003", "start temp calibrate"},
    {Page::Debug, L::Japanese, "group.log_objects", "ログデバッグ"},
    {Page::Debug, L::Japanese, "group.log_tag", "ログTAG"},
    {Page::Debug, L::Japanese, "group.calibration", "Temp calibrate"},
};
// The Japanese rows for 1003 and group.calibration expect the same English texts as the default
// layout. ShownText reads captions of hidden widgets too, and kDebugHidden shows these are hidden
// in Japanese.
INSTANTIATE_TEST_SUITE_P(Debug, CaptionTest, testing::ValuesIn(kDebugCaptions));

// ---- Layout shown -----------------------------------------------------------

TEST(PageLayoutTest, LanguageAndDebugPagesFallBackToTheirExistingLayouts) {
  // asked is the layout passed to each page's constructor. languagePage and debugPage are what
  // that page then reports from Layout().
  struct Case {
    LayoutLanguage asked;
    LayoutLanguage languagePage;
    LayoutLanguage debugPage;
  };
  // The language page maps every layout but Japanese to Simplified Chinese, and the debug page
  // maps them to English. Japanese is the one layout both pages keep as asked.
  const Case cases[] = {
      {L::English, L::SimplifiedChinese, L::English},
      {L::SimplifiedChinese, L::SimplifiedChinese, L::English},
      {L::TraditionalChinese, L::SimplifiedChinese, L::English},
      {L::Japanese, L::Japanese, L::Japanese},
  };
  // SCOPED_TRACE tags every failure in the iteration with the asked layout, since the three
  // EXPECTs do not name it themselves.
  for (const Case& c : cases) {
    SCOPED_TRACE(LayoutName(c.asked));
    EXPECT_EQ(DlgLanguage(c.asked).Layout(), c.languagePage);
    EXPECT_EQ(DlgDebug(c.asked).Layout(), c.debugPage);
    // The adapter page has no fallback and reports exactly the layout it was built with, for all
    // four cases.
    EXPECT_EQ(DlgAdapter(c.asked).Layout(), c.asked);
  }
}

// ---- Hidden controls --------------------------------------------------------

struct HiddenCase {
  Page page;
  LayoutLanguage layout;
  const char* name;
  // The expected result of isHidden(), which reflects only the widget's own hide flag. The page is
  // never shown here, so isVisible() would be false for every widget and could not tell the cases
  // apart.
  bool hidden;
};

std::ostream& operator<<(std::ostream& out, const HiddenCase& c) {
  return out << PageName(c.page) << '/' << LayoutName(c.layout) << '/' << c.name;
}

class HiddenTest : public testing::TestWithParam<HiddenCase> {};

TEST_P(HiddenTest, FollowsTheLayout) {
  const HiddenCase& c = GetParam();
  auto page = MakePage(c.page, c.layout);
  auto* widget = page->findChild<QWidget*>(QString::fromUtf8(c.name));
  // A hidden control must still exist as a child of the page. Layouts hide widgets rather than
  // leave them out, so a null lookup is a failure, not a hidden result.
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->isHidden(), c.hidden);
}

// Hide flags per layout on the adapter page. A group and its members are listed separately because
// hiding a group box does not set isHidden() on its children.
const HiddenCase kAdapterHidden[] = {
    // 1007 and 1010 are left out of the Japanese layout only.
    {Page::Adapter, L::Japanese, "1007", true},
    {Page::Adapter, L::English, "1007", false},
    {Page::Adapter, L::TraditionalChinese, "1007", false},
    {Page::Adapter, L::Japanese, "1010", true},
    {Page::Adapter, L::SimplifiedChinese, "1010", false},
    {Page::Adapter, L::Japanese, "1008", false},
    {Page::Adapter, L::Japanese, "1009", false},
    // 1011 is hidden everywhere, 1012 shown in Simplified Chinese only.
    {Page::Adapter, L::English, "1011", true},
    {Page::Adapter, L::SimplifiedChinese, "1011", true},
    {Page::Adapter, L::TraditionalChinese, "1011", true},
    {Page::Adapter, L::Japanese, "1011", true},
    {Page::Adapter, L::English, "1012", true},
    {Page::Adapter, L::SimplifiedChinese, "1012", false},
    {Page::Adapter, L::TraditionalChinese, "1012", true},
    {Page::Adapter, L::Japanese, "1012", true},
    // The interface group is left out of the Japanese layout.
    {Page::Adapter, L::Japanese, "1026", true},
    {Page::Adapter, L::Japanese, "1026.label", true},
    {Page::Adapter, L::Japanese, "group.interface", true},
    {Page::Adapter, L::SimplifiedChinese, "1026", false},
    {Page::Adapter, L::English, "group.interface", false},
    // The Wi-Fi group is left out of the Simplified Chinese layout.
    {Page::Adapter, L::SimplifiedChinese, "1064", true},
    {Page::Adapter, L::SimplifiedChinese, "1064.label", true},
    {Page::Adapter, L::SimplifiedChinese, "1069", true},
    {Page::Adapter, L::SimplifiedChinese, "1070", true},
    {Page::Adapter, L::SimplifiedChinese, "1070.label", true},
    {Page::Adapter, L::SimplifiedChinese, "1071", true},
    {Page::Adapter, L::SimplifiedChinese, "group.wifi", true},
    {Page::Adapter, L::English, "1064", false},
    {Page::Adapter, L::TraditionalChinese, "1071", false},
    {Page::Adapter, L::Japanese, "group.wifi", false},
    // The application package controls exist in Simplified Chinese only.
    {Page::Adapter, L::SimplifiedChinese, "1002", false},
    {Page::Adapter, L::SimplifiedChinese, "1002.label", false},
    {Page::Adapter, L::SimplifiedChinese, "1078", false},
    {Page::Adapter, L::SimplifiedChinese, "1079", false},
    {Page::Adapter, L::English, "1002", true},
    {Page::Adapter, L::English, "1002.label", true},
    {Page::Adapter, L::TraditionalChinese, "1078", true},
    {Page::Adapter, L::Japanese, "1079", true},
};
// Registers the adapter hide flags under the "Adapter" prefix of HiddenTest.
INSTANTIATE_TEST_SUITE_P(Adapter, HiddenTest, testing::ValuesIn(kAdapterHidden));

// The calibration group is left out of the Japanese layout, with its controls.
const HiddenCase kDebugHidden[] = {
    {Page::Debug, L::Japanese, "group.calibration", true},
    {Page::Debug, L::Japanese, "1026", true},
    {Page::Debug, L::Japanese, "1001", true},
    {Page::Debug, L::Japanese, "1057", true},
    {Page::Debug, L::Japanese, "1003", true},
    {Page::Debug, L::Japanese, "group.log_tag", false},
    {Page::Debug, L::English, "group.calibration", false},
    {Page::Debug, L::English, "1001", false},
    {Page::Debug, L::English, "1003", false},
    {Page::Debug, L::SimplifiedChinese, "group.calibration", false},
    {Page::Debug, L::TraditionalChinese, "1057", false},
};
// Registers the debug page's hide flags under the "Debug" prefix of HiddenTest.
INSTANTIATE_TEST_SUITE_P(Debug, HiddenTest, testing::ValuesIn(kDebugHidden));

// Checks that the two pages hide nothing, in every layout, without naming each control.
TEST(PageVisibilityTest, LanguageAndTerminalsPagesHideNothing) {
  for (Page kind : {Page::Language, Page::Terminals}) {
    for (LayoutLanguage layout : kAllLayouts) {
      SCOPED_TRACE(std::string(PageName(kind)) + "/" + LayoutName(layout));
      auto page = MakePage(kind, layout);
      int controls = 0;
      for (QWidget* widget : page->findChildren<QWidget*>()) {
        bool isControl = false;
        // A name that parses as an integer is a control ID. "<ID>.label" fails toInt and is caught
        // by the endsWith test. Group boxes ("group.<key>") and internal widgets with other names,
        // such as a table's viewport, are skipped.
        widget->objectName().toInt(&isControl);
        if (!isControl && !widget->objectName().endsWith(QStringLiteral(".label")))
          continue;
        ++controls;
        EXPECT_FALSE(widget->isHidden()) << widget->objectName().toStdString();
      }
      // The fixed counts stop the loop from passing with nothing checked: a page whose widgets
      // lost their numeric names would find zero controls and fail here.
      EXPECT_EQ(controls, kind == Page::Language ? 8 : 10);
    }
  }
}

// ---- Fixed lists and control kinds -----------------------------------------

TEST(AdapterViewTest, InterfaceListIsEmptyUntilTheWindowFillsIt) {
  // An adapter page that FillInterfaceList has not filled yet.
  DlgAdapter page(L::English);
  auto& list = Control<QComboBox>(page, adapter_page::IDC_INTERFACE);
  EXPECT_EQ(list.count(), 0);
  // -1 is also what QComboBox gives as currentIndex for a list with no items.
  EXPECT_EQ(page.ReadState().interfaceIndex, -1);
}

TEST(AdapterViewTest, FillInterfaceListTakesTheItemsOfTheLanguageIndexAndSelectsTheFirst) {
  struct Case {
    int languageIndex;
    QStringList items;
  };
  // Keyed by the window's language index constants. The Japanese index gets the same items as
  // Traditional Chinese.
  const Case cases[] = {
      {kLanguageSimplifiedChinese, {"空", "韦根"}},
      {kLanguageTraditionalChinese, {"空", "韋根"}},
      {kLanguageEnglish, {"empty", "wiegand"}},
      {kLanguageJapanese, {"空", "韋根"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.languageIndex);
    // The list's language comes from the language index, not from the layout.
    DlgAdapter page(L::Japanese);
    auto& list = Control<QComboBox>(page, adapter_page::IDC_INTERFACE);
    // Fills with English first, so the second fill shows that items are replaced, not appended:
    // the count stays at two.
    page.FillInterfaceList(kLanguageEnglish);
    page.FillInterfaceList(c.languageIndex);
    EXPECT_EQ(Items(list), c.items);
    // Every fill selects the first item, so currentIndex is 0 and not -1 after it.
    EXPECT_EQ(list.currentIndex(), 0);
  }
}

TEST(AdapterViewTest, FillInterfaceListWithAnUnknownIndexLeavesTheListEmpty) {
  // -1 and 4 are taken as unknown indexes. The list stays empty instead of falling back to some
  // language's items.
  for (int languageIndex : {-1, 4}) {
    DlgAdapter page(L::English);
    page.FillInterfaceList(languageIndex);
    EXPECT_EQ(Control<QComboBox>(page, adapter_page::IDC_INTERFACE).count(), 0);
  }
}

// The two encryption types appear in every layout, including Simplified Chinese where the Wi-Fi
// group is hidden. No item is selected at first, and the list is not editable, so no other type
// can be typed in.
TEST(AdapterViewTest, EncryptionListHoldsBothTypesWithNoneSelected) {
  for (LayoutLanguage layout : kAllLayouts) {
    SCOPED_TRACE(LayoutName(layout));
    DlgAdapter page(layout);
    auto& list = Control<QComboBox>(page, adapter_page::IDC_WIFI_ENCRYPTION);
    EXPECT_EQ(Items(list), QStringList({"WPA", "WPA2PSK"}));
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(list.currentText(), QString());
    EXPECT_FALSE(list.isEditable());
  }
}

// The six protocol radios share one exclusive QButtonGroup, and each radio's group ID is its
// position: 1007 gives 0, 1009 gives 2 and 1012 gives 5. This is how ReadState's protocolIndex
// maps to a radio.
TEST(AdapterViewTest, ProtocolRadiosFormOneGroupWithTheProtocolIndexesAsIds) {
  DlgAdapter page(L::SimplifiedChinese);
  const int radios[] = {1007, 1008, 1009, 1010, 1011, 1012};
  auto& first = Control<QRadioButton>(page, radios[0]);
  QButtonGroup* group = first.group();
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->exclusive());
  for (int index = 0; index < 6; ++index) {
    auto& radio = Control<QRadioButton>(page, radios[index]);
    EXPECT_EQ(radio.group(), group);
    EXPECT_EQ(group->id(&radio), index);
  }
  // 1007 (ID 0) starts checked, so a new page reports protocol index 0.
  EXPECT_EQ(group->checkedId(), 0);
}

// The three language slots share one button group with IDs 0 to 2. Slot 1 starts checked, and
// ReadState then equals a value-initialized LanguagePageState.
TEST(LanguageViewTest, SlotsFormOneGroupWithTheLanguageIndexesAsIds) {
  DlgLanguage page(L::Japanese);
  auto& first = Control<QRadioButton>(page, language_page::IDC_SLOT_1);
  QButtonGroup* group = first.group();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->id(&first), 0);
  EXPECT_EQ(group->id(&Control<QRadioButton>(page, language_page::IDC_SLOT_2)), 1);
  EXPECT_EQ(group->id(&Control<QRadioButton>(page, language_page::IDC_SLOT_3)), 2);
  EXPECT_EQ(group->checkedId(), 0);
  EXPECT_EQ(page.ReadState(), LanguagePageState{});
}

// The list is editable but set to NoInsert, so a typed tag is used as the current text without
// being added. The five preset tags are in ascending order, and none is selected at first.
TEST(DebugViewTest, TagListHoldsTheFiveTagsSortedWithAnEmptyField) {
  DlgDebug page(L::English);
  auto& tags = Control<QComboBox>(page, debug_page::IDC_LOG_TAG);
  EXPECT_TRUE(tags.isEditable());
  EXPECT_EQ(tags.insertPolicy(), QComboBox::NoInsert);
  EXPECT_EQ(Items(tags), QStringList({"FSM_OVSDK", "FT", "OV_MGR", "OV_ZAVIZA", "PB"}));
  EXPECT_EQ(tags.currentIndex(), -1);
  EXPECT_EQ(tags.currentText(), QString());
}

TEST(DebugViewTest, TypedTagIsNotAddedToTheList) {
  DlgDebug page(L::English);
  page.show();
  auto& tags = Control<QComboBox>(page, debug_page::IDC_LOG_TAG);
  ASSERT_NE(tags.lineEdit(), nullptr);
  QTest::keyClicks(tags.lineEdit(), "MY_TAG");
  // With the default insert policy, Return would append the typed text as a sixth item. Under
  // NoInsert the count stays at 5, yet currentText keeps "MY_TAG".
  QTest::keyClick(tags.lineEdit(), Qt::Key_Return);
  EXPECT_EQ(tags.currentText(), QStringLiteral("MY_TAG"));
  EXPECT_EQ(tags.count(), 5);
}

// The sensor list holds one item and none is selected, in the default layout and in the Japanese
// layout alike, although the calibration group is hidden in the latter.
TEST(DebugViewTest, CalibrationSensorListIsDisabledWithItsOneItemUnselected) {
  for (LayoutLanguage layout : {L::English, L::Japanese}) {
    SCOPED_TRACE(LayoutName(layout));
    DlgDebug page(layout);
    auto& sensor = Control<QComboBox>(page, debug_page::IDC_CALIBRATION_SENSOR);
    EXPECT_EQ(Items(sensor), QStringList({"OF"}));
    EXPECT_FALSE(sensor.isEnabled());
    EXPECT_EQ(sensor.currentIndex(), -1);
    EXPECT_EQ(sensor.currentText(), QString());
  }
}

// The log file path is a read-only, frameless edit that only shows a path. The console is
// editable, and its label's buddy is the console edit, so the label's mnemonic moves focus there.
TEST(DebugViewTest, EditsAndCheckBoxesStartAsTheLayoutBringsThem) {
  DlgDebug page(L::English);
  auto& path = Control<QLineEdit>(page, debug_page::IDC_LOG_FILE_PATH);
  EXPECT_TRUE(path.isReadOnly());
  EXPECT_FALSE(path.hasFrame());
  EXPECT_EQ(path.text(), QString());
  auto& console = Control<QLineEdit>(page, debug_page::IDC_CONSOLE);
  EXPECT_FALSE(console.isReadOnly());
  EXPECT_TRUE(console.hasFrame());
  auto* consoleLabel = page.findChild<QLabel*>(LabelName(debug_page::IDC_CONSOLE));
  ASSERT_NE(consoleLabel, nullptr);
  EXPECT_EQ(consoleLabel->buddy(), &console);
  EXPECT_TRUE(Control<QLineEdit>(page, debug_page::IDC_CALIBRATION_VALUE).hasFrame());
  // The three log-object boxes all start unchecked.
  for (int id : {debug_page::IDC_LOG_CORE, debug_page::IDC_LOG_ADAPTER, debug_page::IDC_LOG_GUI}) {
    auto& box = Control<QCheckBox>(page, id);
    EXPECT_FALSE(box.isChecked()) << id;
  }
}

// Unlike the protocol and slot radios, checking one log-target box leaves the other checked.
TEST(DebugViewTest, LogTargetBoxesAreIndependent) {
  DlgDebug page(L::English);
  page.show();
  auto& core = Control<QCheckBox>(page, debug_page::IDC_LOG_CORE);
  auto& adapter = Control<QCheckBox>(page, debug_page::IDC_LOG_ADAPTER);
  Click(core);
  Click(adapter);
  EXPECT_TRUE(core.isChecked());
  EXPECT_TRUE(adapter.isChecked());
}

// Rows with only a device IP, as the refresh tick would add them.
void AddRows(DlgDeviceInfo& page, std::initializer_list<const char*> deviceIps) {
  // Only the added list is filled, so Apply appends rows and does not change or remove any.
  RowChanges changes;
  for (const char* deviceIp : deviceIps)
    changes.added.push_back({deviceIp, "", "", "", ""});
  page.ListModel()->Apply(changes);
}

// Reads the display text of one cell through the view's model, in the order the view shows the
// rows.
QString Cell(const QTableView& list, int row, int column) {
  return list.model()->index(row, column).data().toString();
}

// Column titles and widths are the same in every layout, so the titles are English even in the
// Chinese and Japanese layouts.
TEST(TerminalsViewTest, ListHasTheFiveColumnsWithTheirTitlesAndWidths) {
  struct Column {
    const char* title;
    int width;
  };
  const Column columns[] = {
      {"device ip", 100}, {"server ip", 200}, {"version", 70}, {"mac", 120}, {"type", 100},
  };
  for (LayoutLanguage layout : kAllLayouts) {
    SCOPED_TRACE(LayoutName(layout));
    DlgDeviceInfo page(layout);
    QTableView* list = page.TerminalList();
    ASSERT_NE(list, nullptr);
    // The list carries its control ID as its objectName, like the other controls.
    EXPECT_EQ(list->objectName(), QStringLiteral("1048"));
    // Fatal, because every later check reads headers and rows through list->model() and must be
    // reading the page's own model.
    ASSERT_EQ(list->model(), page.ListModel());
    ASSERT_EQ(list->model()->columnCount(), 5);
    for (int column = 0; column < 5; ++column) {
      EXPECT_EQ(list->model()->headerData(column, Qt::Horizontal).toString(),
                QString::fromUtf8(columns[column].title));
      // Every title is aligned left and vertically centered, taken from the model's header data
      // and not from the view.
      EXPECT_EQ(qvariant_cast<Qt::Alignment>(
                    list->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole)),
                Qt::AlignLeft | Qt::AlignVCenter);
      EXPECT_EQ(list->columnWidth(column), columns[column].width);
    }
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_TRUE(list->showGrid());
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    // With NoEditTriggers, cells cannot be edited from the view, and with SelectRows a click
    // selects the whole row.
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(list->isSortingEnabled());
  }
}

TEST(TerminalsViewTest, ClickingAColumnTitleLeavesTheRowOrder) {
  DlgDeviceInfo page(L::English);
  page.resize(800, 600);
  page.show();
  // Sorted by text, .10 would come before .9.
  AddRows(page, {"192.168.1.9", "192.168.1.10"});
  QHeaderView* header = page.TerminalList()->horizontalHeader();
  // Clicks twice on the first column's title, 10 pixels inside its start as mapped by
  // sectionViewportPosition, so the click lands on column 0 even if the header is scrolled.
  for (int click = 0; click < 2; ++click) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
  }
  EXPECT_EQ(Cell(*page.TerminalList(), 0, 0), QStringLiteral("192.168.1.9"));
  EXPECT_EQ(Cell(*page.TerminalList(), 1, 0), QStringLiteral("192.168.1.10"));
}

// The column titles appear with the page, as a row above the terminals, and
// the first terminal's row starts right below them.
TEST(TerminalsViewTest, ColumnTitlesStandAboveTheRowsOnceShown) {
  DlgDeviceInfo page(L::English);
  // The row is added before the page is shown, so the header and the row are laid out together
  // when the window first appears.
  AddRows(page, {"192.168.1.9"});
  page.resize(800, 600);
  page.show();
  // Waits for exposure so the header and viewport have real geometry before it is compared.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  QTableView* list = page.TerminalList();
  QHeaderView* header = list->horizontalHeader();
  ASSERT_TRUE(header->isVisible());
  // The header must be at least one text line tall, so the titles are not squeezed out of sight.
  EXPECT_GE(header->height(), header->fontMetrics().height());
  // QRect::bottom() is top + height − 1. With a header at top 0 and height 25, its bottom is 24
  // and the viewport must start at 25, with no gap and no overlap.
  EXPECT_EQ(list->viewport()->geometry().top(), header->geometry().bottom() + 1);
  // A click on the first row lands on it, not on the titles.
  const QModelIndex cell = list->model()->index(0, 1);
  // visualRect is in viewport coordinates, which is why the click goes to the viewport and not to
  // the table.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
  // Cell (0, 1) being selected shows the click reached row 0 instead of the header. With
  // SelectRows the whole row is selected.
  EXPECT_TRUE(list->selectionModel()->isSelected(cell));
}

TEST(TerminalsViewTest, PortBoxTakesOnlyTypedDigits) {
  DlgDeviceInfo page(L::English);
  page.show();
  auto& port = Control<QLineEdit>(page, terminals_page::IDC_SERVER_PORT);
  port.setFocus();
  // Letters, the minus sign and the space are dropped as they are typed, so "13a2-0 2" leaves the
  // digits 1, 3, 2, 0 and 2: "13202".
  QTest::keyClicks(&port, "13a2-0 2");
  EXPECT_EQ(port.text(), QStringLiteral("13202"));
  auto& ip = Control<QLineEdit>(page, terminals_page::IDC_SERVER_IP);
  // The IP box has no such filter, so the dots are kept.
  QTest::keyClicks(&ip, "10.0.0.5");
  EXPECT_EQ(ip.text(), QStringLiteral("10.0.0.5"));
}

TEST(TerminalsViewTest, SelectionActionsNeverStayCheckedNorExcludeEachOther) {
  DlgDeviceInfo page(L::English);
  page.show();
  auto& selectAll = Control<QRadioButton>(page, terminals_page::IDC_SELECT_ALL);
  auto& unselectAll = Control<QRadioButton>(page, terminals_page::IDC_UNSELECT_ALL);
  // Neither action takes part in auto-exclusion, so clicking one never unchecks the other through
  // Qt's radio-button grouping.
  EXPECT_FALSE(selectAll.autoExclusive());
  EXPECT_FALSE(unselectAll.autoExclusive());
  QSignalSpy spy(&page, SIGNAL(ButtonClicked(int)));
  Click(selectAll);
  Click(unselectAll);
  Click(selectAll);
  // Each click emits ButtonClicked once with its control ID: 1007 for select all and 1008 for
  // unselect all, in click order.
  ASSERT_EQ(spy.count(), 3);
  EXPECT_EQ(spy.at(0).at(0).toInt(), 1007);
  EXPECT_EQ(spy.at(1).at(0).toInt(), 1008);
  EXPECT_EQ(spy.at(2).at(0).toInt(), 1007);
  // After three clicks neither radio remains checked. They act as one-shot actions, not as lasting
  // choices.
  EXPECT_FALSE(selectAll.isChecked());
  EXPECT_FALSE(unselectAll.isChecked());
  auto& reboot = Control<QCheckBox>(page, terminals_page::IDC_REBOOT_AFTER_SAVE);
  auto& autoCopy = Control<QCheckBox>(page, terminals_page::IDC_AUTO_COPY_SN);
  EXPECT_FALSE(reboot.isChecked());
  EXPECT_FALSE(autoCopy.isChecked());
}

// In a dialog, an auto-default push button can become the default and be pressed by Return. This
// test checks that no page's buttons are set up that way, for every page and layout.
TEST(PageButtonsTest, NoPushButtonIsAnAutoDefault) {
  for (Page kind : {Page::Adapter, Page::Language, Page::Terminals, Page::Debug}) {
    for (LayoutLanguage layout : kAllLayouts) {
      auto page = MakePage(kind, layout);
      const auto buttons = page->findChildren<QPushButton*>();
      // Each page and layout must have at least one push button, so the inner loop never passes
      // without checking anything.
      EXPECT_FALSE(buttons.isEmpty()) << PageName(kind);
      for (QPushButton* button : buttons) {
        EXPECT_FALSE(button->autoDefault()) << PageName(kind) << '/' << LayoutName(layout) << '/'
                                            << button->objectName().toStdString();
      }
    }
  }
}

// ---- State written and read by the main window ------------------------------

struct AdapterStateCase {
  const char* what;
  LayoutLanguage layout;
  // Passed to WriteState: the protocol index, the interface index and a map from radio ID to
  // whether that radio is shown.
  AdapterPageState written;
  // What ReadState must report afterwards. Its map always names exactly 1008 to 1011, whatever the
  // written map named.
  AdapterPageState read;
};

TEST(AdapterViewTest, WriteStateThenReadState) {
  // IDs left out of the written map keep the layout's default. In English that is 1009 and 1010
  // shown and 1011 hidden, and in Japanese 1010 hidden. Indexes the page cannot show are read back
  // as −1, for example interface 2 in a two-item list or protocol 6.
  const AdapterStateCase cases[] = {
      {"every switchable radio shown",
       L::English,
       {3, 1, {{1008, true}, {1009, true}, {1010, true}, {1011, true}}},
       {3, 1, {{1008, true}, {1009, true}, {1010, true}, {1011, true}}}},
      {"every switchable radio hidden, no interface item",
       L::SimplifiedChinese,
       {5, -1, {{1008, false}, {1009, false}, {1010, false}, {1011, false}}},
       {5, -1, {{1008, false}, {1009, false}, {1010, false}, {1011, false}}}},
      {"1011 shown and 1008 hidden; 1009 and 1010 keep the layout's",
       L::English,
       {4, 0, {{1011, true}, {1008, false}}},
       {4, 0, {{1008, false}, {1009, true}, {1010, true}, {1011, true}}}},
      {"the Japanese layout keeps 1010 hidden when the map does not name it",
       L::Japanese,
       {1, 0, {{1011, true}, {1008, false}}},
       {1, 0, {{1008, false}, {1009, true}, {1010, false}, {1011, true}}}},
      {"1007 and 1012 are not the map's to change",
       L::English,
       {0, 1, {{1007, false}, {1012, true}}},
       {0, 1, {{1008, true}, {1009, true}, {1010, true}, {1011, false}}}},
      {"an interface item the list does not have selects none",
       L::English,
       {2, 2, {}},
       {2, -1, {{1008, true}, {1009, true}, {1010, true}, {1011, false}}}},
      {"a protocol index outside 0 to 5 checks no radio",
       L::English,
       {6, 0, {}},
       {-1, 0, {{1008, true}, {1009, true}, {1010, true}, {1011, false}}}},
  };
  for (const AdapterStateCase& c : cases) {
    SCOPED_TRACE(c.what);
    DlgAdapter page(c.layout);
    // Fills the English items ("empty", "wiegand") before writing, so interface indexes 0 and 1
    // exist and 2 does not.
    page.FillInterfaceList(kLanguageEnglish);
    page.WriteState(c.written);
    EXPECT_EQ(page.ReadState(), c.read);
  }
}

TEST(AdapterViewTest, WriteStateChecksTheProtocolRadioAndShowsWhatTheMapSays) {
  DlgAdapter page(L::English);
  page.FillInterfaceList(kLanguageEnglish);
  // Protocol 3 is the fourth radio, 1010, since 1007 is index 0. Interface −1 leaves the filled
  // list with no selection.
  page.WriteState({3, -1, {{1011, true}, {1008, false}}});
  EXPECT_TRUE(Control<QRadioButton>(page, 1010).isChecked());
  EXPECT_FALSE(Control<QRadioButton>(page, 1007).isChecked());
  EXPECT_FALSE(Control<QRadioButton>(page, 1011).isHidden());
  EXPECT_TRUE(Control<QRadioButton>(page, 1008).isHidden());
  EXPECT_FALSE(Control<QRadioButton>(page, 1009).isHidden());
  // 1012 is hidden in the English layout, and the map cannot change that.
  EXPECT_TRUE(Control<QRadioButton>(page, 1012).isHidden());
  auto& list = Control<QComboBox>(page, adapter_page::IDC_INTERFACE);
  EXPECT_EQ(list.currentIndex(), -1);
  EXPECT_EQ(list.currentText(), QString());

  // Protocol −1 must uncheck every radio, although the group is exclusive and otherwise keeps one
  // checked.
  page.WriteState({-1, 1, {}});
  for (int id = 1007; id <= 1012; ++id) {
    EXPECT_FALSE(Control<QRadioButton>(page, id).isChecked()) << id;
  }
  // Interface 1 selects the second English item.
  EXPECT_EQ(list.currentText(), QStringLiteral("wiegand"));
}

TEST(AdapterViewTest, ClickingARadioChangesTheProtocolIndex) {
  DlgAdapter page(L::English);
  page.show();
  // 1009 has group ID 2, so a user's click is read back as protocol index 2, and the exclusive
  // group unchecks 1007.
  Click(Control<QRadioButton>(page, 1009));
  EXPECT_EQ(page.ReadState().protocolIndex, 2);
  EXPECT_FALSE(Control<QRadioButton>(page, 1007).isChecked());
}

TEST(LanguageViewTest, WriteStateThenReadState) {
  struct Case {
    const char* what;
    LayoutLanguage layout;
    LanguagePageState written;
    // The slot expected to be checked, and the language index ReadState must report: −1 when none
    // is.
    int checked;  // the slot read back
    // The three slot captions expected on screen. An empty caption in the written state shows the
    // layout's own caption instead.
    const char* captions[3];
  };
  // Traditional Chinese falls back to the Simplified Chinese layout, so its unnamed third slot
  // shows "3rd". Index 3 is outside 0 to 2 and checks no slot.
  const Case cases[] = {
      {"slot 2 renamed",
       L::SimplifiedChinese,
       {2, {u"", u"", u"Deutsch"}},
       2,
       {"中文-chinese", "english", "Deutsch"}},
      {"slot 2 renamed in the Japanese layout",
       L::Japanese,
       {1, {u"", u"", u"Français"}},
       1,
       {"日本語", "英語", "Français"}},
      {"every slot renamed",
       L::English,
       {0, {u"Chinese", u"English", u"Deutsch"}},
       0,
       {"Chinese", "English", "Deutsch"}},
      {"a language index outside 0 to 2 checks no slot",
       L::TraditionalChinese,
       {3, {}},
       -1,
       {"中文-chinese", "english", "3rd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DlgLanguage page(c.layout);
    page.WriteState(c.written);
    const int slotIds[] = {language_page::IDC_SLOT_1, language_page::IDC_SLOT_2,
                           language_page::IDC_SLOT_3};
    for (int index = 0; index < 3; ++index) {
      auto& radio = Control<QRadioButton>(page, slotIds[index]);
      EXPECT_EQ(radio.text(), QString::fromUtf8(c.captions[index])) << index;
      EXPECT_EQ(radio.isChecked(), index == c.checked) << index;
    }
    // ReadState returns the captions exactly as written, empty strings included, and not the
    // layout captions shown in their place. Only the index is adjusted to what is checked.
    LanguagePageState expected = c.written;
    expected.languageIndex = c.checked;
    EXPECT_EQ(page.ReadState(), expected);
  }
}

TEST(LanguageViewTest, AnEmptyCaptionPutsTheLayoutsCaptionBack) {
  DlgLanguage page(L::Japanese);
  // Renames the third slot first, so the second write has to put the layout's caption back and not
  // just leave the label as it is.
  page.WriteState({2, {u"", u"", u"Deutsch"}});
  page.WriteState({2, {}});
  EXPECT_EQ(Control<QRadioButton>(page, language_page::IDC_SLOT_3).text(),
            QStringLiteral("その他"));
  // ReadState reports the empty captions that were written, not the "その他" shown on screen.
  EXPECT_EQ(page.ReadState(), (LanguagePageState{2, {}}));
}

TEST(TerminalsViewTest, WriteStateThenReadState) {
  // serverIp and serverPort are UTF-16 and shown in the two edits. The prefix and suffix are byte
  // strings with no edit checked here, so they are compared only through ReadState.
  const TerminalsPageState states[] = {
      {u"192.168.1.100", u"13202", "SN:", ";"},
      {u"", u"", "", ""},
      // Prefix and suffix are system code page bytes and are kept as they come.
      {u"server.example", u"8080", "\xD0\xF2\xC1\xD0\xBA\xC5", "\n"},
  };
  for (const TerminalsPageState& state : states) {
    // A new page for each state, so a field cannot pass by holding the previous state's value.
    DlgDeviceInfo page(L::TraditionalChinese);
    page.WriteState(state);
    EXPECT_EQ(Control<QLineEdit>(page, terminals_page::IDC_SERVER_IP).text(),
              FromU16(state.serverIp));
    EXPECT_EQ(Control<QLineEdit>(page, terminals_page::IDC_SERVER_PORT).text(),
              FromU16(state.serverPort));
    EXPECT_EQ(page.ReadState(), state);
  }
}

TEST(TerminalsViewTest, ReadStateTakesTypedTexts) {
  DlgDeviceInfo page(L::English);
  page.show();
  // The edits start empty, so the typed texts make up the whole values. The prefix and suffix come
  // from this WriteState, because nothing typed touches them.
  page.WriteState({u"", u"", "pre", "post"});
  QTest::keyClicks(&Control<QLineEdit>(page, terminals_page::IDC_SERVER_IP), "10.1.2.3");
  QTest::keyClicks(&Control<QLineEdit>(page, terminals_page::IDC_SERVER_PORT), "9000");
  EXPECT_EQ(page.ReadState(), (TerminalsPageState{u"10.1.2.3", u"9000", "pre", "post"}));
}

// ---- Clicks --------------------------------------------------------------------

struct ClickCase {
  Page page;
  LayoutLanguage layout;
  // The control whose click is expected to be reported. It must be shown in that page's layout.
  int id;
};

std::ostream& operator<<(std::ostream& out, const ClickCase& c) {
  return out << PageName(c.page) << '/' << LayoutName(c.layout) << '/' << c.id;
}

class ClickTest : public testing::TestWithParam<ClickCase> {};

// Builds the page, clicks one control the way a user does and checks that the page reports exactly
// that control's ID.
TEST_P(ClickTest, ReportsTheControlId) {
  const ClickCase& c = GetParam();
  ovtest::FakeDialogs dialogs;  // the package choosers open a file dialog
  auto page = MakePage(c.page, c.layout);
  page->show();
  // The page's ButtonClicked(int) signal carries the clicked control's ID. Radios, check boxes and
  // push buttons report through it alike.
  QSignalSpy spy(page.get(), SIGNAL(ButtonClicked(int)));
  auto& button = Control<QAbstractButton>(*page, c.id);
  // A hidden button cannot take a mouse click, so each case uses a layout that shows its control,
  // for example 1078 only in Simplified Chinese.
  ASSERT_TRUE(button.isVisible());
  Click(button);
  // Exactly one emission: a click must not be reported twice, for example once by the button and
  // once by its group.
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), c.id);
}

// The table mixes push buttons with radios, such as protocol radio 1009 in its exclusive group,
// and takes each page in at least two layouts.
const ClickCase kClicks[] = {
    {Page::Adapter, L::English, 1013},
    {Page::Adapter, L::TraditionalChinese, 1071},
    {Page::Adapter, L::SimplifiedChinese, 1078},
    {Page::Adapter, L::SimplifiedChinese, 1079},
    {Page::Adapter, L::Japanese, 1009},
    {Page::Language, L::SimplifiedChinese, 1014},
    {Page::Language, L::Japanese, 1052},
    {Page::Language, L::English, 1051},
    {Page::Language, L::English, 1008},
    {Page::Terminals, L::English, 1049},
    {Page::Terminals, L::Japanese, 1007},
    {Page::Terminals, L::SimplifiedChinese, 1008},
    {Page::Terminals, L::TraditionalChinese, 1005},
    {Page::Debug, L::English, 1037},
    {Page::Debug, L::English, 1038},
    {Page::Debug, L::Japanese, 1040},
    {Page::Debug, L::Japanese, 1042},
    {Page::Debug, L::SimplifiedChinese, 1057},
    {Page::Debug, L::English, 1003},
    {Page::Debug, L::English, 1034},
};
// Registers the click cases under the "Pages" prefix of ClickTest. Each case builds its own page
// and its own FakeDialogs.
INSTANTIATE_TEST_SUITE_P(Pages, ClickTest, testing::ValuesIn(kClicks));

}  // namespace
