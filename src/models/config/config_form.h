// ConfigForm: the values of the configuration page, one per field, as the
// controls hold them. Validation, the set-config request, defaults storing and
// the dump parser work on this model only; the page's view moves values between
// it and the widgets.
#pragma once

#include <array>
#include <set>
#include <string>

#include "models/config/config_ids.h"

// Characters each text field holds (a handler reads at most that many).
inline constexpr size_t kAddressFieldChars = 31;    // 1014, 1016, 1027, 1028, 1031, 1029
inline constexpr size_t kPortFieldChars = 5;        // 1015
inline constexpr size_t kParameterFieldChars = 63;  // 1020, 1001, 1002, 1045, 1046, 1059
inline constexpr size_t kLongFieldChars = 127;      // 1072's edit box, 1065

inline constexpr int kNoSelection = -1;
inline constexpr int kLiveDetectionItemCount = 4;
inline constexpr int kLiveDetectionItemCountWithDebug = 7;
inline constexpr int kStrangerAlertItemCount = 3;
inline constexpr int kRecordImageTypeItemCount = 4;
inline constexpr int kOpenDoorTypeItemCount = 7;

// The wire value of each open door type item: 12 sits at index 4, before 7 and 8.
inline constexpr std::array<int, kOpenDoorTypeItemCount> OpenDoorTypeValues = {0,  2, 4, 6,
                                                                               12, 7, 8};

// The five fields of the terminal's own network settings.
inline constexpr std::array<int, 5> kNetworkFieldIds = {
    config_page::IDC_DEVICE_IP, config_page::IDC_NETMASK, config_page::IDC_GATEWAY,
    config_page::IDC_DNS1, config_page::IDC_DNS2};

// The fields the simplified mode disables for the whole run.
inline constexpr std::array<int, 22> kSimpleModeDisabledFieldIds = {
    config_page::IDC_DEVICE_NAME,
    config_page::IDC_RESET_DEVICE,
    config_page::IDC_PREVENT_DEMOLITION,
    config_page::IDC_FIRE_ALARM,
    config_page::IDC_VOLUME,
    config_page::IDC_LIVE_DETECTION,
    config_page::IDC_STRANGER_ALERT,
    config_page::IDC_LOW_POWER,
    config_page::IDC_NAME_DISPLAY_KEEP_TIME,
    config_page::IDC_LOW_POWER_TRIGGER_TIME,
    config_page::IDC_RECORD_WITHOUT_IMAGE,
    config_page::IDC_IC_READ_TYPE,
    config_page::IDC_IC_PASS_RECORD,
    config_page::IDC_PASS_RECORD_SWITCH,
    config_page::IDC_RECOGNITION_SWITCH,
    config_page::IDC_TIMEZONE,
    config_page::IDC_TEMP_WARNING_VALUE,
    config_page::IDC_RECORD_IMAGE_TYPE,
    config_page::IDC_OPEN_DOOR_TYPE,
    config_page::IDC_MASK_PROMPT,
    config_page::IDC_REGISTER_CODE_SWITCH,
    config_page::IDC_MASK_FLAG};

struct ConfigForm {
  // Server.
  std::u16string serverIp;    // 1014
  std::u16string serverPort;  // 1015, digits
  // Terminal TCP/IP settings.
  bool autoIp = false;                                    // 1012
  bool staticIp = false;                                  // 1013
  std::u16string deviceIp, netmask, gateway, dns1, dns2;  // 1016, 1027, 1028, 1031, 1029
  // Functions.
  std::u16string deviceName;        // 1020
  bool resetDevice = false;         // 1005
  bool preventDemolition = false;   // 1007
  bool fireAlarm = false;           // 1008
  bool lowPower = false;            // 1021
  bool recordWithoutImage = false;  // 1025
  bool icPassRecord = false;        // 1053
  bool passRecordSwitch = false;    // 1054
  bool recognitionSwitch = false;   // 1055
  bool registerCodeSwitch = false;  // 1075
  bool maskFlag = false;            // 1081
  bool setConfigByQr = false;       // 1082
  // Offline parameters.
  std::u16string volume;               // 1001, digits
  std::u16string lowPowerTriggerTime;  // 1002, digits
  std::u16string nameDisplayKeepTime;  // 1045, digits
  std::u16string icReadType;           // 1046, digits
  std::u16string tempWarningValue;     // 1059
  std::u16string maskPrompt;           // 1073
  std::u16string recordUrl;            // 1065
  // Lists: the selected index, or kNoSelection.
  int liveDetectionIndex = kNoSelection;    // 1022
  int strangerAlertIndex = kNoSelection;    // 1023
  int timezoneIndex = kNoSelection;         // 1026
  int recordImageTypeIndex = kNoSelection;  // 1030
  int openDoorTypeIndex = kNoSelection;     // 1072
  std::u16string openDoorTypeText;          // 1072's edit box: an item's text, or a typed number
  bool liveDetectionDebugItems = false;     // list 1022 holds the three extra items (7 in all)

  // Disabled fields by ID; every other field is enabled.
  std::set<int> disabled;

  bool Enabled(int id) const { return disabled.count(id) == 0; }
  void SetEnabled(int id, bool enabled);
  int LiveDetectionItemCount() const {
    return liveDetectionDebugItems ? kLiveDetectionItemCountWithDebug : kLiveDetectionItemCount;
  }
  bool operator==(const ConfigForm&) const = default;
};

// The page as the main window leaves it before the defaults file: every box
// off, every text empty, lists 1022, 1023 and 1030 at their first item, the
// time zone and open door type lists without selection, everything enabled.
ConfigForm InitialConfigForm();

// The automatic-address rule: 1013 takes the opposite of 1012, and the five
// network fields are enabled exactly when 1012 is off.
void ApplyAddressMode(ConfigForm& form);
