#include "sim/request_handler.h"

#include <cstdio>
#include <new>

namespace ovsim {
namespace {

double RequestSeq(const cJSON& request) {
  const cJSON* seq = cJSON_GetObjectItem(&request, "seq");
  return cJSON_IsNumber(seq) ? seq->valuedouble : 0;
}

// {"type":"set_config_rsp","seq":..,"code":..,"msg":..}; the caller may add members.
JsonPtr SetConfigAnswer(const cJSON& request, int code, const char* msg) {
  JsonPtr answer(cJSON_CreateObject());
  if (answer == nullptr ||
      cJSON_AddStringToObject(answer.get(), "type", "set_config_rsp") == nullptr ||
      cJSON_AddNumberToObject(answer.get(), "seq", RequestSeq(request)) == nullptr ||
      cJSON_AddNumberToObject(answer.get(), "code", code) == nullptr ||
      cJSON_AddStringToObject(answer.get(), "msg", msg) == nullptr) {
    throw std::bad_alloc();
  }
  return answer;
}

std::string Describe(const cJSON& request) {
  std::string text;
  const cJSON* type = cJSON_GetObjectItem(&request, "type");
  text += cJSON_IsString(type) ? type->valuestring : "(no type)";
  const cJSON* cmd = cJSON_GetObjectItem(&request, "cmd");
  if (cJSON_IsString(cmd)) {
    text += " cmd ";
    text += cmd->valuestring;
  }
  char seq[48];
  snprintf(seq, sizeof seq, " seq %.0f", RequestSeq(request));
  return text + seq;
}

}  // namespace

// Later request kinds ("core_debug", "adapter_debug", "shell_cmd", "set_language_req",
// "set_adaptation_proto_req", "update_3rd_app", "update_ui_res") get their rows here.
const RequestHandler::Route RequestHandler::kTypeRoutes[] = {
    {"set_config_req", &RequestHandler::OnSetConfigRequest},
};

const RequestHandler::Route RequestHandler::kCommandRoutes[] = {
    {"readmac", &RequestHandler::OnReadMac},    {"readuuid", &RequestHandler::OnReadUuid},
    {"readss_sn", &RequestHandler::OnReadSsSn}, {"readconfig", &RequestHandler::OnReadConfig},
    {"reboot", &RequestHandler::OnReboot},
};

RequestHandler::RequestHandler(const TerminalIdentity& identity, TerminalConfig& config,
                               ReplyOptions options)
    : identity_(identity), config_(config), options_(options) {}

Reply RequestHandler::Handle(std::string_view message) {
  JsonPtr request(cJSON_ParseWithLength(message.data(), message.size()));
  if (!cJSON_IsObject(request.get()))
    return Unsupported("not a JSON object");

  const cJSON* type = cJSON_GetObjectItem(request.get(), "type");
  if (!cJSON_IsString(type))
    return Unsupported("no \"type\" string");
  for (const Route& route : kTypeRoutes) {
    if (route.name == type->valuestring) {
      Reply reply = (this->*route.handler)(*request);
      if (reply.summary.empty())
        reply.summary = Describe(*request);
      return reply;
    }
  }
  return Unsupported(std::string("unknown type \"") + type->valuestring + "\"");
}

Reply RequestHandler::OnSetConfigRequest(const cJSON& request) {
  // A top-level "cmd" is a command; otherwise "data"."config" carries members to store.
  const cJSON* cmd = cJSON_GetObjectItem(&request, "cmd");
  if (cmd != nullptr) {
    if (!cJSON_IsString(cmd))
      return Unsupported("set_config_req with a \"cmd\" that is not a string");
    for (const Route& route : kCommandRoutes) {
      if (route.name == cmd->valuestring)
        return (this->*route.handler)(request);
    }
    return Unsupported(std::string("unknown set_config_req cmd \"") + cmd->valuestring + "\"");
  }
  return OnSetConfig(request);
}

Reply RequestHandler::OnSetConfig(const cJSON& request) {
  const cJSON* data = cJSON_GetObjectItem(&request, "data");
  const cJSON* config = cJSON_IsObject(data) ? cJSON_GetObjectItem(data, "config") : nullptr;
  if (!cJSON_IsObject(config))
    return Unsupported("set_config_req without \"cmd\" or \"data\".\"config\" object");

  Reply reply;
  reply.summary = Describe(request);
  if (options_.fail_code != 0) {
    reply.summary += ": refused with code " + std::to_string(options_.fail_code);
    reply.messages.push_back(
        PrintCompact(SetConfigAnswer(request, options_.fail_code, "config not saved").get()));
    return reply;
  }
  config_.Apply(*config);
  reply.summary += ": " + std::to_string(cJSON_GetArraySize(config)) + " members stored";
  reply.messages.push_back(PrintCompact(SetConfigAnswer(request, 0, "config saved").get()));
  return reply;
}

Reply RequestHandler::IdentityAnswer(const cJSON& request, const char* member,
                                     const std::string& value) {
  JsonPtr answer = SetConfigAnswer(request, 0, "ok");
  if (cJSON_AddStringToObject(answer.get(), member, value.c_str()) == nullptr)
    throw std::bad_alloc();
  Reply reply;
  reply.messages.push_back(PrintCompact(answer.get()));
  return reply;
}

Reply RequestHandler::OnReadMac(const cJSON& request) {
  return IdentityAnswer(request, "mac", identity_.mac);
}

Reply RequestHandler::OnReadUuid(const cJSON& request) {
  return IdentityAnswer(request, "uuid", identity_.uuid);
}

Reply RequestHandler::OnReadSsSn(const cJSON& request) {
  return IdentityAnswer(request, "ss_sn", identity_.ss_sn);
}

Reply RequestHandler::OnReadConfig(const cJSON&) {
  Reply reply;
  if (options_.split_dump) {
    // The tool stops applying after the message that holds "[CFG_SERVER_IP]", so it goes last.
    reply.messages = {config_.SysSection(), config_.ConfigSection(), config_.ServerSection()};
  } else {
    reply.messages.push_back(config_.ServerSection() + "\n" + config_.SysSection() + "\n" +
                             config_.ConfigSection());
  }
  return reply;
}

Reply RequestHandler::OnReboot(const cJSON& request) {
  Reply reply;
  reply.messages.push_back(PrintCompact(SetConfigAnswer(request, 0, "rebooting").get()));
  reply.reboot = true;
  return reply;
}

Reply RequestHandler::Unsupported(std::string why) {
  Reply reply;
  reply.messages.emplace_back(kUnsupportedAnswer);
  reply.summary = "unsupported request: " + why;
  return reply;
}

}  // namespace ovsim
