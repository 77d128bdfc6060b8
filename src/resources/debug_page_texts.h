// Captions of the debug page. The page exists in two layouts: a default one,
// whose captions are English, and a Japanese one. The tables fill the English
// column with the default layout and the Japanese column with the Japanese one;
// DebugPageLayout says which of them a window shows.
//
// Control IDs: 1031 the console line (the text is its label), 1034/1035/1036
// the CORE, ADAPTER and GUI check boxes, 1037 update log object, 1038 save log
// to file, 1040 TAG open, 1042 TAG close; the calibration group: 1026 the
// sensor list, 1001 the calibration value, 1057 update, 1003 start/stop.
#pragma once

#include "resources/page_texts.h"

// The layout shown for a layout language: Japanese keeps its own; every other
// language gets the default layout, which these tables keep under English.
LayoutLanguage DebugPageLayout(LayoutLanguage requested);

extern const ControlText DebugPageTexts[10];
// The Japanese layout leaves out the calibration group with its controls.
extern const ControlVisibility DebugPageHiddenControls[4];

// Group boxes; their widgets are named "group.<key>".
inline constexpr const char* kDebugLogObjectsGroup = "log_objects";   // 1034 to 1037
inline constexpr const char* kDebugLogTagGroup = "log_tag";           // 1040 to 1042
inline constexpr const char* kDebugCalibrationGroup = "calibration";  // 1026, 1001, 1057, 1003

extern const LayoutText DebugLogObjectsGroupTitle;
extern const LayoutText DebugLogTagGroupTitle;
extern const LayoutText DebugCalibrationGroupTitle;
extern const bool DebugCalibrationGroupHidden[kLayoutLanguageCount];

// The calibration button's caption while calibration runs; the same in every language.
extern const char* const DebugCalibrationStopCaption;

// "save log to file": the chooser's one filter entry (label "OV日志文档(*.txt)",
// pattern "*.txt"), and what field 1039 shows before the chosen path.
extern const char* const DebugLogFileFilter;
extern const char* const DebugLogFilePathPrefix;
// The boxes that refuse a chosen log file; "%1" is the path as chosen.
extern const LayoutText DebugLogFilePathTooLongMessage;
extern const LayoutText DebugLogFileNotRegularMessage;
