// The protocol adapter and language pages from the command line: the server
// protocol and interface, the Wi-Fi network, the terminal's display language
// and the two package uploads. Each sends exactly what the page's button sends
// and prints the terminal's answers within --wait as the log pane shows them.
// Their declarations are AdapterCommands() in commands.h.
#pragma once

#include "cli/commands.h"
