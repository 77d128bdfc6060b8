#include "models/config/config_validation.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <regex>

#include "support/text_encoding.h"

namespace {

// The white space the C library's number readers skip (isspace in the "C" locale).
bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

size_t SkipSpace(std::string_view text, size_t pos) {
  while (pos < text.size() && IsCSpace(text[pos]))
    ++pos;
  return pos;
}

bool MatchesIpAddress(const std::string& text) {
  // Built once; matching against a const regex is safe from any thread.
  static const std::regex pattern(IpAddressPattern, std::regex::ECMAScript);
  return std::regex_match(text, pattern);
}

// Empty fields are optional; a filled one must be an address.
bool IsEmptyOrIpAddress(const std::string& text) {
  return text.empty() || MatchesIpAddress(text);
}

// The converted edit text of list 1072.
std::string ConvertedOpenDoorTypeText(const ConfigForm& form) {
  return ConvertedField(form.openDoorTypeText, kLongFieldChars);
}

}  // namespace

// A text whose code-page form needs more bytes than the field has characters
// (only possible with double-byte characters) is cut at the last whole
// character that fits rather than refused: that is what the field's fixed
// buffer has always held, and the checks then judge the text that would be sent.
std::string ConvertedField(const std::u16string& text, size_t chars) {
  return WideToAnsi(CutWideText(text, chars), chars + 1);
}

int ReadInteger(std::string_view text) {
  size_t pos = SkipSpace(text, 0);
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // Accumulate towards the sign's limit and stop there; the remaining digits
  // cannot bring the value back into range.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long magnitude = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    magnitude = magnitude * 10 + (text[pos] - '0');
    if (magnitude >= limit) {
      magnitude = limit;
      break;
    }
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

double ReadReal(std::string_view text) {
  size_t pos = SkipSpace(text, 0);
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }

  // The decimal prefix: digits, an optional point with more digits, at least
  // one digit in all, then an exponent only when it has digits of its own.
  // Hexadecimal forms, "inf" and "nan" are no temperatures and read as nothing.
  const size_t start = pos;
  size_t integer_digits = 0;          // significant digits before the point
  size_t leading_fraction_zeros = 0;  // zeros after the point before the first other digit
  bool nonzero_seen = false;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    nonzero_seen = nonzero_seen || text[pos] != '0';
    if (nonzero_seen)
      ++integer_digits;
  }
  size_t mantissa_digits = pos - start;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    const size_t fraction_start = pos;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
      if (!nonzero_seen && text[pos] == '0')
        ++leading_fraction_zeros;
      nonzero_seen = nonzero_seen || text[pos] != '0';
    }
    mantissa_digits += pos - fraction_start;
  }
  if (mantissa_digits == 0)
    return 0.0;

  long long exponent = 0;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    size_t exponent_pos = pos + 1;
    bool exponent_negative = false;
    if (exponent_pos < text.size() && (text[exponent_pos] == '+' || text[exponent_pos] == '-')) {
      exponent_negative = text[exponent_pos] == '-';
      ++exponent_pos;
    }
    if (exponent_pos < text.size() && IsDigit(text[exponent_pos])) {
      for (; exponent_pos < text.size() && IsDigit(text[exponent_pos]); ++exponent_pos) {
        if (exponent < 1'000'000)  // far beyond any double; only the sign matters then
          exponent = exponent * 10 + (text[exponent_pos] - '0');
      }
      if (exponent_negative)
        exponent = -exponent;
      pos = exponent_pos;
    }
  }

  // std::from_chars reads the same prefix as strtod without looking at the
  // locale, so a decimal comma locale cannot change what a threshold means.
  const std::string_view number = text.substr(start, pos - start);
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                            std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // strtod gives HUGE_VAL on overflow and 0 on underflow; which one it is
    // follows from the decimal magnitude of the first significant digit.
    const long long magnitude = integer_digits > 0
                                    ? static_cast<long long>(integer_digits) - 1 + exponent
                                    : exponent - static_cast<long long>(leading_fraction_zeros) - 1;
    value = magnitude > 0 ? HUGE_VAL : 0.0;
  } else if (error != std::errc() || end != number.data() + number.size()) {
    value = 0.0;  // cannot happen for the prefix scanned above
  }
  return negative ? -value : value;
}

std::optional<int> OpenDoorTypeOf(const ConfigForm& form) {
  const std::string text = ConvertedOpenDoorTypeText(form);
  if (text.empty())
    return kUnsetNumber;
  // One or two bytes are a number the user typed (no item caption is that
  // short, except "顔" in a double-byte code page, which reads as 0, the value
  // of its own index anyway).
  if (text.size() <= 2) {
    const int typed = ReadInteger(text);
    if (typed < 0)
      return std::nullopt;
    return typed;
  }
  // A longer text is an item's caption: the selection gives the value. A
  // longer text that is no item leaves nothing selected and nothing to send.
  const int index = form.openDoorTypeIndex;
  if (index < 0 || index >= static_cast<int>(OpenDoorTypeValues.size()))
    return kUnsetNumber;
  return OpenDoorTypeValues[static_cast<size_t>(index)];
}

