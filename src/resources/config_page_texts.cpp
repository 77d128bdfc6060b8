/*
 * Holds the configuration page's texts for each layout: button and check-box captions, the labels
 * beside fields, group titles looked up by key, and the controls each layout creates hidden.
 * Controls are found by ID, and groups by key through FindGroupTitle. Each array's bound comes
 * from a count in the header, so a table cannot compile with more entries than that count until
 * the count is raised.
 */
#include "resources/config_page_texts.h"

#include <cstring>

namespace config_page {

// Every table is keyed by the page's control IDs (config_ids.h). Some Chinese
// and Japanese layouts pad check-box captions with blanks; the blanks are left
// out here.
const ControlText ControlCaptions[kControlCaptionCount] = {
    {1018, {{"save config", "保存设置", "保存設置", "デバイスに保存"}}},
    {1074, {{"set config", "保存参数", "保存参数", "設定値保存"}}},
    {1017, {{"reboot device", "重启设备", "重啟設置", "デバイス再起動"}}},
    {1004, {{"get MAC", "获取MAC", "獲取MAC", "MAC取得"}}},
    {1006, {{"get UUID", "获取UUID", "獲取UUID", "UUID取得"}}},
    {1019, {{"get SS_SN", "获取SS_SN", "獲取SS_SN", "SS_SN取得"}}},
    {1024, {{"get config", "获取配置", "獲取配置", "設定値取得"}}},
    {1058, {{"update config", "更新配置", "更新配置", "更新配置"}}},
    {1012, {{"auto get IP", "自动获取IP", "自動獲取IP", "DHCP"}}},
    {1013, {{"static IP", "静态IP", "靜態IP", "Static IP"}}},
    {1005, {{"Factory Reset", "恢复出厂设置", "恢復出廠設置", "工場出荷時リセット"}}},
    {1007, {{"Tamper-Proof", "防拆开关", "防拆開關", "不正開封防止"}}},
    {1008, {{"Fire alarm", "消防报警", "消防報警", "防災アラート"}}},
    {1021, {{"Screensaver(close screen)", "低功耗(息屏)", "低功耗(息屏)", "画面節電（画面OFF）"}}},
    {1025, {{"Not Sync Picture", "记录不传图片", "記錄不傳圖片", "キャプチャ同期しない"}}},
    {1053, {{"Sync Card Access Log", "IC刷卡记录", "IC刷卡記錄", "ICカード記録"}}},
    {1054, {{"Sync Facial Access Log", "流水开关", "流水開關", "測定履歴"}}},
    {1055, {{"Facial Recognition", "识别开关", "識別開關", "顔認証機能"}}},
    {1075, {{"register_code_switch", "注册二维码开关", "註冊二維碼開關", "注册二维码开关"}}},
    {1081, {{"mask_flag", "口罩识别开关", "口罩识别开关", "マスク検知"}}},
    {1082, {{"set_config_by_qr_switch", "二维码修改配置", "二维码修改配置", "QRで設定変更"}}},
};

// IDs are this page's own. 1031 labels Primary DNS here but is the console on the debug page, and
// 1002 here is the screen-off time's label. 1073's label is listed even though LayoutVisibility
// hides that field in all four layouts.
const ControlText FieldLabels[kFieldLabelCount] = {
    {1014, {{"server IP", "服务器IP", "服務器IP", "IPアドレス"}}},
    {1015, {{"server port", "服务器端口", "服務器端口", "ポート番号"}}},
    {1016, {{"IP Address", "IP地址", "IP地址", "ＩＰアドレス"}}},
    {1027, {{"Subnet mask", "子网掩码", "子網掩碼", "サブネットワーク"}}},
    {1028, {{"Gateway", "默认网关", "默認網關", "デフォルトゲートウェイ"}}},
    {1031, {{"Primary DNS", "首选DNS", "首選DNS", "優先DNS"}}},
    {1029, {{"Secondary DNS", "备用DNS", "備用DNS", "代替DNS"}}},
    {1020, {{"Terminal Name", "设备名称", "設備名稱", "デバイス名"}}},
    {1001, {{"Speaker volume(0~100)", "音量(0~100)", "音量(0~100)", "音量(0~100)"}}},
    {1022, {{"Anti Sproofing", "活体配置", "活體配置", "なりすまし防止"}}},
    {1023, {{"Stranger Alert", "陌生人提示", "陌生人提示", "ゲスト警告"}}},
    {1002,
     {{"Screen Turn off After(s)", "息屏触发时间(s)", "息屏觸發時間(s)", "画面OFF時間（s）"}}},
    {1045, {{"Name Display Timeout(ms)", "姓名显示时间(ms)", "姓名顯示時間(ms)", "表示時間(ms)"}}},
    {1046, {{"RFID Support type", "IC外设类型", "IC外設類型", "ICモジュール"}}},
    {1026, {{"Timezone", "时区设置", "時區設置", "タイムゾーン"}}},
    {1059, {{"temp warning value(℃)", "温度报警阈值(℃)", "溫度報警閾值(℃)", "警告閾値(℃)"}}},
    {1030, {{"record image type", "记录上传图片类型", "記錄上傳圖片類型", "记录上传图片类型"}}},
    {1072, {{"Open door type", "开门类型", "開門類型", "接点出力"}}},
    {1065, {{"3rd API url", "第三方接口地址", "第三方接口地址", "URL"}}},
    {1073, {{"Mask recognition model", "口罩识别模式", "口罩識別模式", "マスク認識モード"}}},
};

// Each key is one of the header's kGroup constants, and FindGroupTitle compares keys by their
// text.
const GroupText GroupTitles[kGroupCount] = {
    {kGroupServer, {{"server config", "服务器设置", "服務器設置", "DE Rodirサーバー"}}},
    {kGroupNetwork,
     {{"Terminal TCP/IP Settings", "设备IP设置", "設備IP設置", "デバイスＩＰアドレス"}}},
    {kGroupFunctions, {{"function config", "功能配置", "功能配置", "一般設定"}}},
    {kGroupParameters,
     {{"Offline Parameters(Note:Setting will be overridden when Server online)",
       "离线参数（在线以后台下发为准）", "離線參數（在線以後台下發為準）", "パラメータ"}}},
    {kGroupDebug, {{"debug function", "调试接口", "調試接口", "デバイス情報"}}},
    {kGroupOutsideSystem,
     {{"3rd API url settings", "第三方接口地址设置", "第三方接口地址設置", "外部システム連携"}}},
};

// Columns: English, Simplified Chinese, Traditional Chinese, Japanese.
const ControlVisibility LayoutVisibility[kHiddenControlCount] = {
    {1058, {false, false, false, true}},  // update config
    {1074, {true, true, true, false}},    // set config
    {1065, {true, false, true, false}},   // outside-system URL, with its label and group
    {1030, {false, false, false, true}},  // record image type, with its label
    {1075, {false, false, false, true}},  // registration QR code
    {1081, {true, true, true, false}},    // mask detection
    {1082, {true, true, true, false}},    // configuration by QR code
    {1073, {true, true, true, true}},     // mask recognition mode, with its label
};

// A linear search that compares text, so any string equal to a kGroup constant matches, not only
// the constant itself. For example, ("debug", Japanese) finds the kGroupDebug row and returns
// "デバイス情報".
const char* FindGroupTitle(const char* key, LayoutLanguage layout) {
  // Checked first because strcmp must not be given a null pointer.
  if (key == nullptr)
    return nullptr;
  // Keys are unique, so the first match is the only match.
  for (const GroupText& group : GroupTitles) {
    if (std::strcmp(group.key, key) == 0)
      return group.title.In(layout);
  }
  // A key not in the table returns nullptr rather than an empty title, so a caller has to test for
  // it before showing the result.
  return nullptr;
}

}  // namespace config_page
