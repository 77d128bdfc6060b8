// The debug page from the command line: log streams, log tags, a shell line and
// temperature calibration. Each prints what the terminal sends, the way the
// log pane shows it; the page's own log lines ("core:", "start temp
// calibrate") are not printed. Their declarations are DebugCommands() in
// commands.h.
#pragma once

#include "cli/commands.h"
