// The configuration page's view: captions and arrangement per layout, what each
// layout hides, the option lists, and moving a ConfigForm in and out of the widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "views/common/view_support.h"
#include "views/config/DlgNormal.h"
#include "models/config/config_form.h"

using namespace config_page;

// Readable failure output for texts and whole forms.
static void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

// Prints every field so that a failed EXPECT_EQ on two forms shows which field differs. The eleven
// check-box fields come out as one run of 0/1 digits in the listed order, with no separators, so
// the n-th digit is the n-th field: for example "10000000000" means only resetDevice is set.
static void PrintTo(const ConfigForm& form, std::ostream* out) {
  // Converts the UTF-16 text through QString to UTF-8, so non-ASCII values such as the device name
  // print as readable text.
  auto text = [](const std::u16string& value) {
    return QString::fromStdU16String(value).toStdString();
  };
  *out << "{serverIp=" << text(form.serverIp) << " serverPort=" << text(form.serverPort)
       << " autoIp=" << form.autoIp << " staticIp=" << form.staticIp
       << " deviceIp=" << text(form.deviceIp) << " netmask=" << text(form.netmask)
       << " gateway=" << text(form.gateway) << " dns1=" << text(form.dns1)
       << " dns2=" << text(form.dns2) << " deviceName=" << text(form.deviceName)
       << " checks=" << form.resetDevice << form.preventDemolition << form.fireAlarm
       << form.lowPower << form.recordWithoutImage << form.icPassRecord << form.passRecordSwitch
       << form.recognitionSwitch << form.registerCodeSwitch << form.maskFlag << form.setConfigByQr
       << " volume=" << text(form.volume)
       << " lowPowerTriggerTime=" << text(form.lowPowerTriggerTime)
       << " nameDisplayKeepTime=" << text(form.nameDisplayKeepTime)
       << " icReadType=" << text(form.icReadType)
       << " tempWarningValue=" << text(form.tempWarningValue)
       << " maskPrompt=" << text(form.maskPrompt) << " recordUrl=" << text(form.recordUrl)
       << " live=" << form.liveDetectionIndex << " stranger=" << form.strangerAlertIndex
       << " timezone=" << form.timezoneIndex << " recordImageType=" << form.recordImageTypeIndex
       << " openDoorType=" << form.openDoorTypeIndex << "/" << text(form.openDoorTypeText)
       << " debugItems=" << form.liveDetectionDebugItems << " disabled=";
  // Each disabled id is followed by a comma, in the container's own iteration order.
  for (int id : form.disabled)
    *out << id << ",";
  *out << "}";
}

namespace {

// The group boxes' names, GroupName(key): other code finds them by these.
constexpr const char* kServerGroup = "server";
constexpr const char* kNetworkGroup = "network";
constexpr const char* kFunctionsGroup = "functions";
constexpr const char* kParametersGroup = "parameters";
constexpr const char* kDebugGroup = "debug";
constexpr const char* kOutsideSystemGroup = "outside_system";
// The order of these keys matches the order of LayoutCaptions::groupTitles. The caption test pairs
// kGroupKeys[i] with groupTitles[i], so reordering one without the other makes every title check
// compare the wrong group.
const char* const kGroupKeys[] = {kServerGroup,     kNetworkGroup, kFunctionsGroup,
                                  kParametersGroup, kDebugGroup,   kOutsideSystemGroup};

// The tests that must hold in every layout loop over all four of these.
constexpr LayoutLanguage kAllLayouts[] = {
    LayoutLanguage::English, LayoutLanguage::SimplifiedChinese, LayoutLanguage::TraditionalChinese,
    LayoutLanguage::Japanese};

// The literals in this file are UTF-8, so fromUtf8 is needed for the non-ASCII captions to compare
// equal to the widgets' texts.
QString U8(const char* text) {
  return QString::fromUtf8(text);
}

// Looks the control up by id and records a non-fatal failure if it is missing, but still returns
// the null pointer. Callers that must not go on without the control follow it with ASSERT_NE.
template <typename Widget>
Widget* Find(const QWidget& page, int id) {
  Widget* widget = FindControl<Widget>(&page, id);
  EXPECT_NE(widget, nullptr) << "control " << id;
  return widget;
}

// A label is found by its own object name, LabelName(id), and not through the control. Only edit
// boxes and lists are given label names in AllNames.
QLabel* FindLabel(const QWidget& page, int id) {
  QLabel* label = page.findChild<QLabel*>(LabelName(id));
  EXPECT_NE(label, nullptr) << "label of " << id;
  return label;
}

// Groups are found by GroupName(key), and the key is one of the six constants above.
QGroupBox* FindGroup(const QWidget& page, const char* key) {
  QGroupBox* group = page.findChild<QGroupBox*>(GroupName(key));
  EXPECT_NE(group, nullptr) << "group " << key;
  return group;
}

// ---------------------------------------------------------------------------
// Captions and arrangement.

struct IdCaption {
  int id;
  // UTF-8 text, exactly as the widget must show it after U8 conversion.
  const char* text;
};

// Holds one row per layout. ownCaptions are texts carried by the widgets themselves (buttons and
// check boxes). labels are texts of separate QLabel widgets, each paired with the id of the
// control they describe.
struct LayoutCaptions {
  LayoutLanguage layout;
  IdCaption ownCaptions[8];  // buttons and check boxes
  IdCaption labels[6];
  // Titles of the groups server, network, functions, parameters, debug, outside system.
  const char* groupTitles[6];
};

// Each layout row checks eight button or check-box captions, six labels and all six group titles.
// Ids here are written as plain numbers.
const LayoutCaptions kLayoutCaptions[] = {
    {LayoutLanguage::English,
     {{1018, "save config"},
      {1017, "reboot device"},
      {1058, "update config"},
      {1074, "set config"},
      {1012, "auto get IP"},
      {1013, "static IP"},
      {1021, "Screensaver(close screen)"},
      {1082, "set_config_by_qr_switch"}},
     {{1016, "IP Address"},
      {1020, "Terminal Name"},
      {1002, "Screen Turn off After(s)"},
      {1059, "temp warning value(℃)"},
      {1072, "Open door type"},
      {1065, "3rd API url"}},
     {"server config", "Terminal TCP/IP Settings", "function config",
      "Offline Parameters(Note:Setting will be overridden when Server online)", "debug function",
      "3rd API url settings"}},
    {LayoutLanguage::SimplifiedChinese,
     {{1018, "保存设置"},
      {1017, "重启设备"},
      {1058, "更新配置"},
      {1074, "保存参数"},
      {1012, "自动获取IP"},
      {1013, "静态IP"},
      {1021, "低功耗(息屏)"},
      {1082, "二维码修改配置"}},
     {{1016, "IP地址"},
      {1020, "设备名称"},
      {1002, "息屏触发时间(s)"},
      {1059, "温度报警阈值(℃)"},
      {1072, "开门类型"},
      {1065, "第三方接口地址"}},
     {"服务器设置", "设备IP设置", "功能配置", "离线参数（在线以后台下发为准）", "调试接口",
      "第三方接口地址设置"}},
    {LayoutLanguage::TraditionalChinese,
     {{1018, "保存設置"},
      {1017, "重啟設置"},
      {1058, "更新配置"},
      {1074, "保存参数"},
      {1012, "自動獲取IP"},
      {1013, "靜態IP"},
      {1021, "低功耗(息屏)"},
      {1082, "二维码修改配置"}},
     {{1016, "IP地址"},
      {1020, "設備名稱"},
      {1002, "息屏觸發時間(s)"},
      {1059, "溫度報警閾值(℃)"},
      {1072, "開門類型"},
      {1065, "第三方接口地址"}},
     {"服務器設置", "設備IP設置", "功能配置", "離線參數（在線以後台下發為準）", "調試接口",
      "第三方接口地址設置"}},
    {LayoutLanguage::Japanese,
     {{1018, "デバイスに保存"},
      {1017, "デバイス再起動"},
      {1058, "更新配置"},
      {1074, "設定値保存"},
      {1012, "DHCP"},
      {1013, "Static IP"},
      {1021, "画面節電（画面OFF）"},
      {1082, "QRで設定変更"}},
     {{1016, "ＩＰアドレス"},
      {1020, "デバイス名"},
      {1002, "画面OFF時間（s）"},
      {1059, "警告閾値(℃)"},
      {1072, "接点出力"},
      {1065, "URL"}},
     {"DE Rodirサーバー", "デバイスＩＰアドレス", "一般設定", "パラメータ", "デバイス情報",
      "外部システム連携"}},
};

// For each layout the test checks the captions, that Layout() reports the layout given to the
// constructor, that each label's buddy is the control with the same id, and each group title by
// position.
TEST(ConfigPageView, ShowsTheCaptionsOfItsLayout) {
  for (const LayoutCaptions& expected : kLayoutCaptions) {
    // The layout's integer value is traced, so a failure names the layout it happened in.
    SCOPED_TRACE(static_cast<int>(expected.layout));
    DlgNormal page(expected.layout);
    EXPECT_EQ(page.Layout(), expected.layout);
    for (const IdCaption& caption : expected.ownCaptions) {
      SCOPED_TRACE(caption.id);
      auto* button = Find<QAbstractButton>(page, caption.id);
      // ASSERT returns from the whole test body, so a missing button also stops the checks of the
      // layouts that follow.
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->text(), U8(caption.text));
    }
    for (const IdCaption& caption : expected.labels) {
      SCOPED_TRACE(caption.id);
      QLabel* label = FindLabel(page, caption.id);
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text(), U8(caption.text));
      // The buddy link lets the label's shortcut move focus to the field. Comparing with a direct
      // FindControl makes a missing control fail this expectation as a null pointer.
      EXPECT_EQ(label->buddy(), FindControl<QWidget>(&page, caption.id));
    }
    for (int i = 0; i < 6; ++i) {
      QGroupBox* group = FindGroup(page, kGroupKeys[i]);
      ASSERT_NE(group, nullptr);
      // Titles are read through GroupTitle and compared position by position with kGroupKeys, for
      // example index 5 against "outside_system".
      EXPECT_EQ(GroupTitle(group), U8(expected.groupTitles[i])) << kGroupKeys[i];
    }
  }
}

