// get-config and set-config: the configuration page's round trip from the
// command line. Their declarations are ConfigCommands() in commands.h.
#pragma once

#include "cli/commands.h"
