#include "sim/request_handler.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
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
    {"core_debug", &RequestHandler::OnCoreDebug},
    {"adapter_debug", &RequestHandler::OnAdapterDebug},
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

// ---- the debug page: log streams, tags, temperature calibration ----------------------

namespace {

const char* ComponentName(LogComponent component) {
  return component == LogComponent::kCore ? "core" : "adapter";
}

// {"type":"<component>_debug_rsp","seq":..,"cmd":..,"code":..}; the caller may add members.
// Printed on one line that ends with a newline: log lines follow it on the pane.
JsonPtr DebugAnswerObject(const cJSON& request, LogComponent component, const char* cmd, int code) {
  const std::string type = std::string(ComponentName(component)) + "_debug_rsp";
  JsonPtr answer(cJSON_CreateObject());
  if (answer == nullptr || cJSON_AddStringToObject(answer.get(), "type", type.c_str()) == nullptr ||
      cJSON_AddNumberToObject(answer.get(), "seq", RequestSeq(request)) == nullptr ||
      cJSON_AddStringToObject(answer.get(), "cmd", cmd) == nullptr ||
      cJSON_AddNumberToObject(answer.get(), "code", code) == nullptr) {
    throw std::bad_alloc();
  }
  return answer;
}

std::string DebugAnswer(const cJSON& request, LogComponent component, const char* cmd, int code) {
  return PrintCompact(DebugAnswerObject(request, component, cmd, code).get()) + "\n";
}

// A calibration value is a string holding a finite number and nothing else.
bool ReadsAsNumber(const std::string& text) {
  if (text.empty())
    return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

}  // namespace

std::string LogLine(LogComponent component, unsigned long long number) {
  // About 80 bytes, like a terminal's trace line; the number makes gaps and
  // reordering visible.
  char line[160];
  snprintf(line, sizeof line, "%s %06llu: [%s] face track update, score 0.97, temperature 36.5\n",
           ComponentName(component), number,
           component == LogComponent::kCore ? "FSM_OVSDK" : "OV_ZAVIZA");
  return line;
}

std::string CalibrationReport(std::string_view value, bool succeeded) {
  std::string text = "[CALIBRATION_TAG] temperature calibrat";
  if (succeeded) {
    text += "ed to ";
    text += value;
    text += ": ";
    text += kCalibrationSuccessGbk;
  } else {
    text += "ion to ";
    text += value;
    text += " failed";
  }
  return text + "\n";
}

Reply RequestHandler::OnCoreDebug(const cJSON& request) {
  return OnDebug(request, LogComponent::kCore);
}

Reply RequestHandler::OnAdapterDebug(const cJSON& request) {
  return OnDebug(request, LogComponent::kAdapter);
}

Reply RequestHandler::OnDebug(const cJSON& request, LogComponent component) {
  const cJSON* cmd = cJSON_GetObjectItem(&request, "cmd");
  if (!cJSON_IsString(cmd))
    return Unsupported(std::string(ComponentName(component)) + "_debug without a \"cmd\" string");
  const std::string command = cmd->valuestring;
  if (command == "open_logcat" || command == "close_logcat") {
    Reply reply;
    reply.messages.push_back(DebugAnswer(request, component, cmd->valuestring, 0));
    reply.log_stream = LogStreamSwitch{component, command == "open_logcat"};
    return reply;
  }
  if (command == "set_tag")
    return OnSetTag(request, component);
  if (command == "of_temp_calibrate" && component == LogComponent::kCore)
    return OnCalibrate(request);
  return Unsupported(std::string("unknown ") + ComponentName(component) + "_debug cmd \"" +
                     command + "\"");
}

Reply RequestHandler::OnSetTag(const cJSON& request, LogComponent component) {
  const cJSON* data = cJSON_GetObjectItem(&request, "data");
  const cJSON* tag = cJSON_IsObject(data) ? cJSON_GetObjectItem(data, "tag") : nullptr;
  const cJSON* on = cJSON_IsObject(data) ? cJSON_GetObjectItem(data, "switch") : nullptr;
  if (!cJSON_IsString(tag) || !cJSON_IsNumber(on))
    return Unsupported("set_tag without \"data\" holding a \"tag\" string and a \"switch\" number");
  std::set<std::string>& tags = tags_on_[static_cast<int>(component)];
  if (on->valuedouble != 0)
    tags.insert(tag->valuestring);
  else
    tags.erase(tag->valuestring);

  JsonPtr answer = DebugAnswerObject(request, component, "set_tag", 0);
  if (cJSON_AddStringToObject(answer.get(), "tag", tag->valuestring) == nullptr ||
      cJSON_AddNumberToObject(answer.get(), "switch", on->valuedouble) == nullptr) {
    throw std::bad_alloc();
  }
  Reply reply;
  reply.messages.push_back(PrintCompact(answer.get()) + "\n");
  reply.summary = Describe(request) + " tag \"" + tag->valuestring + "\" switch " +
                  (on->valuedouble != 0 ? "1" : "0");
  return reply;
}

Reply RequestHandler::OnCalibrate(const cJSON& request) {
  const cJSON* data = cJSON_GetObjectItem(&request, "data");
  const cJSON* value = cJSON_IsObject(data) ? cJSON_GetObjectItem(data, "data") : nullptr;
  if (!cJSON_IsString(value))
    return Unsupported("of_temp_calibrate without a \"data\".\"data\" string");
  const bool succeeded = !options_.calibration_fails && ReadsAsNumber(value->valuestring);

  Reply reply;
  reply.messages.push_back(
      DebugAnswer(request, LogComponent::kCore, "of_temp_calibrate", succeeded ? 0 : 1));
  reply.summary = Describe(request) + " value \"" + value->valuestring +
                  "\": " + (succeeded ? "calibrated" : "failed");
  // Only the calibration tag makes the terminal report the result.
  if (tags_on_[static_cast<int>(LogComponent::kCore)].count(std::string(kCalibrationTag)) > 0)
    reply.messages.push_back(CalibrationReport(value->valuestring, succeeded));
  else
    reply.summary += " (not reported: " + std::string(kCalibrationTag) + " is off)";
  return reply;
}

Reply RequestHandler::Unsupported(std::string why) {
  Reply reply;
  reply.messages.emplace_back(kUnsupportedAnswer);
  reply.summary = "unsupported request: " + why;
  return reply;
}

}  // namespace ovsim