// Which group frames each control; "" for the buttons that stand outside the groups.
struct Placement {
  int id;
  // Used for the English and both Chinese layouts; "" means that no group frames the control.
  const char* groupElsewhere;
  // Used for the Japanese layout only.
  const char* groupJapanese;
};
// Only a few controls move between layouts. IDC_DEVICE_NAME sits under functions except in
// Japanese, where it is under parameters. IDC_SET_CONFIG stands outside the groups except in
// Japanese, where it joins debug.
const Placement kPlacements[] = {
    {IDC_SERVER_IP, kServerGroup, kServerGroup},
    {IDC_SERVER_PORT, kServerGroup, kServerGroup},
    {IDC_AUTO_IP, kNetworkGroup, kNetworkGroup},
    {IDC_STATIC_IP, kNetworkGroup, kNetworkGroup},
    {IDC_DEVICE_IP, kNetworkGroup, kNetworkGroup},
    {IDC_DNS2, kNetworkGroup, kNetworkGroup},
    {IDC_DEVICE_NAME, kFunctionsGroup, kParametersGroup},
    {IDC_RESET_DEVICE, kFunctionsGroup, kFunctionsGroup},
    {IDC_SET_CONFIG_BY_QR, kFunctionsGroup, kFunctionsGroup},
    {IDC_VOLUME, kParametersGroup, kParametersGroup},
    {IDC_TIMEZONE, kParametersGroup, kParametersGroup},
    {IDC_OPEN_DOOR_TYPE, kParametersGroup, kParametersGroup},
    {IDC_MASK_PROMPT, kParametersGroup, kParametersGroup},
    {IDC_GET_MAC, kDebugGroup, kDebugGroup},
    {IDC_UPDATE_CONFIG, kDebugGroup, kDebugGroup},
    {IDC_SET_CONFIG, "", kDebugGroup},
    {IDC_RECORD_URL, kOutsideSystemGroup, kOutsideSystemGroup},
    {IDC_SAVE_CONFIG, "", ""},
    {IDC_REBOOT, "", ""},
};

