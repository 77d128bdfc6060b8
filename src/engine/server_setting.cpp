/*
 * Checks the server address and port a terminal is to be given, builds the set-config request that
 * carries them, and judges what terminals answer. CheckServerSetting reads the port either
 * leniently through LeadingInteger or as digits only, then checks the address's UTF-16 length and
 * its form, and only then converts it to the code page. SetConfigOperation reads the request's
 * "seq" back so that the late-answer test can match answers against it, and appends the fixed
 * reboot command when asked.
 */
#include "engine/server_setting.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <climits>

#include "session/answer.h"
#include "support/text_encoding.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The integer at the start of text as the handler's atoi reads it: leading
// blanks, an optional sign, digits up to the first non-digit, held at the
// int's limits.
long long LeadingInteger(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos]))
    ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // The negative limit is 2147483648, so -magnitude lands on INT_MIN exactly: "-99999999999" gives
  // INT_MIN, " +80x" gives 80.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long magnitude = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    // Clamping at each digit keeps magnitude at most limit, so any number of digits cannot
    // overflow the long long.
    magnitude = std::min(magnitude * 10 + (text[pos] - '0'), limit);
  }
  return negative ? -magnitude : magnitude;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsIpv4Address(std::string_view text) {
  int parts = 0;
  size_t pos = 0;
  for (;;) {
    size_t digits = 0;
    int value = 0;
    // Stopping at four digits keeps value small; a fourth digit then fails the digits > 3 test, as
    // in "1234.1.1.1".
    for (; pos < text.size() && IsDigit(text[pos]) && digits < 4; ++pos, ++digits)
      value = value * 10 + (text[pos] - '0');
    if (digits == 0 || digits > 3 || value > 255)
      return false;
    ++parts;
    if (pos == text.size())
      return parts == 4;
    // A dot after the fourth number, as in "1.2.3.4.", is refused here.
    if (text[pos] != '.' || parts == 4)
      return false;
    ++pos;
  }
}

bool IsHostName(std::string_view text) {
  size_t start = 0;
  for (;;) {
    // With no dot left, find gives npos, clamped to the size so the last label runs to the end; a
    // trailing dot ("a.b.") leaves an empty label, which is refused.
    const size_t dot = std::min(text.find('.', start), text.size());
    const std::string_view label = text.substr(start, dot - start);
    if (label.empty() || label.front() == '-' || label.back() == '-')
      return false;
    for (char c : label) {
      if (!IsLetter(c) && !IsDigit(c) && c != '-')
        return false;
    }
    if (dot == text.size())
      return true;
    start = dot + 1;
  }
}

}  // namespace

std::optional<int> ParseServerPortDigits(std::string_view text) {
  // At most five characters, so the running value stays far from overflow; "000080" fails on
  // length alone.
  if (text.empty() || text.size() > kServerPortRoom)
    return std::nullopt;
  long long port = 0;
  for (char c : text) {
    if (!IsDigit(c))
      return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535)
    return std::nullopt;
  return static_cast<int>(port);
}

bool IsValidServerAddress(std::string_view text) {
  if (text.empty())
    return false;
  // Any letter or hyphen sends the text to IsHostName, so "1.2.3.a" passes as a host name of four
  // labels.
  const bool digitsAndDots =
      std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c) || c == '.'; });
  return digitsAndDots ? IsIpv4Address(text) : IsHostName(text);
}

std::optional<int> ParseServerPort(std::string_view text) {
  // The room is counted in UTF-16 units, as the box counts it, before the text is read the lenient
  // way.
  if (Utf8ToWide(text).size() > kServerPortRoom)
    return std::nullopt;
  const long long port = LeadingInteger(text);
  if (port < 1 || port > 65535)
    return std::nullopt;
  return static_cast<int>(port);
}

