/*
 * Defines the tables the header declares. Each per-language table has one row per LanguageIndex
 * value, so a caller picks the row with the result of LanguageIndexFromUiLanguage and the column
 * by position. Lists without a language row are the same in every language.
 */
#include "resources/language_tables.h"

const char* const ConnectCaptions[kLanguageCount][2] = {
    {"连接", "断开连接"},
    {"連接", "斷開連接"},
    {"connect", "disconnect"},
    {"接続", "切断"},
};

const char* const TabTitles[kLanguageCount][5] = {
    {"常用设置", "UI设置", "协议设置", "局域网设备", "调试"},
    {"常用設置", "UI設置", "協議設置", "局域網設備", "調試"},
    {"Config", "UI", "Protocol", "Terminals", "Debug"},
    {"一般", "UI設定", "接続", "デバイス", "デバッグ"},
};

// Only the Japanese row names the program differently. The chosen name is what goes into
// kWindowTitleFormat.
const char* const ProgramNames[kLanguageCount] = {"OVConfigTool", "OVConfigTool", "OVConfigTool",
                                                  "MZTool"};

// Positions 0 to 3 of the live-detection list. LiveDetectionDebugItems can follow them at 4 to 6,
// so a stored index up to 6 can be meaningful.
const char* const LiveDetectionItems[kLanguageCount][4] = {
    {"默认参数", "关闭活体", "宽松版活体", "严格版活体"},
    {"默認參數", "關閉活體", "寬鬆版活體", "嚴格版活體"},
    {"Default", "Disable Live Detection", "Against Screen Replay",
     "Against Screen Replay & Paper Photographs"},
    {"デフォルト", "なりすまし防止OFF", "なりすまし防止（優しい版）", "なりすまし防止（厳しい版）"},
};

const char* const LiveDetectionDebugItems[3] = {"live type 2", "live type 3", "live type 4"};

const char* const StrangerAlertItems[kLanguageCount][3] = {
    {"默认参数", "关闭", "打开"},
    {"默認參數", "關閉", "打開"},
    {"default", "close", "open"},
    {"デフォルト", "無効", "有効"},
};

// Only the first item is translated; the other three read the same in every row.
const char* const RecordImageTypeItems[kLanguageCount][4] = {
    {"默认参数", "FD image", "FR image", "whole picture"},
    {"默認參數", "FD image", "FR image", "whole picture"},
    {"Default", "FD image", "FR image", "whole picture"},
    {"デフォルト", "FD image", "FR image", "whole picture"},
};

// The wide-looking comma, plus sign and brackets are U+FF0C, U+FF0B, U+FF08 and U+FF09.
const char* const OpenDoorTypeItems[kLanguageCount][7] = {
    {"人脸", "人脸或IC卡", "人脸+IC卡", "温度", "只测温\uFF0C高温报警", "温度+人脸或IC卡",
     "温度2陌生人不开门"},
    {"人臉", "人臉或IC卡", "人臉+IC卡", "溫度", "只測溫\uFF0C高溫報警", "溫度+人臉或IC卡",
     "溫度2陌生人不開門"},
    {"Face", "Face or IC card", "Face + IC card", "Temperature",
     "Only temperature measurement, the high temperature alarm", "Temperature + face or IC card",
     "Temperature 2 Strangers don't open the door"},
    {"顔", "顔 or ICカード", "顔+ICカード", "温度(正常)", "温度(異常)", "温度\uFF0B顔 or ICカード",
     "温度\uFF0B顔 or ICカード(未登録者測定)"},
};

// The list runs from 8 up to 11, jumps to -11 and ends at 7, so a position is not an offset. The
// defaults file picks an item by position: 15 selects "0" and 0 selects "8".
const char* const TimezoneItems[kTimezoneItemCount] = {
    "8",  "9",  "10", "11", "-11", "-10", "-9", "-8", "-7", "-6", "-5", "-4",
    "-3", "-2", "-1", "0",  "1",   "2",   "3",  "4",  "5",  "6",  "7"};

// The Japanese row reuses the Traditional Chinese words.
const char* const InterfaceItems[kLanguageCount][2] = {
    {"空", "韦根"},
    {"空", "韋根"},
    {"empty", "wiegand"},
    {"空", "韋根"},
};

const char* const WifiEncryptionTypeItems[2] = {"WPA", "WPA2PSK"};

const char* const LogTagItems[5] = {"FT", "FSM_OVSDK", "PB", "OV_MGR", "OV_ZAVIZA"};

const char* const CalibrationSensorItems[1] = {"OF"};

// Each entry is a column title and its width in pixels, in column order.
const ColumnLayout TerminalListColumns[5] = {
    {"device ip", 100}, {"server ip", 200}, {"version", 70}, {"mac", 120}, {"type", 100},
};