// In every layout, each listed control must lie inside exactly the expected group, and a labelled
// field's label must share the field's parent.
TEST(ConfigPageView, FramesEachControlInItsGroup) {
  for (LayoutLanguage layout : kAllLayouts) {
    SCOPED_TRACE(static_cast<int>(layout));
    DlgNormal page(layout);
    for (const Placement& placement : kPlacements) {
      SCOPED_TRACE(placement.id);
      // Picks the Japanese column only for the Japanese layout; every other layout uses
      // groupElsewhere.
      const std::string expected =
          layout == LayoutLanguage::Japanese ? placement.groupJapanese : placement.groupElsewhere;
      auto* control = Find<QWidget>(page, placement.id);
      ASSERT_NE(control, nullptr);
      std::string framedBy;
      // Scans all six groups with isAncestorOf. If groups were nested, the key listed later would
      // win.
      for (const char* key : kGroupKeys) {
        if (FindGroup(page, key)->isAncestorOf(control))
          framedBy = key;
      }
      // framedBy stays "" when no group holds the control, which matches the "" entries of the
      // table.
      EXPECT_EQ(framedBy, expected);
      // A field's label sits beside it, in the same group.
      if (QLabel* label = page.findChild<QLabel*>(LabelName(placement.id))) {
        // Checked only for controls that have a label: the label and its field share one parent
        // widget.
        EXPECT_EQ(label->parentWidget(), control->parentWidget());
      }
    }
  }
}

// Every control of the page, with its kind and (edit boxes) the characters it holds.
enum class Kind { Edit, CheckBox, List, Button };
// One entry per control; Kind picks the Qt class the control must be.
struct ControlKind {
  int id;
  Kind kind;
  int maxLength;  // edit boxes only; 32767 is Qt's unlimited
};
// Lists every control of the page. CreatesEveryControlAsItsKind, AllNames and the WriteForm test
// all walk it, so adding a control to the page means adding it here too.
const ControlKind kControlKinds[] = {
    {IDC_SERVER_IP, Kind::Edit, 31},
    {IDC_SERVER_PORT, Kind::Edit, 5},
    {IDC_AUTO_IP, Kind::CheckBox, 0},
    {IDC_STATIC_IP, Kind::CheckBox, 0},
    {IDC_DEVICE_IP, Kind::Edit, 31},
    {IDC_NETMASK, Kind::Edit, 31},
    {IDC_GATEWAY, Kind::Edit, 31},
    {IDC_DNS1, Kind::Edit, 31},
    {IDC_DNS2, Kind::Edit, 31},
    {IDC_DEVICE_NAME, Kind::Edit, 63},
    {IDC_RESET_DEVICE, Kind::CheckBox, 0},
    {IDC_PREVENT_DEMOLITION, Kind::CheckBox, 0},
    {IDC_FIRE_ALARM, Kind::CheckBox, 0},
    {IDC_LOW_POWER, Kind::CheckBox, 0},
    {IDC_RECORD_WITHOUT_IMAGE, Kind::CheckBox, 0},
    {IDC_IC_PASS_RECORD, Kind::CheckBox, 0},
    {IDC_PASS_RECORD_SWITCH, Kind::CheckBox, 0},
    {IDC_RECOGNITION_SWITCH, Kind::CheckBox, 0},
    {IDC_REGISTER_CODE_SWITCH, Kind::CheckBox, 0},
    {IDC_MASK_FLAG, Kind::CheckBox, 0},
    {IDC_SET_CONFIG_BY_QR, Kind::CheckBox, 0},
    {IDC_VOLUME, Kind::Edit, 63},
    {IDC_LIVE_DETECTION, Kind::List, 0},
    {IDC_STRANGER_ALERT, Kind::List, 0},
    {IDC_LOW_POWER_TRIGGER_TIME, Kind::Edit, 63},
    {IDC_NAME_DISPLAY_KEEP_TIME, Kind::Edit, 63},
    {IDC_IC_READ_TYPE, Kind::Edit, 63},
    {IDC_TIMEZONE, Kind::List, 0},
    {IDC_TEMP_WARNING_VALUE, Kind::Edit, 63},
    {IDC_RECORD_IMAGE_TYPE, Kind::List, 0},
    {IDC_OPEN_DOOR_TYPE, Kind::List, 0},
    {IDC_RECORD_URL, Kind::Edit, 127},
    {IDC_MASK_PROMPT, Kind::Edit, 32767},
    {IDC_SAVE_CONFIG, Kind::Button, 0},
    {IDC_SET_CONFIG, Kind::Button, 0},
    {IDC_REBOOT, Kind::Button, 0},
    {IDC_GET_MAC, Kind::Button, 0},
    {IDC_GET_UUID, Kind::Button, 0},
    {IDC_GET_SS_SN, Kind::Button, 0},
    {IDC_GET_CONFIG, Kind::Button, 0},
    {IDC_UPDATE_CONFIG, Kind::Button, 0},
};

// On a fresh English page, each control must have its class and edit limit, be empty or unchecked,
// and be enabled. Buttons must also be reachable through Button(id).
TEST(ConfigPageView, CreatesEveryControlAsItsKind) {
  // Inside a dialog a push button would be an automatic default, taking Enter.
  QDialog dialog;
  // The dialog owns the page as its child and deletes it with itself, so the page needs no delete
  // here.
  auto* pageInDialog = new DlgNormal(LayoutLanguage::English, &dialog);
  const DlgNormal& page = *pageInDialog;
  for (const ControlKind& expected : kControlKinds) {
    SCOPED_TRACE(expected.id);
    auto* control = Find<QWidget>(page, expected.id);
    ASSERT_NE(control, nullptr);
    switch (expected.kind) {
      case Kind::Edit: {
        auto* edit = qobject_cast<QLineEdit*>(control);
        ASSERT_NE(edit, nullptr);
        // Compares the limit exactly, for example 5 for the server port, 31 for IP fields and
        // 32767 (no limit set) for the mask prompt.
        EXPECT_EQ(edit->maxLength(), expected.maxLength);
        EXPECT_EQ(edit->text(), QString());
        break;
      }
      case Kind::CheckBox: {
        auto* checkBox = qobject_cast<QCheckBox*>(control);
        ASSERT_NE(checkBox, nullptr);
        EXPECT_FALSE(checkBox->isChecked());
        break;
      }
      case Kind::List:
        ASSERT_NE(qobject_cast<QComboBox*>(control), nullptr);
        break;
      case Kind::Button: {
        auto* button = qobject_cast<QPushButton*>(control);
        ASSERT_NE(button, nullptr);
        // Button(id) must return the very widget that the id lookup finds.
        EXPECT_EQ(page.Button(expected.id), button);
        // With autoDefault off, pressing Enter in a dialog does not trigger any of these buttons.
        EXPECT_FALSE(button->autoDefault());
        break;
      }
    }
    EXPECT_TRUE(control->isEnabled());
  }
  // Button gives nullptr for an id that belongs to an edit box, and for 1003, an id none of these
  // tables list.
  EXPECT_EQ(page.Button(IDC_SERVER_IP), nullptr);
  EXPECT_EQ(page.Button(1003), nullptr);

  // Only the open door type takes typing, up to 127 characters.
  auto* openDoorType = Find<QComboBox>(page, IDC_OPEN_DOOR_TYPE);
  // ASSERT here, because lineEdit() is dereferenced on the next line and is null for a
  // non-editable combo box.
  ASSERT_TRUE(openDoorType->isEditable());
  EXPECT_EQ(openDoorType->lineEdit()->maxLength(), 127);
  // With NoInsert, pressing Return in the edit box does not add the typed text as a new item;
  // TypingIntoTheOpenDoorTypeAddsNoItem relies on this.
  EXPECT_EQ(openDoorType->insertPolicy(), QComboBox::NoInsert);
  // The other four lists only allow choosing an item.
  for (int id : {IDC_LIVE_DETECTION, IDC_STRANGER_ALERT, IDC_TIMEZONE, IDC_RECORD_IMAGE_TYPE}) {
    EXPECT_FALSE(Find<QComboBox>(page, id)->isEditable()) << id;
  }
}

