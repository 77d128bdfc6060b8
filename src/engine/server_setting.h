// Pointing terminals at a server: the checks of the server address and port,
// the request that sets them, and the operation the engine runs with it
// (the Terminals tab's "save to all", ovconfigctl save-server).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/terminal_engine.h"
#include "session/request.h"

// Room the handler has for the server's two texts, in UTF-16 units; longer
// texts are refused.
inline constexpr size_t kServerIpRoom = 31;
inline constexpr size_t kServerPortRoom = 5;

inline constexpr const char* kInvalidServerPort = "server port is invalid";
inline constexpr const char* kServerIpTooLong = "server IP is too long (at most 31 characters)";

// The reboot command, sent unchanged (64 characters and the NUL).
inline constexpr std::string_view kRebootCommand =
    R"({"type":"set_config_req","version":"1.0","seq":1,"cmd":"reboot"})";

// The port as the handler reads its box (UTF-8): leading blanks, an optional
// sign, then digits up to the first non-digit ("00080" is 80). nullopt unless
// it is 1 to 65535; a text longer than the box's 5 characters is refused too.
std::optional<int> ParseServerPort(std::string_view text);

// A checked server setting: the address in the terminal's code page, as the
// request carries it, and the port.
struct ServerSetting {
  std::string serverIp;
  int port = 0;
};

// The checks in the handler's order, the port first: the refusal to show, or
// nullptr with *setting filled in. Both texts are UTF-8.
const char* CheckServerSetting(std::string_view serverIp, std::string_view portText,
                               ServerSetting* setting);

// The printed set-config request that sets a terminal's server:
// {"type":"set_config_req","version":"1.0","seq":n,"data":{"config":
// {"server_port":port,"server_ip":serverIp}}}; seq from counter. Empty when
// cJSON cannot build it (the counter then does not move).
std::string BuildServerSettingRequest(std::string_view serverIp, int port,
                                      SequenceCounter& counter);

// Whether an answer to a set-config request (its text up to the first NUL,
// at most kEngineAnswerBytes) reports success: it parses as a JSON object whose
// first member named "type" (any case) is the string "set_config_rsp" exactly,
// and whose "code" (any case) is success by SetConfigCodeIsSuccess.
bool SetConfigAnswerIsSuccess(std::string_view answer);

// Send the request and judge its answer; then, with reboot, send the reboot
// command and collect whatever it answers.
TerminalOperation SetConfigOperation(std::string request, bool reboot);
