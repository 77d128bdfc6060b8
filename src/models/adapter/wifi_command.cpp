/*
 * Turns the page's three Wi-Fi fields into one shell command line for the terminal's join script,
 * then sends it or refuses it. BuildWifiCommandLine checks code-page writability first, then byte
 * lengths, and then quotes each field. ConnectWifi sends the line, logs a length refusal in the
 * page's language, or does nothing for an unwritable character. WifiRefusalLine recognises
 * refusals by pointer identity with the kLogWifi* constants.
 */
#include "models/adapter/wifi_command.h"

#include <algorithm>
#include <utility>

#include "resources/adapter_page_texts.h"
#include "session/device_session.h"
#include "session/shell_line.h"
#include "support/text_encoding.h"

namespace {

// Any other byte forces quoting, including a blank, a quote and any byte above 127.
bool StandsForItself(char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') ||
         std::string_view("_.@%+=:,/-").find(byte) != std::string_view::npos;
}

}  // namespace

std::string QuoteShellArgument(std::string_view bytes) {
  // An empty field is quoted as '' so that it still counts as an argument. For example, "my net"
  // becomes 'my net' and "it's" becomes 'it'\''s'.
  if (!bytes.empty() && std::all_of(bytes.begin(), bytes.end(), StandsForItself))
    return std::string(bytes);
  std::string quoted = "'";
  for (char byte : bytes) {
    if (byte == '\'')
      quoted += "'\\''";  // end the quote, an escaped quote, quote again
    else
      quoted += byte;
  }
  quoted += '\'';
  return quoted;
}

WifiCommandLine BuildWifiCommandLine(const WifiFields& fields) {
  WifiCommandLine result;
  const std::pair<WifiField, const std::u16string*> texts[] = {
      {WifiField::NetworkName, &fields.networkName},
      {WifiField::EncryptionType, &fields.encryptionType},
      {WifiField::Password, &fields.password},
  };
  for (const auto& [field, text] : texts) {
    // The fields are checked in array order, so only the first offending field is reported, and
    // nothing is converted.
    if (auto unwritable = FirstUnwritableCharacter(*text, TextDestination::CodePage)) {
      result.unwritable = std::move(unwritable);
      result.unwritableField = field;
      return result;
    }
  }
  const std::string name = WideToAnsi(fields.networkName);
  const std::string type = WideToAnsi(fields.encryptionType);
  const std::string password = WideToAnsi(fields.password);
  // Lengths are counted in code-page bytes after conversion, so a character that takes two bytes
  // counts twice.
  if (name.size() > kWifiNetworkNameMaxBytes)
    result.refusal = kLogWifiNetworkNameTooLong;
  else if (type.size() > kWifiEncryptionTypeMaxBytes)
    result.refusal = kLogWifiEncryptionTypeTooLong;
  else if (password.size() > kWifiPasswordMaxBytes)
    result.refusal = kLogWifiPasswordTooLong;
  if (result.refusal != nullptr)
    return result;
  // The closing "&" runs the script in the background of the terminal's shell.
  result.line = std::string(kWifiScript) + ' ' + QuoteShellArgument(name) + ' ' +
                QuoteShellArgument(type) + ' ' + QuoteShellArgument(password) + '&';
  return result;
}

void SendWifiCommand(DeviceSession& session, const std::string& commandLine) {
  SendShellLine(session, commandLine);
}

const char* WifiRefusalLine(const char* refusal, LayoutLanguage layout) {
  // Refusals are compared by pointer, so only the exact constants are translated. Any other text
  // is returned unchanged.
  if (refusal == kLogWifiNetworkNameTooLong)
    return WifiNetworkNameTooLongLine.In(layout);
  if (refusal == kLogWifiEncryptionTypeTooLong)
    return WifiEncryptionTypeTooLongLine.In(layout);
  if (refusal == kLogWifiPasswordTooLong)
    return WifiPasswordTooLongLine.In(layout);
  return refusal;
}

void ConnectWifi(DeviceSession& session, const WifiFields& fields, LayoutLanguage layout) {
  const WifiCommandLine built = BuildWifiCommandLine(fields);
  // Returns without a word, since the page has already said which character is missing.
  if (built.unwritable)
    return;
  // The translated line is UTF-8 and is converted to the code page for the log.
  if (built.refusal != nullptr)
    session.Log(WideToAnsi(Utf8ToWide(WifiRefusalLine(built.refusal, layout))));
  else
    SendWifiCommand(session, built.line);
}
