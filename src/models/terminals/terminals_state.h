// The LAN terminals page: control IDs and the state the window sets at start-up.
#pragma once

#include <string>

namespace terminals_page {

enum ControlId : int {
  IDC_TERMINAL_LIST = 1048,
  IDC_SELECT_ALL = 1007,
  IDC_UNSELECT_ALL = 1008,
  IDC_SERVER_IP = 1001,
  IDC_SERVER_PORT = 1002,
  IDC_SAVE_TO_SELECTED = 1049,
  IDC_REBOOT_AFTER_SAVE = 1050,
  IDC_AUTO_COPY_SN = 1005,
};

}  // namespace terminals_page

inline constexpr size_t kClipboardAffixBytes = 127;

struct TerminalsPageState {
  std::u16string serverIp;    // 1001
  std::u16string serverPort;  // 1002, digits
  // Put around a serial number on the clipboard; system code page, at most 127 bytes.
  std::string clipboardPrefix;
  std::string clipboardSuffix;
  bool operator==(const TerminalsPageState&) const = default;
};