const char* CheckServerSetting(std::string_view serverIp, std::string_view portText,
                               ServerSetting* setting, PortReading reading) {
  const std::optional<int> port = reading == PortReading::DigitsOnly
                                      ? ParseServerPortDigits(portText)
                                      : ParseServerPort(portText);
  if (!port)
    return kInvalidServerPort;
  // The length is measured in UTF-16 units; *setting is written only after every check has passed,
  // so a refusal leaves it as it was.
  const std::u16string wideIp = Utf8ToWide(serverIp);
  if (wideIp.size() > kServerIpRoom)
    return kServerIpTooLong;
  if (!IsValidServerAddress(serverIp))
    return kInvalidServerIp;
  setting->serverIp = WideToAnsi(wideIp);
  setting->port = *port;
  return nullptr;
}

std::string BuildServerSettingRequest(std::string_view serverIp, int port,
                                      SequenceCounter& counter) {
  JsonPtr config(cJSON_CreateObject());
  // Any failure yields an empty string; config and data are released into their parents only once
  // each is complete, so an early return leaves them with their JsonPtr.
  if (!config || !AddMember(config.get(), "server_port", cJSON_CreateNumber(port)) ||
      !AddMember(config.get(), "server_ip", cJSON_CreateString(std::string(serverIp).c_str()))) {
    return {};
  }
  JsonPtr data(cJSON_CreateObject());
  if (!data || !AddMember(data.get(), "config", config.release()))
    return {};
  JsonPtr request = CreateRequestEnvelope("set_config_req", counter);
  if (!request || !AddMember(request.get(), "data", data.release()))
    return {};
  return PrintRequest(request.get());
}

namespace {

// The answer's text up to its NUL, at most kEngineAnswerBytes, parsed; null
// unless it is a JSON object whose "type" (any case) is "set_config_rsp".
JsonPtr ParseSetConfigAnswer(std::string_view answer) {
  // Only the text before the first NUL is parsed, then capped at kEngineAnswerBytes: "{...}\0rest"
  // parses the object alone.
  const size_t nul = answer.find('\0');
  if (nul != std::string_view::npos)
    answer = answer.substr(0, nul);
  answer = answer.substr(0, kEngineAnswerBytes);
  JsonPtr reply(cJSON_ParseWithLength(answer.data(), answer.size()));
  if (!cJSON_IsObject(reply.get()))
    return nullptr;
  const cJSON* type = cJSON_GetObjectItem(reply.get(), "type");
  // The key lookup ignores case, but the value must be "set_config_rsp" exactly.
  if (!cJSON_IsString(type) || type->valuestring == nullptr ||
      std::string_view(type->valuestring) != "set_config_rsp") {
    return nullptr;
  }
  return reply;
}

// The "seq" of a printed request; -1 when it has none.
int RequestSeq(const std::string& request) {
  const JsonPtr parsed(cJSON_Parse(request.c_str()));
  const cJSON* seq = cJSON_GetObjectItem(parsed.get(), "seq");
  // -1 when the request does not parse or has no numeric "seq".
  return cJSON_IsNumber(seq) ? seq->valueint : -1;
}

}  // namespace

bool SetConfigAnswerIsSuccess(std::string_view answer) {
  const JsonPtr reply = ParseSetConfigAnswer(answer);
  return reply != nullptr && SetConfigCodeIsSuccess(cJSON_GetObjectItem(reply.get(), "code"));
}

bool IsLateSetConfigAnswer(std::string_view answer, int requestSeq) {
  const JsonPtr reply = ParseSetConfigAnswer(answer);
  if (reply == nullptr)
    return false;
  const cJSON* seq = cJSON_GetObjectItem(reply.get(), "seq");
  // An answer without a numeric "seq" counts as late; comparing as doubles keeps a seq of 2.5 from
  // matching 2.
  return !cJSON_IsNumber(seq) || seq->valuedouble == static_cast<double>(requestSeq);
}

TerminalOperation SetConfigOperation(std::string request, bool reboot) {
  TerminalOperation operation;
  // The seq is read before the request is moved into the step.
  const int seq = RequestSeq(request);
  operation.steps.push_back(
      {std::move(request), &SetConfigAnswerIsSuccess,
       [seq](std::string_view answer) { return IsLateSetConfigAnswer(answer, seq); }});
  if (reboot)
    operation.steps.push_back({std::string(kRebootCommand), {}});
  return operation;
}