ValidationOutcome ValidateConfigForm(const ConfigForm& form, bool simpleMode) {
  const auto fail = [](const char* message) {
    ValidationOutcome outcome;
    outcome.message = message;
    return outcome;
  };

  // Every text is converted first, the way the handlers copy the fields into
  // their buffers; the checks and the request then see the same bytes.
  ValidatedConfig values;
  const std::string port = ConvertedField(form.serverPort, kPortFieldChars);
  values.serverIp = ConvertedField(form.serverIp, kAddressFieldChars);
  values.deviceIp = ConvertedField(form.deviceIp, kAddressFieldChars);
  values.netmask = ConvertedField(form.netmask, kAddressFieldChars);
  values.gateway = ConvertedField(form.gateway, kAddressFieldChars);
  values.dns1 = ConvertedField(form.dns1, kAddressFieldChars);
  values.dns2 = ConvertedField(form.dns2, kAddressFieldChars);
  values.deviceName = ConvertedField(form.deviceName, kParameterFieldChars);
  // The terminal expects its name in UTF-8; the code-page copy only decides
  // whether there is a name at all.
  if (!values.deviceName.empty())
    values.deviceName = WideToUtf8(CutWideText(form.deviceName, kParameterFieldChars));
  const std::string volume = ConvertedField(form.volume, kParameterFieldChars);
  const std::string lowPowerTriggerTime =
      ConvertedField(form.lowPowerTriggerTime, kParameterFieldChars);
  const std::string nameDisplayKeepTime =
      ConvertedField(form.nameDisplayKeepTime, kParameterFieldChars);
  const std::string icReadType = ConvertedField(form.icReadType, kParameterFieldChars);
  const std::string tempWarningValue = ConvertedField(form.tempWarningValue, kParameterFieldChars);
  values.recordUrl = ConvertedField(form.recordUrl, kLongFieldChars);

  values.serverPort = ReadInteger(port);
  if (values.serverPort < 1 || values.serverPort > 65535)
    return fail(kInvalidServerPort);

  // A character the conversion would turn into "?" sends another server, name
  // or URL than the one typed. The fields are judged as far as they are read.
  const struct {
    int field;
    const std::u16string& text;
    size_t chars;
    TextDestination destination;
    bool sent;
  } texts[] = {
      {config_page::IDC_SERVER_IP, form.serverIp, kAddressFieldChars, TextDestination::CodePage,
       true},
      {config_page::IDC_DEVICE_NAME, form.deviceName, kParameterFieldChars, TextDestination::Utf8,
       !simpleMode},
      {config_page::IDC_RECORD_URL, form.recordUrl, kLongFieldChars, TextDestination::CodePage,
       true},
  };
  for (const auto& text : texts) {
    if (!text.sent)
      continue;
    if (auto unwritable =
            FirstUnwritableCharacter(CutWideText(text.text, text.chars), text.destination)) {
      ValidationOutcome outcome;
      outcome.unwritable = std::move(unwritable);
      outcome.unwritableField = text.field;
      return outcome;
    }
  }

  // The network fields go out whenever the automatic address is off, also
  // before either box was ever ticked (a fresh start): an unchecked address
  // would switch the terminal to a static setup it cannot use.
  if (form.staticIp || !form.autoIp) {
    if (!MatchesIpAddress(values.deviceIp))
      return fail(kInvalidDeviceIp);
    if (!IsEmptyOrIpAddress(values.gateway))
      return fail(kInvalidGateway);
    if (!IsEmptyOrIpAddress(values.netmask))
      return fail(kInvalidNetmask);
    if (!IsEmptyOrIpAddress(values.dns1))
      return fail(kInvalidDns1);
    if (!IsEmptyOrIpAddress(values.dns2))
      return fail(kInvalidDns2);
  }

  // The simplified mode sends only the server and the network, and keeps the
  // other fields disabled: a field the user can neither send nor mend does
  // not stop the form. "set config" still stores its text as it stands, and
  // the open door type when it reads as one.
  if (simpleMode) {
    values.openDoorType = OpenDoorTypeOf(form).value_or(kUnsetNumber);
    ValidationOutcome outcome;
    outcome.values = std::move(values);
    return outcome;
  }

  // The terminal keeps 31 bytes of name: bytes count, not characters.
  if (values.deviceName.empty() || values.deviceName.size() > 31)
    return fail(kInvalidDeviceName);

  if (!volume.empty()) {
    values.volume = ReadInteger(volume);
    if (values.volume < 0 || values.volume > 100)
      return fail(kInvalidVolume);
  }
  if (!lowPowerTriggerTime.empty()) {
    values.lowPowerTriggerTime = ReadInteger(lowPowerTriggerTime);
    if (values.lowPowerTriggerTime < 1)
      return fail(kInvalidLowPowerTriggerTime);
  }
  if (!nameDisplayKeepTime.empty()) {
    values.nameDisplayKeepTime = ReadInteger(nameDisplayKeepTime);
    if (values.nameDisplayKeepTime < 1)
      return fail(kInvalidNameDisplayKeepTime);
  }
  if (!icReadType.empty()) {
    values.icReadType = ReadInteger(icReadType);
    if (values.icReadType < 0)
      return fail(kInvalidIcDeviceType);
  }

  const std::optional<int> openDoorType = OpenDoorTypeOf(form);
  if (!openDoorType)
    return fail(kInvalidOpenDoorType);
  values.openDoorType = *openDoorType;

  if (!tempWarningValue.empty()) {
    values.tempWarningValue = ReadReal(tempWarningValue);
    // 0.0 is a valid threshold; the request leaves it out. "1e400" reads as
    // infinity, which JSON cannot carry: it would go out as null.
    if (!std::isfinite(values.tempWarningValue) || values.tempWarningValue < 0.0)
      return fail(kInvalidTempWarningValue);
  }

  ValidationOutcome outcome;
  outcome.values = std::move(values);
  return outcome;
}