// ---------------------------------------------------------------------------
// Visibility.

// Every object name the page gives a control, a label or a group.
std::vector<QString> AllNames() {
  // Rebuilds the names the page gives: ControlName for every control, LabelName for edit boxes and
  // lists only, and GroupName for the six groups. The expected sets below show their form, such as
  // "1065", "1065.label" and "group.outside_system".
  std::vector<QString> names;
  for (const ControlKind& control : kControlKinds) {
    names.push_back(ControlName(control.id));
    if (control.kind == Kind::Edit || control.kind == Kind::List) {
      names.push_back(LabelName(control.id));
    }
  }
  for (const char* key : kGroupKeys)
    names.push_back(GroupName(key));
  return names;
}

// isHidden reports a widget's own hidden state and not an ancestor's. A control inside a hidden
// group is therefore listed only if it is hidden itself, which is why the expected sets name a
// group and its contents separately.
std::set<QString> HiddenNames(const DlgNormal& page) {
  std::set<QString> hidden;
  for (const QString& name : AllNames()) {
    QWidget* widget = page.findChild<QWidget*>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    if (widget && widget->isHidden())
      hidden.insert(name);
  }
  return hidden;
}

// The set is sorted, so equal sets give equal strings, and a failure prints both lists readably.
// Each name is followed by a space, including the last.
std::string Join(const std::set<QString>& names) {
  std::string joined;
  for (const QString& name : names)
    joined += name.toStdString() + " ";
  return joined;
}

struct LayoutHidden {
  LayoutLanguage layout;
  std::set<QString> hidden;
};

// English and Traditional Chinese hide the same eight names. Simplified Chinese keeps 1065 and the
// outside-system group shown. Japanese hides a different set, including 1058 and 1030.
TEST(ConfigPageView, HidesWhatEachLayoutHides) {
  const LayoutHidden cases[] = {
      {LayoutLanguage::English,
       {"1074", "1065", "1065.label", "group.outside_system", "1081", "1082", "1073",
        "1073.label"}},
      {LayoutLanguage::SimplifiedChinese, {"1074", "1081", "1082", "1073", "1073.label"}},
      {LayoutLanguage::TraditionalChinese,
       {"1074", "1065", "1065.label", "group.outside_system", "1081", "1082", "1073",
        "1073.label"}},
      {LayoutLanguage::Japanese, {"1058", "1030", "1030.label", "1075", "1073", "1073.label"}},
  };
  for (const LayoutHidden& expected : cases) {
    SCOPED_TRACE(static_cast<int>(expected.layout));
    DlgNormal page(expected.layout);
    // The page is shown before the check, and the expected sets list only what stays hidden once
    // it is.
    page.show();
    EXPECT_EQ(Join(HiddenNames(page)), Join(expected.hidden));

    // Filling the page and writing a form changes nothing about it.
    page.FillOptionLists(kLanguageEnglish);
    ConfigForm form = InitialConfigForm();
    form.maskFlag = true;
    form.recordUrl = u"http://10.1.1.1/r";
    form.recordImageTypeIndex = 2;
    page.WriteForm(form);
    EXPECT_EQ(Join(HiddenNames(page)), Join(expected.hidden));
  }
}

// ---------------------------------------------------------------------------
// Option lists.

std::vector<QString> Items(const QComboBox& list) {
  std::vector<QString> items;
  for (int i = 0; i < list.count(); ++i)
    items.push_back(list.itemText(i));
  return items;
}

// Converts each UTF-8 literal with U8, giving the same form as Items for comparison.
std::vector<QString> Texts(std::initializer_list<const char*> texts) {
  std::vector<QString> result;
  for (const char* text : texts)
    result.push_back(U8(text));
  return result;
}

// One case for each list language index passed to FillOptionLists.
struct LanguageLists {
  int languageIndex;
  LayoutLanguage layout;  // the layout is independent of the lists' language
  std::vector<QString> liveDetection, strangerAlert, recordImageType, openDoorType;
};

