// The language page: control IDs and the state the window sets at start-up.
#pragma once

#include <array>
#include <string>

namespace language_page {

enum ControlId : int {
  IDC_SLOT_1 = 1007,  // language index 0, first of the radio group
  IDC_SLOT_2 = 1008,  // 1
  IDC_SLOT_3 = 1009,  // 2
  IDC_SAVE = 1014,
  IDC_UI_FILE = 1001,
  IDC_SELECT_UI_FILE = 1052,
  IDC_UPDATE_UI_FILE = 1051,
};

}  // namespace language_page

struct LanguagePageState {
  int languageIndex = 0;
  // Captions the defaults file gives the three slots; empty keeps the layout's.
  std::array<std::u16string, 3> slotCaptions;
  bool operator==(const LanguagePageState&) const = default;
};
