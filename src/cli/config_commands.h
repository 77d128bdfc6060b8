// get-config and set-config: the configuration page's round trip from the
// command line.
#pragma once

#include "cli/commands.h"

// get-config [--out FILE]: asks for the configuration dump as "update config"
// does, fills a fresh form from it and writes the form as defaults-file JSON.
int RunGetConfig(CliContext& context, const std::vector<std::string>& arguments);

// set-config FORM.json [--jobs N] [TERMINAL...]: fills a form from a defaults
// file, checks it and sends it as "save config" does; exit 0 when the terminal
// answers with code 0. With terminals, the form goes to each of them instead
// of --terminal (see RunSetConfigOnTerminals).
int RunSetConfig(CliContext& context, const std::vector<std::string>& arguments);