// Before the fill, only the time-zone list has items and none is selected. After
// FillOptionLists(index), the four other lists hold that language's items, and the page reads back
// as the initial form.
TEST(ConfigPageView, FillsTheOptionListsOfTheLanguage) {
  // Indexes and layouts are paired across languages, for example index 2 with the Japanese layout.
  // This shows that the item texts follow the index and not the layout.
  const LanguageLists cases[] = {
      {0, LayoutLanguage::English, Texts({"默认参数", "关闭活体", "宽松版活体", "严格版活体"}),
       Texts({"默认参数", "关闭", "打开"}),
       Texts({"默认参数", "FD image", "FR image", "whole picture"}),
       Texts({"人脸", "人脸或IC卡", "人脸+IC卡", "温度", "只测温，高温报警", "温度+人脸或IC卡",
              "温度2陌生人不开门"})},
      {1, LayoutLanguage::Japanese, Texts({"默認參數", "關閉活體", "寬鬆版活體", "嚴格版活體"}),
       Texts({"默認參數", "關閉", "打開"}),
       Texts({"默認參數", "FD image", "FR image", "whole picture"}),
       Texts({"人臉", "人臉或IC卡", "人臉+IC卡", "溫度", "只測溫，高溫報警", "溫度+人臉或IC卡",
              "溫度2陌生人不開門"})},
      {2, LayoutLanguage::Japanese,
       Texts({"Default", "Disable Live Detection", "Against Screen Replay",
              "Against Screen Replay & Paper Photographs"}),
       Texts({"default", "close", "open"}),
       Texts({"Default", "FD image", "FR image", "whole picture"}),
       Texts({"Face", "Face or IC card", "Face + IC card", "Temperature",
              "Only temperature measurement, the high temperature alarm",
              "Temperature + face or IC card", "Temperature 2 Strangers don't open the door"})},
      {3, LayoutLanguage::English,
       Texts({"デフォルト", "なりすまし防止OFF", "なりすまし防止（優しい版）",
              "なりすまし防止（厳しい版）"}),
       Texts({"デフォルト", "無効", "有効"}),
       Texts({"デフォルト", "FD image", "FR image", "whole picture"}),
       Texts({"顔", "顔 or ICカード", "顔+ICカード", "温度(正常)", "温度(異常)",
              "温度＋顔 or ICカード", "温度＋顔 or ICカード(未登録者測定)"})},
  };
  // 23 fixed items that run 8 to 11, wrap to -11, and go up to 7. Index 15 is "0" and index 22 is
  // "7", which FullForm and the WriteForm test rely on.
  const std::vector<QString> timezones =
      Texts({"8",  "9",  "10", "11", "-11", "-10", "-9", "-8", "-7", "-6", "-5", "-4",
             "-3", "-2", "-1", "0",  "1",   "2",   "3",  "4",  "5",  "6",  "7"});
  for (const LanguageLists& expected : cases) {
    SCOPED_TRACE(expected.languageIndex);
    DlgNormal page(expected.layout);
    auto* live = Find<QComboBox>(page, IDC_LIVE_DETECTION);
    auto* stranger = Find<QComboBox>(page, IDC_STRANGER_ALERT);
    auto* recordImage = Find<QComboBox>(page, IDC_RECORD_IMAGE_TYPE);
    auto* openDoor = Find<QComboBox>(page, IDC_OPEN_DOOR_TYPE);
    auto* timezone = Find<QComboBox>(page, IDC_TIMEZONE);

    // As the layout creates them: only the time zones, without selection.
    EXPECT_EQ(live->count(), 0);
    EXPECT_EQ(stranger->count(), 0);
    EXPECT_EQ(recordImage->count(), 0);
    EXPECT_EQ(openDoor->count(), 0);
    EXPECT_EQ(Items(*timezone), timezones);
    EXPECT_EQ(timezone->currentIndex(), -1);

    page.FillOptionLists(expected.languageIndex);
    EXPECT_EQ(Items(*live), expected.liveDetection);
    EXPECT_EQ(Items(*stranger), expected.strangerAlert);
    EXPECT_EQ(Items(*recordImage), expected.recordImageType);
    EXPECT_EQ(Items(*openDoor), expected.openDoorType);
    // After the fill, the first three lists select their first item. The open-door list has no
    // selection and an empty edit text. The time zones keep their items and stay at -1.
    EXPECT_EQ(live->currentIndex(), 0);
    EXPECT_EQ(stranger->currentIndex(), 0);
    EXPECT_EQ(recordImage->currentIndex(), 0);
    EXPECT_EQ(openDoor->currentIndex(), -1);
    EXPECT_EQ(openDoor->currentText(), QString());
    EXPECT_EQ(Items(*timezone), timezones);
    EXPECT_EQ(timezone->currentIndex(), -1);
    // Checks the worked value: the zero offset sits at index 15.
    EXPECT_EQ(timezone->itemText(15), "0");

    // The page after the fill is the initial form.
    EXPECT_EQ(page.ReadForm(), InitialConfigForm());
  }
}

// ---------------------------------------------------------------------------
// Moving a form in and out.

// Every field different from the initial form, each text distinct.
ConfigForm FullForm() {
  // Sets every field away from the initial form. All eleven switches and both IP-mode boxes are
  // on, and each list index points at the last or a late item.
  ConfigForm form;
  form.serverIp = u"server.example.net";
  form.serverPort = u"13203";
  form.autoIp = true;
  form.staticIp = true;
  form.deviceIp = u"192.168.10.21";
  form.netmask = u"255.255.254.0";
  form.gateway = u"192.168.10.1";
  form.dns1 = u"8.8.8.8";
  form.dns2 = u"1.1.1.1";
  form.deviceName = u"正门 Gate-1";
  form.resetDevice = true;
  form.preventDemolition = true;
  form.fireAlarm = true;
  form.lowPower = true;
  form.recordWithoutImage = true;
  form.icPassRecord = true;
  form.passRecordSwitch = true;
  form.recognitionSwitch = true;
  form.registerCodeSwitch = true;
  form.maskFlag = true;
  form.setConfigByQr = true;
  form.volume = u"80";
  form.lowPowerTriggerTime = u"30";
  form.nameDisplayKeepTime = u"1500";
  form.icReadType = u"2";
  form.tempWarningValue = u"37.3";
  form.maskPrompt = u"mask mode 1";
  form.recordUrl = u"http://10.0.0.5:8080/record";
  form.liveDetectionDebugItems = true;
  // Index 6 is the seventh item, which exists only because liveDetectionDebugItems adds three
  // items after the four base ones. It reads as "live type 4".
  form.liveDetectionIndex = 6;
  form.strangerAlertIndex = 2;
  form.timezoneIndex = 22;
  form.recordImageTypeIndex = 3;
  form.openDoorTypeIndex = 5;
  // Matches the English item at index 5, so the index and the edit text agree.
  form.openDoorTypeText = u"Temperature + face or IC card";
  // Mixes edit boxes, lists and a check box, so the enabled state is tested for each kind.
  form.disabled = {IDC_DEVICE_IP,   IDC_NETMASK,     IDC_GATEWAY,        IDC_DNS1,
                   IDC_DNS2,        IDC_DEVICE_NAME, IDC_LIVE_DETECTION, IDC_OPEN_DOOR_TYPE,
                   IDC_MASK_PROMPT, IDC_MASK_FLAG};
  return form;
}

