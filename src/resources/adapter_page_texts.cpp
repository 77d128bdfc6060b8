// The protocol adapter page's captions: English, Simplified Chinese, Traditional
// Chinese, Japanese.
#include "resources/adapter_page_texts.h"

// Each row is keyed by a control ID, with the four texts in the header's column order: English,
// Simplified Chinese, Traditional Chinese, Japanese. IDs belong to this page alone. 1012 is a
// protocol radio button here but a check box on the configuration page, and 1002 is the package
// path label here, with the same text in every column.
const ControlText AdapterPageTexts[15] = {
    {1007, {{"green server", "绿色后台", "綠色後台", "绿色后台"}}},
    {1008,
     {{"Server Communication Protocol", "智能门禁后台通信协议", "智能門禁後台通信協議",
       "DE Rodir"}}},
    {1009,
     {{"Mobile PlatForm Communication Protocol", "智能门禁控制通信协议", "智能門禁控制通信協議",
       "MZ Companion"}}},
    {1010, {{"zaviza bimawen", "弼马温", "弼馬溫", "弼马温"}}},
    {1011, {{"F800", "f800", "F800", "f800"}}},
    {1012, {{"3rd", "3rd", "3rd", "3rd"}}},
    {1013, {{"save ", "保存设置", "保存設置", "保存"}}},
    {1026, {{"Interface", "适配选项", "選項適配", "适配选项"}}},
    {1064, {{"Username", "用户名", "用戶名", "SSID"}}},
    {1069, {{"Password", "密码", "密碼", "パスワード"}}},
    {1070, {{"Power type", "加密类型", "加密類型", "暗号化方式"}}},
    {1071, {{"connect", "连接", "連接", "接続"}}},
    {1002, {{"第三方应用", "第三方应用", "第三方应用", "第三方应用"}}},
    {1078, {{"select app file", "select app file", "select app file", "select app file"}}},
    {1079, {{"update app file", "update app file", "update app file", "update app file"}}},
};

// Hidden per layout: English, Simplified Chinese, Traditional Chinese, Japanese.
const ControlVisibility AdapterPageHiddenControls[12] = {
    {1007, {false, false, false, true}}, {1010, {false, false, false, true}},
    {1011, {true, true, true, true}},    {1012, {true, false, true, true}},
    {1026, {false, false, false, true}}, {1064, {false, true, false, false}},
    {1069, {false, true, false, false}}, {1070, {false, true, false, false}},
    {1071, {false, true, false, false}}, {1002, {true, false, true, true}},
    {1078, {true, false, true, true}},   {1079, {true, false, true, true}},
};

// Title of the group box around the protocol radio buttons 1007 to 1012.
const LayoutText AdapterProtocolGroupTitle = {{"protocol", "协议", "协议", "接続先"}};
// Title of the group box holding the interface list 1026.
const LayoutText AdapterInterfaceGroupTitle = {
    {"External Devices", "第三方适配选项", "第三方適配選項", "第三方适配选项"}};
// Title of the group box around the Wi-Fi name, password, encryption type and connect controls.
const LayoutText AdapterWifiGroupTitle = {
    {"Wifi configuration", "WiFi配置", "WiFi配置", "WiFi接続"}};

// Indexed by LayoutLanguage. True drops the group box in that layout, here only Japanese, which
// matches the Japanese column of 1026's row in AdapterPageHiddenControls.
const bool AdapterInterfaceGroupHidden[kLayoutLanguageCount] = {false, false, false, true};
// Only the Simplified Chinese layout drops the Wi-Fi group, as the rows for 1064, 1069, 1070 and
// 1071 in AdapterPageHiddenControls also do for that column.
const bool AdapterWifiGroupHidden[kLayoutLanguageCount] = {false, true, false, false};

// The 63-byte limit is written into each of the four strings, so changing the limit means editing
// every column. Each line ends in a newline.
const LayoutText WifiNetworkNameTooLongLine = {{
    "wifi network name is more than 63 bytes, nothing sent\n",
    "wifi名称超过63字节，未发送\n",
    "wifi名稱超過63位元組，未傳送\n",
    "wifiネットワーク名が63バイトを超えています。送信しませんでした\n",
}};
// The 15-byte limit for the encryption type appears in all four texts and has to be kept the same
// in each.
const LayoutText WifiEncryptionTypeTooLongLine = {{
    "wifi encryption type is more than 15 bytes, nothing sent\n",
    "wifi加密类型超过15字节，未发送\n",
    "wifi加密類型超過15位元組，未傳送\n",
    "wifi暗号化方式が15バイトを超えています。送信しませんでした\n",
}};
// The password line follows the same form as the network name line, with the same 63-byte figure
// in every column.
const LayoutText WifiPasswordTooLongLine = {{
    "wifi password is more than 63 bytes, nothing sent\n",
    "wifi密码超过63字节，未发送\n",
    "wifi密碼超過63位元組，未傳送\n",
    "wifiパスワードが63バイトを超えています。送信しませんでした\n",
}};
