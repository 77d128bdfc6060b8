// The LAN terminals page from the command line: discovery, the bulk server
// configuration, and a checked form sent to several terminals.
#pragma once

#include <string>
#include <vector>

#include "cli/commands.h"

// --jobs of set-config and save-server: how many terminals are visited at once.
inline constexpr int kMostJobs = 256;
inline constexpr const char* kJobsHelp = "how many terminals are visited at once (default 1)";
inline constexpr CliNumber kJobsNumber{1, kMostJobs, "a number from 1 to 256"};

// set-config with terminals after the form: the form's request, built once,
// goes to each terminal (jobs at once), one result line per terminal.
// request is the printed request; staticAddress says whether it sets the
// terminals' own address.
int RunSetConfigOnTerminals(CliContext& context, const std::string& request, bool staticAddress,
                            const std::vector<std::string>& terminals, int jobs);
