// The LAN terminals page from the command line: discovery, the bulk server
// configuration, and a checked form sent to several terminals.
#pragma once

#include <string>
#include <vector>

#include "cli/commands.h"

// discover [--seconds N] [--port P] [--format table|json|csv]: listens for
// announcements and prints every terminal heard, by device IP, with its last
// announcement. A port that cannot be bound exits kExitConnectFailed.
int RunDiscover(CliContext& context, const std::vector<std::string>& arguments);

// save-server --server IP --port P [--reboot] [--jobs N] TERMINAL...: the
// page's bulk run on the given terminals, its "[save to all]" lines on
// standard output and a summary on standard error.
int RunSaveServer(CliContext& context, const std::vector<std::string>& arguments);

// set-config with terminals after the form: the form's request, built once,
// goes to each terminal (--jobs at once), one result line per terminal.
// request is the printed request; staticAddress says whether it sets the
// terminals' own address. arguments are set-config's after the form.
int RunSetConfigOnTerminals(CliContext& context, const std::string& request, bool staticAddress,
                            const std::vector<std::string>& arguments);
