// What the main window sets up at start-up beyond the layouts: the values the
// defaults file gives the window and its pages, and the tabs it adds.
#pragma once

#include <string>
#include <vector>

#include "models/adapter/adapter_state.h"
#include "models/config/config_form.h"
#include "models/language/language_state.h"
#include "models/terminals/terminals_state.h"

// The tabs after the configuration tab, each added when the defaults file asks
// for it, in this order.
enum class OptionalTab { Language, Terminals, Adapter, Debug };

struct StartupState {
  std::u16string terminalAddress;  // the main window's address box
  int simpleMode = 0;              // SimpleMode: not 0 sends only the server and network settings
  ConfigForm config;
  AdapterPageState adapter;
  TerminalsPageState terminals;
  LanguagePageState language;
  std::vector<OptionalTab> extraTabs;  // in the order they were added
  bool operator==(const StartupState&) const = default;
};

// The state after the window has filled the option lists and before the
// defaults file: the configuration page as InitialConfigForm leaves it, the
// adapter page on its first protocol and first interface item, no extra tab.
StartupState InitialStartupState();