// Writing the full form must set every text, selection, check state and enabled state without
// emitting ButtonClicked.
TEST(ConfigPageView, WriteFormPutsEachValueIntoItsControl) {
  DlgNormal page(LayoutLanguage::English);
  page.FillOptionLists(kLanguageEnglish);
  // The spy counts ButtonClicked; filling controls from code must report no command.
  QSignalSpy clicks(&page, &DlgNormal::ButtonClicked);
  page.WriteForm(FullForm());
  EXPECT_EQ(clicks.count(), 0);

  const std::pair<int, const char16_t*> texts[] = {
      {IDC_SERVER_IP, u"server.example.net"},
      {IDC_SERVER_PORT, u"13203"},
      {IDC_DEVICE_IP, u"192.168.10.21"},
      {IDC_NETMASK, u"255.255.254.0"},
      {IDC_GATEWAY, u"192.168.10.1"},
      {IDC_DNS1, u"8.8.8.8"},
      {IDC_DNS2, u"1.1.1.1"},
      {IDC_DEVICE_NAME, u"正门 Gate-1"},
      {IDC_VOLUME, u"80"},
      {IDC_LOW_POWER_TRIGGER_TIME, u"30"},
      {IDC_NAME_DISPLAY_KEEP_TIME, u"1500"},
      {IDC_IC_READ_TYPE, u"2"},
      {IDC_TEMP_WARNING_VALUE, u"37.3"},
      {IDC_MASK_PROMPT, u"mask mode 1"},
      {IDC_RECORD_URL, u"http://10.0.0.5:8080/record"},
  };
  for (const auto& [id, text] : texts) {
    EXPECT_EQ(Find<QLineEdit>(page, id)->text(), QString::fromStdU16String(text)) << id;
  }
  // Index 6 becomes "live type 4": items 4, 5 and 6 are "live type 2", "3" and "4".
  EXPECT_EQ(Find<QComboBox>(page, IDC_LIVE_DETECTION)->currentText(), "live type 4");
  EXPECT_EQ(Find<QComboBox>(page, IDC_STRANGER_ALERT)->currentText(), "open");
  // Time-zone index 22 is the last item, "7".
  EXPECT_EQ(Find<QComboBox>(page, IDC_TIMEZONE)->currentText(), "7");
  EXPECT_EQ(Find<QComboBox>(page, IDC_RECORD_IMAGE_TYPE)->currentText(), "whole picture");
  EXPECT_EQ(Find<QComboBox>(page, IDC_OPEN_DOOR_TYPE)->currentIndex(), 5);
  EXPECT_EQ(Find<QComboBox>(page, IDC_OPEN_DOOR_TYPE)->currentText(),
            "Temperature + face or IC card");
  // A control must be enabled exactly when its id is missing from FullForm().disabled. Every check
  // box must be checked, since FullForm sets all thirteen box fields.
  for (const ControlKind& control : kControlKinds) {
    const bool disabled = FullForm().disabled.count(control.id) != 0;
    EXPECT_EQ(Find<QWidget>(page, control.id)->isEnabled(), !disabled) << control.id;
    if (control.kind == Kind::CheckBox) {
      EXPECT_TRUE(Find<QCheckBox>(page, control.id)->isChecked()) << control.id;
    }
  }
}

// One check box on at a time: each box must carry its own field.
TEST(ConfigPageView, EachCheckBoxCarriesItsOwnField) {
  // Member pointers pair each box id with the field it must carry; the test walks this table
  // twice.
  const std::pair<int, bool ConfigForm::*> boxes[] = {
      {IDC_AUTO_IP, &ConfigForm::autoIp},
      {IDC_STATIC_IP, &ConfigForm::staticIp},
      {IDC_RESET_DEVICE, &ConfigForm::resetDevice},
      {IDC_PREVENT_DEMOLITION, &ConfigForm::preventDemolition},
      {IDC_FIRE_ALARM, &ConfigForm::fireAlarm},
      {IDC_LOW_POWER, &ConfigForm::lowPower},
      {IDC_RECORD_WITHOUT_IMAGE, &ConfigForm::recordWithoutImage},
      {IDC_IC_PASS_RECORD, &ConfigForm::icPassRecord},
      {IDC_PASS_RECORD_SWITCH, &ConfigForm::passRecordSwitch},
      {IDC_RECOGNITION_SWITCH, &ConfigForm::recognitionSwitch},
      {IDC_REGISTER_CODE_SWITCH, &ConfigForm::registerCodeSwitch},
      {IDC_MASK_FLAG, &ConfigForm::maskFlag},
      {IDC_SET_CONFIG_BY_QR, &ConfigForm::setConfigByQr},
  };
  // The lists are filled once, outside the loop, and each iteration writes a fresh form over them.
  DlgNormal page(LayoutLanguage::Japanese);
  page.FillOptionLists(kLanguageJapanese);
  for (const auto& [id, field] : boxes) {
    SCOPED_TRACE(id);
    // Written through the form ...
    ConfigForm form = InitialConfigForm();
    // Only this one field is true; every other box field keeps its initial value.
    form.*field = true;
    page.WriteForm(form);
    for (const auto& [otherId, otherField] : boxes) {
      // Exactly one box may be checked, which catches two boxes wired to one field or two boxes
      // swapped.
      EXPECT_EQ(Find<QCheckBox>(page, otherId)->isChecked(), otherId == id) << otherId;
    }
    // ... and read from the box alone.
    page.WriteForm(InitialConfigForm());
    Find<QCheckBox>(page, id)->setChecked(true);
    EXPECT_EQ(page.ReadForm(), form);
  }
}

TEST(ConfigPageView, ReadFormReadsWhatTheUserEntered) {
  // The window is declared before the page, so the page is destroyed first and leaves the window.
  // The other order would have the window delete a stack object it adopted at setParent.
  QWidget window;
  DlgNormal page(LayoutLanguage::SimplifiedChinese);
  page.FillOptionLists(kLanguageSimplifiedChinese);
  page.show();
  // keyClicks types one character at a time through the edit's input rules, unlike setText.
  QTest::keyClicks(Find<QLineEdit>(page, IDC_SERVER_IP), "10.0.0.2");
  QTest::keyClicks(Find<QLineEdit>(page, IDC_SERVER_PORT), "8080");
  QTest::keyClicks(Find<QLineEdit>(page, IDC_DNS2), "4.4.4.4");
  QTest::keyClicks(Find<QLineEdit>(page, IDC_TEMP_WARNING_VALUE), "37.5");
  // click() turns the box from unchecked to checked, so fireAlarm is expected to read true.
  Find<QCheckBox>(page, IDC_FIRE_ALARM)->click();
  Find<QComboBox>(page, IDC_STRANGER_ALERT)->setCurrentIndex(1);
  Find<QComboBox>(page, IDC_TIMEZONE)->setCurrentIndex(15);
  // A field disabled by hand shows up in ReadForm as its id in disabled.
  Find<QLineEdit>(page, IDC_VOLUME)->setEnabled(false);

  // Starts from the initial form and changes only what the user touched. Time-zone index 15 is the
  // "0" item.
  ConfigForm expected = InitialConfigForm();
  expected.serverIp = u"10.0.0.2";
  expected.serverPort = u"8080";
  expected.dns2 = u"4.4.4.4";
  expected.tempWarningValue = u"37.5";
  expected.fireAlarm = true;
  expected.strangerAlertIndex = 1;
  expected.timezoneIndex = 15;
  expected.disabled = {IDC_VOLUME};
  EXPECT_EQ(page.ReadForm(), expected);

  // A disabled window around the page is not a disabled field.
  page.setParent(&window);
  window.setEnabled(false);
  EXPECT_EQ(page.ReadForm(), expected);
}

