// The debug page's captions. The default layout sits in the English column,
// the Japanese layout in the Japanese one; DebugPageLayout never picks the
// Chinese columns, which stay empty.
#include "resources/debug_page_texts.h"

// Only Japanese maps to itself, and Simplified and Traditional Chinese both map to English. The
// nullptr entries in the Chinese columns are therefore never reached through a layout this
// function returns.
LayoutLanguage DebugPageLayout(LayoutLanguage requested) {
  return requested == LayoutLanguage::Japanese ? LayoutLanguage::Japanese : LayoutLanguage::English;
}

// 1031 is the console's label. The calibration captions are the same in both layouts.
const ControlText DebugPageTexts[10] = {
    {1031, {{"console", nullptr, nullptr, "コンソール"}}},
    {1034, {{"CORE", nullptr, nullptr, "CORE"}}},
    {1035, {{"ADAPTER", nullptr, nullptr, "ADAPTER"}}},
    {1036, {{"GUI", nullptr, nullptr, "GUI"}}},
    {1037, {{"update log object", nullptr, nullptr, "デバッグ対象"}}},
    {1038, {{"save log to file", nullptr, nullptr, "ファイルに保存"}}},
    {1040, {{"TAG open", nullptr, nullptr, "TAG有効"}}},
    {1042, {{"TAG close", nullptr, nullptr, "TAG無効"}}},
    {1057, {{"update", nullptr, nullptr, "update"}}},
    {1003, {{"start temp calibrate", nullptr, nullptr, "start temp calibrate"}}},
};

// All four rows are hidden only in the Japanese column. They are the calibration group's sensor
// list, value, update and start/stop controls, matching DebugCalibrationGroupHidden.
const ControlVisibility DebugPageHiddenControls[4] = {
    {1026, {false, false, false, true}},
    {1001, {false, false, false, true}},
    {1057, {false, false, false, true}},
    {1003, {false, false, false, true}},
};

// Titles of the log-objects and log-tag groups, filled in the English and Japanese columns only.
const LayoutText DebugLogObjectsGroupTitle = {
    {"debug log objects", nullptr, nullptr, "ログデバッグ"}};
const LayoutText DebugLogTagGroupTitle = {{"LOG TAG", nullptr, nullptr, "ログTAG"}};
const LayoutText DebugCalibrationGroupTitle = {
    {"Temp calibrate", nullptr, nullptr, "Temp calibrate"}};
// True only for Japanese, so that layout drops the calibration group box along with its controls.
const bool DebugCalibrationGroupHidden[kLayoutLanguageCount] = {false, false, false, true};

// A plain string rather than a LayoutText, so both layouts show the same stop caption.
const char* const DebugCalibrationStopCaption = "stop temp calibrate";

// The same Chinese label is used whatever layout the window shows.
const char* const DebugLogFileFilter = "OV日志文档(*.txt)";
const char* const DebugLogFilePathPrefix = "日志保存路径: ";
// "%1" takes the path as chosen. The 255-byte limit appears in every column, including the two
// Chinese ones that DebugPageLayout never selects.
const LayoutText DebugLogFilePathTooLongMessage = {{
    "The log file was not changed: its path is longer than 255 bytes.\n%1",
    "日志文件未更改：路径超过255字节。\n%1",
    "日誌檔案未變更：路徑超過255位元組。\n%1",
    "ログファイルは変更されていません：パスが255バイトを超えています。\n%1",
}};
// The same form as the path-too-long box, with "%1" again standing for the chosen path.
const LayoutText DebugLogFileNotRegularMessage = {{
    "The log file was not changed: this is not a regular file.\n%1",
    "日志文件未更改：这不是普通文件。\n%1",
    "日誌檔案未變更：這不是一般檔案。\n%1",
    "ログファイルは変更されていません：通常のファイルではありません。\n%1",
}};
