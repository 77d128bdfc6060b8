// A shell command line for the terminal, as the adapter page's Wi-Fi command
// and the debug console send it: {"type": "shell_cmd", "version": "1.0",
// "seq": 0, "cmd": line}, the line in the system code page as it is.
#pragma once

#include <string_view>

#include "session/request.h"

class DeviceSession;

inline constexpr const char* kShellCommandType = "shell_cmd";

// nullptr when cJSON cannot create it.
JsonPtr BuildShellRequest(std::string_view line);

// Logs the line, then "\n", then sends it; without a connection SendToTerminal
// says so after the line.
void SendShellLine(DeviceSession& session, std::string_view line);