// In every layout, writing FullForm and reading it back must give it unchanged, including fields
// whose controls the layout hides.
TEST(ConfigPageView, WriteThenReadGivesTheFormBack) {
  for (LayoutLanguage layout : kAllLayouts) {
    SCOPED_TRACE(static_cast<int>(layout));
    DlgNormal page(layout);
    page.FillOptionLists(kLanguageEnglish);
    const ConfigForm full = FullForm();
    page.WriteForm(full);
    EXPECT_EQ(page.ReadForm(), full);
    // Writing the initial form afterwards takes every value back, except the
    // extra live-detection items, which stay.
    ConfigForm initial = InitialConfigForm();
    // Writing the initial form resets every value, but the live list keeps its seven items, so
    // liveDetectionDebugItems reads back as true.
    page.WriteForm(initial);
    initial.liveDetectionDebugItems = true;
    EXPECT_EQ(page.ReadForm(), initial);
  }
}

// One case of writing unusual values: change edits the initial form before writing, expect turns a
// copy into what ReadForm must return, and the counts are item totals after two writes.
struct WriteCase {
  const char* name;
  void (*change)(ConfigForm& written);
  void (*expect)(ConfigForm& read);  // applied to a copy of the written form
  // 4 base items, or 7 once the extra live-detection items have been added.
  int liveItemCount;
  // The English open-door list has seven items in every case here.
  int openDoorItemCount;
};

TEST(ConfigPageView, WriteFormEdgeCases) {
  // Out-of-range indexes read back as -1. Open-door text survives with or without a selection, and
  // when it differs from the item text. Digits-only fields keep negative text written by code,
  // disabled ids round-trip, and texts are cut to the edit limit.
  const WriteCase cases[] = {
      {"live index 5 without the extra items selects nothing",
       [](ConfigForm& f) { f.liveDetectionIndex = 5; },
       [](ConfigForm& f) { f.liveDetectionIndex = -1; }, 4, 7},
      {"live index 5 with the extra items selects live type 3",
       [](ConfigForm& f) {
         f.liveDetectionDebugItems = true;
         f.liveDetectionIndex = 5;
       },
       [](ConfigForm&) {}, 7, 7},
      {"open door index 4 with its item text",
       [](ConfigForm& f) {
         f.openDoorTypeIndex = 4;
         f.openDoorTypeText = u"Only temperature measurement, the high temperature alarm";
       },
       [](ConfigForm&) {}, 4, 7},
      {"open door without selection and a typed number",
       [](ConfigForm& f) {
         f.openDoorTypeIndex = -1;
         f.openDoorTypeText = u"12";
       },
       [](ConfigForm&) {}, 4, 7},
      {"open door item with a different number in its edit box",
       [](ConfigForm& f) {
         f.openDoorTypeIndex = 2;
         f.openDoorTypeText = u"7";
       },
       [](ConfigForm&) {}, 4, 7},
      {"indexes the lists do not have select nothing",
       [](ConfigForm& f) {
         f.strangerAlertIndex = 3;
         f.timezoneIndex = 23;
         f.recordImageTypeIndex = 4;
         f.openDoorTypeIndex = 7;
         f.liveDetectionIndex = -2;
       },
       [](ConfigForm& f) {
         f.strangerAlertIndex = -1;
         f.timezoneIndex = -1;
         f.recordImageTypeIndex = -1;
         f.openDoorTypeIndex = -1;
         f.liveDetectionIndex = -1;
       },
       4, 7},
      {"negative numbers in digits-only fields",
       [](ConfigForm& f) {
         f.volume = u"-5";
         f.lowPowerTriggerTime = u"-1";
       },
       [](ConfigForm&) {}, 4, 7},
      {"disabled fields",
       [](ConfigForm& f) {
         f.disabled = {IDC_SERVER_PORT, IDC_STATIC_IP, IDC_TIMEZONE};
       },
       [](ConfigForm&) {}, 4, 7},
      {"texts cut to what the field holds",
       [](ConfigForm& f) {
         f.serverPort = u"1234567";
         f.serverIp = u"a.very.long.host.name.example.net";  // 33 characters
       },
       [](ConfigForm& f) {
         f.serverPort = u"12345";
         f.serverIp = u"a.very.long.host.name.example.n";
       },
       4, 7},
  };
  for (const WriteCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    DlgNormal page(LayoutLanguage::English);
    page.FillOptionLists(kLanguageEnglish);
    ConfigForm written = InitialConfigForm();
    testCase.change(written);
    page.WriteForm(written);
    // Writing twice changes nothing more: the extra items come once.
    page.WriteForm(written);
    ConfigForm expected = written;
    testCase.expect(expected);
    EXPECT_EQ(page.ReadForm(), expected);
    EXPECT_EQ(Find<QComboBox>(page, IDC_LIVE_DETECTION)->count(), testCase.liveItemCount);
    EXPECT_EQ(Find<QComboBox>(page, IDC_OPEN_DOOR_TYPE)->count(), testCase.openDoorItemCount);
  }
}

// The three extra items come after the four language items and keep English texts, even on a
// Japanese list. Index 5 selects "live type 3".
TEST(ConfigPageView, ExtraLiveDetectionItemsFollowTheFour) {
  DlgNormal page(LayoutLanguage::Japanese);
  page.FillOptionLists(kLanguageJapanese);
  ConfigForm form = InitialConfigForm();
  form.liveDetectionDebugItems = true;
  form.liveDetectionIndex = 5;
  page.WriteForm(form);
  auto* live = Find<QComboBox>(page, IDC_LIVE_DETECTION);
  EXPECT_EQ(Items(*live),
            Texts({"デフォルト", "なりすまし防止OFF", "なりすまし防止（優しい版）",
                   "なりすまし防止（厳しい版）", "live type 2", "live type 3", "live type 4"}));
  EXPECT_EQ(live->currentText(), "live type 3");
}

