// Captions of the main window and the about box, by layout language.
#pragma once

#include "resources/page_texts.h"

namespace main_window {

enum ControlId : int {
  IDC_TAB = 1000,
  IDC_LOG_PANE = 1001,
  IDC_ADDRESS = 1002,
  IDC_CONNECT = 1003,
  IDC_CLEAR_LOG = 1017,
};

}  // namespace main_window

// The connect button's caption as the layout has it (ConnectCaptions takes over
// after the first press), the clear-log button's and the address box's label.
extern const ControlText kMainWindowTexts[3];

// The about item of the window's menu (the system menu on Windows).
extern const char* const kAboutMenuText;
// The small button that opens the about box beside the log buttons.
extern const char* const kAboutButtonText;

// The message box shown when the terminal reports a successful temperature calibration.
extern const char* const kCalibrationSucceededMessage;

// The about box's texts in each layout language.
struct AboutBoxTexts {
  const char* title;
  const char* versionLine;
  const char* ok;
};
const AboutBoxTexts& AboutBoxTextsFor(LayoutLanguage layout);
