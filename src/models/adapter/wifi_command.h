// The protocol adapter page's Wi-Fi connect: the terminal joins a network when
// its script /customer/start_wifi3.sh runs with the network name, the
// encryption type and the password as its three arguments. The tool sends the
// command line as a "shell_cmd" request, which the terminal runs in a shell.
//
// The shell would read a blank, a quote, ";", "$" or "`" in a field as its own
// syntax: "x; reboot" as a network name would run a second command, a name
// with a blank would arrive as two arguments, and an empty encryption type
// would move the password into its place. So each field is quoted for the
// shell when it needs it (QuoteShellArgument); ordinary fields go out bare, as
// the terminals have always received them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "resources/language.h"
#include "support/text_encoding.h"

class DeviceSession;

inline constexpr const char* kWifiScript = "/customer/start_wifi3.sh";

// What the script takes, in bytes of the system code page.
inline constexpr size_t kWifiNetworkNameMaxBytes = 63;
inline constexpr size_t kWifiEncryptionTypeMaxBytes = 15;
inline constexpr size_t kWifiPasswordMaxBytes = 63;

// Log lines for fields the script cannot take; nothing is sent then. The
// window logs them in its own language (WifiRefusalLine).
inline constexpr const char* kLogWifiNetworkNameTooLong =
    "wifi network name is more than 63 bytes, nothing sent\n";
inline constexpr const char* kLogWifiEncryptionTypeTooLong =
    "wifi encryption type is more than 15 bytes, nothing sent\n";
inline constexpr const char* kLogWifiPasswordTooLong =
    "wifi password is more than 63 bytes, nothing sent\n";

// The three fields as the page holds them: the network name (box 1064), the
// selected encryption type (list 1070; empty when none is selected) and the
// password (box 1069).
struct WifiFields {
  std::u16string networkName;
  std::u16string encryptionType;
  std::u16string password;
};

// The word a POSIX shell reads back as exactly these bytes: the bytes
// themselves when each is one of A-Z a-z 0-9 _ . @ % + = : , / - (and there is
// at least one), otherwise the bytes in single quotes, an embedded ' written
// as '\''.
std::string QuoteShellArgument(std::string_view bytes);

// The three fields, for saying which one holds a refused character.
enum class WifiField { NetworkName, EncryptionType, Password };

struct WifiCommandLine {
  std::string line;               // "/customer/start_wifi3.sh NAME TYPE PASSWORD&"
  const char* refusal = nullptr;  // one of the kLogWifi* lines when a field is too long
  // Or the first character the system code page lacks, and its field: it would
  // go out as "?" and the terminal would join another network than the one typed.
  std::optional<UnwritableCharacter> unwritable;
  WifiField unwritableField = WifiField::NetworkName;
  bool Refused() const { return refusal != nullptr || unwritable.has_value(); }
};

// Checks that every character of the fields has a form in the system code page
// (the network name first, then the encryption type, then the password; the
// shell-syntax bytes need no check, every field is quoted), converts the
// fields to the system code page (WideToAnsi), checks their lengths (the network name first, then
// the encryption type, then the password) and builds the command line: the script, a blank, each
// quoted field followed by a blank but the last, and a closing "&".
WifiCommandLine BuildWifiCommandLine(const WifiFields& fields);

// Logs the command line, then "\n", then sends it as "shell_cmd".
void SendWifiCommand(DeviceSession& session, const std::string& commandLine);

// One of the kLogWifi* lines in layout's language, in UTF-8.
const char* WifiRefusalLine(const char* refusal, LayoutLanguage layout);

// "connect" (button 1071): builds the command line and sends it, or logs the
// length refusal in layout's language and sends nothing. A field with a
// character the code page lacks sends and logs nothing; the page says why
// before it calls this.
void ConnectWifi(DeviceSession& session, const WifiFields& fields,
                 LayoutLanguage layout = LayoutLanguage::English);