// ---------------------------------------------------------------------------
// Typing.

struct Typing {
  int id;
  const char* typed;
  const char* expected;
};

// Each case types into a fresh page and compares the result. Port, volume and time fields keep
// digits only, for example "3.0" becomes "30" and "-5" becomes "5". The temperature keeps its sign
// and dot, and the device IP is cut to 31 characters.
TEST(ConfigPageView, EditBoxesTakeWhatTheirFieldAllows) {
  const Typing cases[] = {
      {IDC_SERVER_PORT, "13a2-02", "13202"},
      {IDC_SERVER_PORT, "1234567", "12345"},
      {IDC_VOLUME, "-5", "5"},
      {IDC_VOLUME, "1x0 0", "100"},
      {IDC_LOW_POWER_TRIGGER_TIME, "3.0", "30"},
      {IDC_NAME_DISPLAY_KEEP_TIME, "abc1500", "1500"},
      {IDC_IC_READ_TYPE, "+2", "2"},
      {IDC_TEMP_WARNING_VALUE, "-37.5", "-37.5"},
      {IDC_SERVER_IP, "abc.example", "abc.example"},
      {IDC_DEVICE_IP, "0123456789012345678901234567890123456789",
       "0123456789012345678901234567890"},
      {IDC_DEVICE_NAME, "Gate 1", "Gate 1"},
  };
  for (const Typing& typing : cases) {
    SCOPED_TRACE(typing.typed);
    DlgNormal page(LayoutLanguage::English);
    auto* edit = Find<QLineEdit>(page, typing.id);
    QTest::keyClicks(edit, typing.typed);
    EXPECT_EQ(edit->text(), typing.expected) << typing.id;
  }

  // Text the program puts there is not filtered.
  DlgNormal page(LayoutLanguage::English);
  ConfigForm form = InitialConfigForm();
  form.volume = u"-5";
  page.WriteForm(form);
  EXPECT_EQ(Find<QLineEdit>(page, IDC_VOLUME)->text(), "-5");
  EXPECT_EQ(page.ReadForm().volume, u"-5");
}

// Return in the editable open-door list must not add an item, and typing must not complete to an
// existing item.
TEST(ConfigPageView, TypingIntoTheOpenDoorTypeAddsNoItem) {
  DlgNormal page(LayoutLanguage::English);
  page.FillOptionLists(kLanguageEnglish);
  page.show();
  auto* openDoor = Find<QComboBox>(page, IDC_OPEN_DOOR_TYPE);
  openDoor->setFocus();
  QTest::keyClicks(openDoor->lineEdit(), "12");
  // NoInsert keeps the list at seven items, and the selection stays -1 while the typed "12" is
  // read back.
  QTest::keyClick(openDoor->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(openDoor->count(), 7);
  EXPECT_EQ(openDoor->currentIndex(), -1);
  EXPECT_EQ(page.ReadForm().openDoorTypeText, u"12");
  EXPECT_EQ(page.ReadForm().openDoorTypeIndex, -1);

  // Typing an item's first letters completes nothing, also with the focus
  // (which is when a line edit starts completing).
  QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
  // The focus-in event is sent directly so the line edit goes through its focus handling even
  // where the window never gets real focus.
  QApplication::sendEvent(openDoor->lineEdit(), &focusIn);
  openDoor->lineEdit()->clear();
  // "Fa" begins the English item "Face"; the text must stay "Fa" rather than complete to it.
  QTest::keyClicks(openDoor->lineEdit(), "Fa");
  EXPECT_EQ(openDoor->currentText(), "Fa");
  EXPECT_EQ(openDoor->count(), 7);
}

// ---------------------------------------------------------------------------
// Buttons.

struct ButtonCase {
  LayoutLanguage layout;  // one in which the button is shown
  int id;
};

// Each button is clicked in a layout where it is visible, and ButtonClicked must fire once with
// that button's id.
TEST(ConfigPageView, ClickingAButtonReportsItsId) {
  const ButtonCase cases[] = {
      {LayoutLanguage::English, IDC_SAVE_CONFIG},
      {LayoutLanguage::Japanese, IDC_SET_CONFIG},
      {LayoutLanguage::SimplifiedChinese, IDC_REBOOT},
      {LayoutLanguage::TraditionalChinese, IDC_GET_MAC},
      {LayoutLanguage::English, IDC_GET_UUID},
      {LayoutLanguage::Japanese, IDC_GET_SS_SN},
      {LayoutLanguage::English, IDC_GET_CONFIG},
      {LayoutLanguage::SimplifiedChinese, IDC_UPDATE_CONFIG},
  };
  for (const ButtonCase& testCase : cases) {
    SCOPED_TRACE(testCase.id);
    DlgNormal page(testCase.layout);
    page.show();
    QSignalSpy clicks(&page, &DlgNormal::ButtonClicked);
    QPushButton* button = page.Button(testCase.id);
    ASSERT_NE(button, nullptr);
    // A click on a hidden button would test nothing a user can do, so visibility is asserted
    // first.
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(clicks.count(), 1);
    // The signal's first argument is the id of the clicked button.
    EXPECT_EQ(clicks.at(0).at(0).toInt(), testCase.id);
  }
}

// The check boxes carry control IDs too, but they are no commands: a click
// turns the box over and runs nothing.
TEST(ConfigPageView, ClickingACheckBoxReportsNoButton) {
  // Clicking a check box must toggle it and must not emit ButtonClicked.
  DlgNormal page(LayoutLanguage::English);
  page.show();
  QSignalSpy clicks(&page, &DlgNormal::ButtonClicked);
  for (int id : {IDC_AUTO_IP, IDC_RESET_DEVICE}) {
    QCheckBox* box = Find<QCheckBox>(page, id);
    ASSERT_NE(box, nullptr) << id;
    ASSERT_TRUE(box->isVisible()) << id;
    const bool before = box->isChecked();
    // The expected state is taken from before the click, so the check holds whatever state the box
    // starts in.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_NE(box->isChecked(), before) << id;
  }
  EXPECT_EQ(clicks.count(), 0);
}

}  // namespace
