// The debug page from the command line: log streams, log tags, a shell line and
// temperature calibration. Each prints what the terminal sends, the way the
// log pane shows it; the page's own log lines ("core:", "start temp
// calibrate") are not printed.
#pragma once

#include "cli/commands.h"

// logcat [--core] [--adapter] [--seconds N]: "update log object" with the
// chosen boxes (open_logcat for them, close_logcat for the others), prints what
// arrives for N seconds, or until SIGINT or SIGTERM when N is not given, then
// switches both streams off and prints what still comes until the terminal is
// quiet (at most --wait).
int RunLogcat(CliContext& context, const std::vector<std::string>& arguments);

// tag open|close TAG [--core] [--adapter]: "TAG open" or "TAG close" with the
// chosen boxes (at least one); prints the answers within --wait.
int RunTag(CliContext& context, const std::vector<std::string>& arguments);

// shell LINE: the console's Enter with LINE; prints the answers within --wait.
int RunShell(CliContext& context, const std::vector<std::string>& arguments);

// calibrate VALUE [--wait MS]: switches calibration on, sends VALUE as "update"
// does, waits until the terminal reports success (at most --wait), switches
// calibration off. Exit 0 on success, 1 when none came in time.
int RunCalibrate(CliContext& context, const std::vector<std::string>& arguments);
