// The tables indexed by LanguageIndex (0 Simplified Chinese, 1 Traditional
// Chinese, 2 English, 3 Japanese), and the fixed option lists that come with the
// pages' layouts. Texts are UTF-8.
#pragma once

#include <cstddef>

#include "resources/language.h"

// The connect button: [LanguageIndex][0] connect, [1] disconnect.
extern const char* const ConnectCaptions[kLanguageCount][2];

// Tab titles in this table's order: configuration, language, adapter, terminals, debug.
enum TabTitleSlot : int {
  kTabConfiguration = 0,
  kTabLanguage = 1,
  kTabAdapter = 2,
  kTabTerminals = 3,
  kTabDebug = 4,
};
extern const char* const TabTitles[kLanguageCount][5];

extern const char* const ProgramNames[kLanguageCount];
inline constexpr const char* kProgramVersion = "1.0";
inline constexpr const char* kBuildDate = "Dec 20 2021";
inline constexpr const char* kWindowTitleFormat = "%s Version:1.0(%s)";

// Configuration page lists.
extern const char* const LiveDetectionItems[kLanguageCount][4];
// Inserted at 4, 5, 6 of the live-detection list when the defaults file asks for them.
extern const char* const LiveDetectionDebugItems[3];
extern const char* const StrangerAlertItems[kLanguageCount][3];
extern const char* const RecordImageTypeItems[kLanguageCount][4];
extern const char* const OpenDoorTypeItems[kLanguageCount][7];
// The time zone list comes with the page itself, the same in every language.
inline constexpr size_t kTimezoneItemCount = 23;
extern const char* const TimezoneItems[kTimezoneItemCount];

// Adapter page: the interface list (no external device, Wiegand) and the
// Wi-Fi encryption types that come with the layout.
extern const char* const InterfaceItems[kLanguageCount][2];
extern const char* const WifiEncryptionTypeItems[2];

// Debug page: the log tags of the tag list and the one item of the disabled
// calibration sensor list, both from the layout.
extern const char* const LogTagItems[5];
extern const char* const CalibrationSensorItems[1];

// LAN terminals page: list column titles and widths in pixels, the same in every language.
struct ColumnLayout {
  const char* title;
  int width;
};
extern const ColumnLayout TerminalListColumns[5];
