// The protocol adapter and language pages from the command line: the server
// protocol and interface, the Wi-Fi network, the terminal's display language
// and the two package uploads. Each sends exactly what the page's button sends
// and prints the terminal's answers within --wait as the log pane shows them.
#pragma once

#include "cli/commands.h"

// set-proto [--protocol N|NAME] [--wiegand]: "save" of the adapter page with
// the protocol radio button N (0 to 5, or its "proto_name") and interface item
// 0, or item 1 (Wiegand) with --wiegand.
int RunSetProto(CliContext& context, const std::vector<std::string>& arguments);

// wifi SSID ENCRYPTION PASSWORD: "connect" of the adapter page. The command
// line is printed before the answers, as the pane shows it; a field longer
// than the terminal's script takes is refused (exit 2) before connecting.
int RunWifi(CliContext& context, const std::vector<std::string>& arguments);

// upload-app FILE, upload-ui FILE: the package uploads. A file the pages would
// refuse is refused with the pages' message on standard error (exit 2),
// before connecting.
int RunUploadApp(CliContext& context, const std::vector<std::string>& arguments);
int RunUploadUi(CliContext& context, const std::vector<std::string>& arguments);

// set-language N|NAME: "save" of the language page with slot N (0 to 2, or
// its "language_name").
int RunSetLanguage(CliContext& context, const std::vector<std::string>& arguments);
