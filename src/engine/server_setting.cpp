#include "engine/server_setting.h"

#include <cjson/cJSON.h>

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
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long magnitude = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    magnitude = std::min(magnitude * 10 + (text[pos] - '0'), limit);
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace

std::optional<int> ParseServerPort(std::string_view text) {
  if (Utf8ToWide(text).size() > kServerPortRoom)
    return std::nullopt;
  const long long port = LeadingInteger(text);
  if (port < 1 || port > 65535)
    return std::nullopt;
  return static_cast<int>(port);
}

const char* CheckServerSetting(std::string_view serverIp, std::string_view portText,
                               ServerSetting* setting) {
  const std::optional<int> port = ParseServerPort(portText);
  if (!port)
    return kInvalidServerPort;
  const std::u16string wideIp = Utf8ToWide(serverIp);
  if (wideIp.size() > kServerIpRoom)
    return kServerIpTooLong;
  setting->serverIp = WideToAnsi(wideIp);
  setting->port = *port;
  return nullptr;
}

std::string BuildServerSettingRequest(std::string_view serverIp, int port,
                                      SequenceCounter& counter) {
  JsonPtr config(cJSON_CreateObject());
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

bool SetConfigAnswerIsSuccess(std::string_view answer) {
  const size_t nul = answer.find('\0');
  if (nul != std::string_view::npos)
    answer = answer.substr(0, nul);
  answer = answer.substr(0, kEngineAnswerBytes);
  const JsonPtr reply(cJSON_ParseWithLength(answer.data(), answer.size()));
  if (!cJSON_IsObject(reply.get()))
    return false;
  const cJSON* type = cJSON_GetObjectItem(reply.get(), "type");
  if (!cJSON_IsString(type) || type->valuestring == nullptr ||
      std::string_view(type->valuestring) != "set_config_rsp") {
    return false;
  }
  return SetConfigCodeIsSuccess(cJSON_GetObjectItem(reply.get(), "code"));
}

TerminalOperation SetConfigOperation(std::string request, bool reboot) {
  TerminalOperation operation;
  operation.steps.push_back({std::move(request), &SetConfigAnswerIsSuccess});
  if (reboot)
    operation.steps.push_back({std::string(kRebootCommand), {}});
  return operation;
}
