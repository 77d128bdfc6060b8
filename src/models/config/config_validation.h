// ValidateConfigForm: the checks a form passes before "save config" sends it or
// "set config" stores it. The first failed check gives its message; nothing is
// shown here, the page shows the message.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/server_setting.h"  // kInvalidServerPort
#include "models/config/config_form.h"
#include "support/text_encoding.h"

// The messages, in the order of the checks.
inline constexpr const char* kInvalidDeviceIp = "device ip is invalid";
inline constexpr const char* kInvalidGateway = "device gateway is invalid";
inline constexpr const char* kInvalidNetmask = "device netmask is invalid";
inline constexpr const char* kInvalidDns1 = "device dns1 is invalid";
inline constexpr const char* kInvalidDns2 = "device dns2 is invalid";
inline constexpr const char* kInvalidDeviceName = "device name is invalid";
inline constexpr const char* kInvalidVolume = "volume value is invalid";
inline constexpr const char* kInvalidLowPowerTriggerTime = "low power trigger time is invalid";
inline constexpr const char* kInvalidNameDisplayKeepTime = "name display keep time is invalid";
inline constexpr const char* kInvalidIcDeviceType = "ic device type is invalid";
inline constexpr const char* kInvalidOpenDoorType = "open door type is invalid";
inline constexpr const char* kInvalidTempWarningValue = "temp warning value is invalid";

// Four decimal numbers from 0 to 255 without leading zeros, matched as a whole.
inline constexpr const char* IpAddressPattern =
    "((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])\\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-"
    "9][0-9]|[0-9])";

inline constexpr int kUnsetNumber = -1;
inline constexpr double kUnsetReal = -1.0;

// What a form that passed hands on to the request and to defaults storing.
// Texts are the fields' converted copies in the system code page (each read up
// to its field's character count and cut, at a character boundary, to that
// many bytes); the terminal name is in UTF-8.
struct ValidatedConfig {
  int serverPort = 0;  // 1 to 65535
  std::string serverIp;
  std::string deviceIp, netmask, gateway, dns1, dns2;
  std::string deviceName;                  // UTF-8, 1 to 31 bytes
  int volume = kUnsetNumber;               // 0 to 100
  int lowPowerTriggerTime = kUnsetNumber;  // 1 or more
  int nameDisplayKeepTime = kUnsetNumber;  // 1 or more
  int icReadType = kUnsetNumber;           // 0 or more
  int openDoorType = kUnsetNumber;
  double tempWarningValue = kUnsetReal;  // 0.0 or more, finite
  std::string recordUrl;
  bool operator==(const ValidatedConfig&) const = default;
};

struct ValidationOutcome {
  std::optional<ValidatedConfig> values;  // set when every check passed
  const char* message = nullptr;          // the first failed check's message otherwise,
  // or, instead of a message, a character of a text field that cannot be sent
  // as typed (UnwritableCharacterMessage words it) and that field's control ID.
  std::optional<UnwritableCharacter> unwritable;
  int unwritableField = 0;
  bool Passed() const { return values.has_value(); }
};

// Right after the port, the texts that go out as text are checked for
// characters that cannot be sent as typed: the server address and the record
// URL in the system code page, and (unless simpleMode) the terminal name in
// UTF-8. The network fields need no such check: their pattern takes only
// digits and dots.
// The network fields are checked whenever they are sent, that is unless the
// automatic address is chosen. With simpleMode only what the simplified mode
// sends is checked (the port and the network fields); the other outputs stay
// unset, except the open door type, taken as it reads (unset when it does not).
ValidationOutcome ValidateConfigForm(const ConfigForm& form, bool simpleMode = false);

// The number readings of the checks, on converted texts: a decimal prefix after
// leading white space with an optional sign (0 without digits, held to the
// 32-bit range), and a floating-point prefix (0.0 without one).
int ReadInteger(std::string_view text);
double ReadReal(std::string_view text);

// The open door type the form stands for: a typed number of one or two bytes,
// or the selected item's value for a longer text, or kUnsetNumber. nullopt when
// a typed number is negative (the check's failure).
std::optional<int> OpenDoorTypeOf(const ConfigForm& form);

// A field's text as the handlers read it: at most chars characters, converted
// to the system code page into a copy of chars bytes, cut at a character boundary.
std::string ConvertedField(const std::u16string& text, size_t chars);
