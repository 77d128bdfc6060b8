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
inline constexpr const char* kInvalidServerIp = "server ip is invalid";

// The reboot command, sent unchanged (64 characters and the NUL).
inline constexpr std::string_view kRebootCommand =
    R"({"type":"set_config_req","version":"1.0","seq":1,"cmd":"reboot"})";

// The port as the handler reads its box (UTF-8): leading blanks, an optional
// sign, then digits up to the first non-digit ("00080" is 80). nullopt unless
// it is 1 to 65535; a text longer than the box's 5 characters is refused too.
std::optional<int> ParseServerPort(std::string_view text);
// The port as ovconfigctl takes it: digits only ("00080" is 80), 1 to 65535,
// no longer than the box; nullopt for anything else ("80x", "1e3", "+80",
// " 80", "", "000080").
std::optional<int> ParseServerPortDigits(std::string_view text);

// Whether a server address can be sent: four numbers of 0 to 255 between dots,
// or a host name of ASCII letters, digits, dots and hyphens whose dot-separated
// labels are not empty and neither begin nor end with a hyphen. A text of
// digits and dots only is taken as an IPv4 address ("1.2.3.999" is not one).
bool IsValidServerAddress(std::string_view text);

// How the port's text is read: as the page's box reads it, or digits only.
enum class PortReading { Box, DigitsOnly };

// A checked server setting: the address in the terminal's code page, as the
// request carries it, and the port.
struct ServerSetting {
  std::string serverIp;
  int port = 0;
};

// The checks in the handler's order: the port, the server IP's length, then
// its form (IsValidServerAddress). The refusal to show, or nullptr with
// *setting filled in. Both texts are UTF-8. The form comes last so that a text
// the two older checks refused still gets their message.
const char* CheckServerSetting(std::string_view serverIp, std::string_view portText,
                               ServerSetting* setting, PortReading reading = PortReading::Box);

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

// Whether an answer is the late answer to the set-config request with this
// "seq": a "set_config_rsp" (judged as SetConfigAnswerIsSuccess reads "type")
// that carries no other "seq" than the request's. The reboot command's answer
// carries its own "seq" (1), which tells the two apart unless the request's
// "seq" is 1 too; then the first "set_config_rsp" to come is the late one.
bool IsLateSetConfigAnswer(std::string_view answer, int requestSeq);

// Send the request and judge its answer; then, with reboot, send the reboot
// command and collect what it answers: the first text after it went out that
// is not the set-config request's late answer (IsLateSetConfigAnswer, passed
// over once when that answer did not come in time).
TerminalOperation SetConfigOperation(std::string request, bool reboot);
