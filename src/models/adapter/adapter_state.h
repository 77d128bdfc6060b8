// The protocol adapter page: control IDs and the state the window sets at start-up.
#pragma once

#include <map>

namespace adapter_page {

enum ControlId : int {
  IDC_PROTO_GREEN_SERVER = 1007,  // protocol index 0, first of the radio group
  IDC_PROTO_SERVER = 1008,        // 1
  IDC_PROTO_MASTER = 1009,        // 2
  IDC_PROTO_BIMAWEN = 1010,       // 3
  IDC_PROTO_F800 = 1011,          // 4
  IDC_PROTO_3RD = 1012,           // 5
  IDC_SAVE = 1013,
  IDC_INTERFACE = 1026,
  IDC_WIFI_SSID = 1064,
  IDC_WIFI_PASSWORD = 1069,
  IDC_WIFI_ENCRYPTION = 1070,
  IDC_WIFI_CONNECT = 1071,
  IDC_APP_FILE = 1002,
  IDC_SELECT_APP_FILE = 1078,
  IDC_UPDATE_APP_FILE = 1079,
};

}  // namespace adapter_page

struct AdapterPageState {
  int protocolIndex = 0;   // the radio button chosen, 0 to 5
  int interfaceIndex = 0;  // list 1026: 0 no external device, 1 Wiegand, -1 none
  // Visibility the defaults file gives radio buttons 1008 to 1011 (by ID); a
  // button not named here keeps the visibility of its layout.
  std::map<int, bool> radioVisibility;
  bool operator==(const AdapterPageState&) const = default;
};
