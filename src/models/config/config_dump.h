// ApplyConfigDump: the terminal's configuration dump read back into the form.
// A dump text holds up to three sections, "[CFG_SERVER_IP]:", "[CFG_SYS]:" and
// "[CFG_CONFIG]:", each followed by one separator character and a JSON object.
#pragma once

#include <string_view>

#include "models/config/config_form.h"

// Sets the form's fields from the sections the message holds, on the form's
// current values; a section that is missing or does not parse leaves its fields.
// Returns how many sections were read: those whose value parsed as a JSON
// object (0 to 3). A text whose markers have nothing readable after them
// returns 0 and is no dump, whatever it may have touched (a section value of
// another kind still runs the address mode).
// The message ends at its first NUL or at the end of the view, whichever comes
// first; nothing beyond it is read. A host or port part of "server_host" longer
// than 127 bytes is cut to 127 bytes at a character boundary. Keeps no state and
// logs nothing.
int ApplyConfigDump(std::string_view message, ConfigForm& form);

// The first section whose marker the message holds but whose value does not
// read as a JSON object ("[CFG_CONFIG]"), or empty when every section present
// reads: a dump cut short (a connection lost halfway through it) shows as one.
std::string_view FirstUnreadableDumpSection(std::string_view message);
