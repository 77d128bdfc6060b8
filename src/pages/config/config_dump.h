// ApplyConfigDump: the terminal's configuration dump read back into the form.
// A dump text holds up to three sections, "[CFG_SERVER_IP]:", "[CFG_SYS]:" and
// "[CFG_CONFIG]:", each followed by one separator character and a JSON object.
#pragma once

#include <string_view>

#include "pages/config/config_form.h"

void ApplyConfigDump(std::string_view message, ConfigForm& form);
