/*
 * Turns one received message into a Reply: the messages to send back, a one-line summary for the
 * log, and flags such as reboot or a log-stream switch. Handle bounds the JSON size with
 * CountJsonValues before parsing, then looks up "type" in kTypeRoutes. A set_config_req goes on to
 * kCommandRoutes by its "cmd", and the two debug types go to OnDebug by theirs. Anything
 * unparseable or unrouted gets the fixed unsupported answer from Unsupported. Every answer is
 * built as a cJSON object and printed compact, with cJSON allocation failures turned into
 * std::bad_alloc. Across requests the handler keeps the protocol and language names and, per log
 * component, the tags switched on.
 */
#include "sim/request_handler.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "sim/package_check.h"
#include "sim/shell_words.h"

namespace ovsim {
namespace {

double RequestSeq(const cJSON& request) {
  const cJSON* seq = cJSON_GetObjectItem(&request, "seq");
  // A missing "seq", or one that is not a number, is answered as 0.
  return cJSON_IsNumber(seq) ? seq->valuedouble : 0;
}

// The request's "seq" for the diagnostics. Printed from the double, every
// digit: a number beyond the integer types (1e43) has no integer to convert to.
std::string SeqText(const cJSON& request) {
  return WholeNumberText(RequestSeq(request));
}

// {"type":"set_config_rsp","seq":..,"code":..,"msg":..}; the caller may add members.
JsonPtr SetConfigAnswer(const cJSON& request, int code, const char* msg) {
  JsonPtr answer(cJSON_CreateObject());
  if (answer == nullptr ||
      cJSON_AddStringToObject(answer.get(), "type", "set_config_rsp") == nullptr ||
      cJSON_AddNumberToObject(answer.get(), "seq", RequestSeq(request)) == nullptr ||
      cJSON_AddNumberToObject(answer.get(), "code", code) == nullptr ||
      cJSON_AddStringToObject(answer.get(), "msg", msg) == nullptr) {
    // Any failed allocation throws, so no caller ever gets an answer with members missing.
    throw std::bad_alloc();
  }
  return answer;
}

// {"type":<type>,"seq":..,"code":..} with "msg" when msg is given; the caller may add members.
JsonPtr Answer(const std::string& type, const cJSON& request, int code, const char* msg = nullptr) {
  JsonPtr answer(cJSON_CreateObject());
  if (answer == nullptr || cJSON_AddStringToObject(answer.get(), "type", type.c_str()) == nullptr ||
      cJSON_AddNumberToObject(answer.get(), "seq", RequestSeq(request)) == nullptr ||
      cJSON_AddNumberToObject(answer.get(), "code", code) == nullptr ||
      (msg != nullptr && cJSON_AddStringToObject(answer.get(), "msg", msg) == nullptr)) {
    throw std::bad_alloc();
  }
  return answer;
}

void AddString(cJSON* object, const char* name, const std::string& value) {
  if (cJSON_AddStringToObject(object, name, value.c_str()) == nullptr)
    throw std::bad_alloc();
}

std::string RequestType(const cJSON& request) {
  // Precondition: the request has a string "type". Handle routes only such requests, so every
  // handler can call this.
  return cJSON_GetObjectItem(&request, "type")->valuestring;
}

// The answer's type: "x_req" is answered by "x_rsp", any other "y" by "y_rsp".
std::string AnswerType(const cJSON& request) {
  std::string type = RequestType(request);
  // Example: "set_language_req" becomes "set_language_rsp" and "shell_cmd" becomes
  // "shell_cmd_rsp"; a type of exactly "_req" is kept whole and gives "_req_rsp".
  if (type.size() > 4 && type.compare(type.size() - 4, 4, "_req") == 0)
    type.resize(type.size() - 4);
  return type + "_rsp";
}

Reply Refused(const cJSON& request, const std::string& why) {
  Reply reply;
  // Code 1, with the reason as "msg".
  reply.messages.push_back(
      PrintCompact(Answer(AnswerType(request), request, 1, why.c_str()).get()));
  reply.summary = RequestType(request) + ": refused: " + why;
  return reply;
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
  return text + " seq " + SeqText(request);
}

}  // namespace

size_t CountJsonValues(std::string_view text) {
  // Every value inside a container follows a comma or opens the container's
  // content; an empty container counts one value more than it holds.
  size_t values = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // A backslash skips the character it escapes, so \" does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == ',' || c == '[' || c == '{') {
      ++values;
    }
  }
  return values;
}

// Matched exactly, first match wins; both upload types share one handler, and each is answered
// with its own type plus "_rsp".
const RequestHandler::Route RequestHandler::kTypeRoutes[] = {
    {"set_config_req", &RequestHandler::OnSetConfigRequest},
    // The protocol adapter and language pages.
    {"set_adaptation_proto_req", &RequestHandler::OnSetAdaptationProto},
    {"set_language_req", &RequestHandler::OnSetLanguage},
    {"shell_cmd", &RequestHandler::OnShellCommand},
    {"update_3rd_app", &RequestHandler::OnPackageUpload},
    {"update_ui_res", &RequestHandler::OnPackageUpload},
    // The debug page.
    {"core_debug", &RequestHandler::OnCoreDebug},
    {"adapter_debug", &RequestHandler::OnAdapterDebug},
};

// The "cmd" values of a set_config_req, looked up only when the request has a "cmd".
const RequestHandler::Route RequestHandler::kCommandRoutes[] = {
    {"readmac", &RequestHandler::OnReadMac},    {"readuuid", &RequestHandler::OnReadUuid},
    {"readss_sn", &RequestHandler::OnReadSsSn}, {"readconfig", &RequestHandler::OnReadConfig},
    {"reboot", &RequestHandler::OnReboot},
};

RequestHandler::RequestHandler(const TerminalIdentity& identity, TerminalConfig& config,
                               ReplyOptions options)
    : identity_(identity), config_(config), options_(options) {}

size_t RequestHandler::TagsOn(LogComponent component) const {
  return tags_on_[static_cast<int>(component)].size();
}

Reply RequestHandler::Handle(std::string_view message) {
  // cJSON takes about 80 bytes per value: "[1,1,1,...]" in one message would take
  // 80 MB to read. Such a message is no request of the tool's.
  if (CountJsonValues(message) > kMaxRequestValues)
    return Unsupported("more than " + std::to_string(kMaxRequestValues) + " JSON values");
  // The length is passed, so the message needs no terminating NUL.
  JsonPtr request(cJSON_ParseWithLength(message.data(), message.size()));
  if (!cJSON_IsObject(request.get()))
    return Unsupported("not a JSON object");

  const cJSON* type = cJSON_GetObjectItem(request.get(), "type");
  if (!cJSON_IsString(type))
    return Unsupported("no \"type\" string");
  for (const Route& route : kTypeRoutes) {
    if (route.name == type->valuestring) {
      // A handler that leaves summary empty (identity reads, readconfig, reboot) gets Describe's
      // type, cmd and seq.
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
  // Any "cmd" member, even one that is not a string, takes the command path; only a request
  // without one reaches OnSetConfig.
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
  // A non-zero fail_code refuses every store with that code and leaves config_ untouched.
  if (options_.fail_code != 0) {
    reply.summary += ": refused with code " + std::to_string(options_.fail_code);
    reply.messages.push_back(
        PrintCompact(SetConfigAnswer(request, options_.fail_code, "config not saved").get()));
    return reply;
  }
  std::string refusal;
  // Apply judges the members; when it refuses, the answer carries code 1 and Apply's reason, and
  // the summary says why.
  if (!config_.Apply(*config, &refusal)) {
    reply.summary += ": refused, the terminal would store " + refusal;
    reply.messages.push_back(
        PrintCompact(SetConfigAnswer(request, 1, ("config not saved: " + refusal).c_str()).get()));
    return reply;
  }
  // The count is of the members in the request's "config" object.
  reply.summary += ": " + std::to_string(cJSON_GetArraySize(config)) + " members stored";
  reply.messages.push_back(PrintCompact(SetConfigAnswer(request, 0, "config saved").get()));
  return reply;
}

Reply RequestHandler::IdentityAnswer(const cJSON& request, const char* member,
                                     const std::string& value) {
  // Each identity read answers a set_config_rsp with code 0 and one extra member holding the
  // value.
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
  // With split_dump the three sections go out as separate messages; otherwise they form one
  // message joined by newlines, server section first.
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
  // Only the flag is set here; the handler itself keeps no reboot state.
  reply.reboot = true;
  return reply;
}

Reply RequestHandler::OnSetAdaptationProto(const cJSON& request) {
  const cJSON* proto = cJSON_GetObjectItem(&request, "proto_name");
  const cJSON* third = cJSON_GetObjectItem(&request, "3rd_name");
  // Both names are checked before either is stored, so a refused request changes neither.
  if (proto != nullptr && !cJSON_IsString(proto))
    return Refused(request, "\"proto_name\" is not a string");
  if (third != nullptr && !cJSON_IsString(third))
    return Refused(request, "\"3rd_name\" is not a string");
  if (proto != nullptr && strlen(proto->valuestring) > kMaxSettingBytes)
    return Refused(request,
                   "\"proto_name\" longer than " + std::to_string(kMaxSettingBytes) + " bytes");
  if (third != nullptr && strlen(third->valuestring) > kMaxSettingBytes)
    return Refused(request,
                   "\"3rd_name\" longer than " + std::to_string(kMaxSettingBytes) + " bytes");
  // An absent name keeps its earlier value, and the answer reports both current values, so a
  // request with neither name reads them back.
  if (proto != nullptr)
    protoName_ = proto->valuestring;
  if (third != nullptr)
    thirdName_ = third->valuestring;
  JsonPtr answer = Answer(AnswerType(request), request, 0);
  AddString(answer.get(), "proto_name", protoName_);
  AddString(answer.get(), "3rd_name", thirdName_);
  Reply reply;
  reply.messages.push_back(PrintCompact(answer.get()));
  reply.summary = Describe(request) + ": " + protoName_ + " " + thirdName_;
  return reply;
}

Reply RequestHandler::OnSetLanguage(const cJSON& request) {
  const cJSON* language = cJSON_GetObjectItem(&request, "language_name");
  if (!cJSON_IsString(language))
    return Refused(request, "no \"language_name\" string");
  if (strlen(language->valuestring) > kMaxSettingBytes)
    return Refused(request,
                   "\"language_name\" longer than " + std::to_string(kMaxSettingBytes) + " bytes");
  languageName_ = language->valuestring;
  JsonPtr answer = Answer(AnswerType(request), request, 0);
  AddString(answer.get(), "language_name", languageName_);
  Reply reply;
  reply.messages.push_back(PrintCompact(answer.get()));
  reply.summary = Describe(request) + ": " + languageName_;
  return reply;
}

Reply RequestHandler::OnShellCommand(const cJSON& request) {
  const cJSON* cmd = cJSON_GetObjectItem(&request, "cmd");
  if (!cJSON_IsString(cmd))
    return Refused(request, "no \"cmd\" string");
  // The length is bounded before the line is split.
  if (strlen(cmd->valuestring) > kMaxShellLineBytes)
    return Refused(request,
                   "command line longer than " + std::to_string(kMaxShellLineBytes) + " bytes");
  const ShellWords parsed = SplitShellWords(cmd->valuestring);
  if (!parsed.ok)
    return Refused(request, parsed.error);
  // The answer echoes the split: the words in order and the background flag.
  JsonPtr answer = Answer(AnswerType(request), request, 0);
  cJSON* words = cJSON_AddArrayToObject(answer.get(), "words");
  if (words == nullptr)
    throw std::bad_alloc();
  for (const std::string& word : parsed.words) {
    cJSON* item = cJSON_CreateString(word.c_str());
    // An item that could not be attached does not belong to answer, so it is deleted here before
    // throwing.
    if (item == nullptr || !cJSON_AddItemToArray(words, item)) {
      cJSON_Delete(item);
      throw std::bad_alloc();
    }
  }
  if (cJSON_AddBoolToObject(answer.get(), "background", parsed.background) == nullptr)
    throw std::bad_alloc();
  Reply reply;
  reply.messages.push_back(PrintCompact(answer.get()));
  reply.summary = Describe(request) + ": " + std::to_string(parsed.words.size()) + " words" +
                  (parsed.background ? ", in the background" : "");
  return reply;
}

Reply RequestHandler::OnPackageUpload(const cJSON& request) {
  const cJSON* data = cJSON_GetObjectItem(&request, "data");
  if (!cJSON_IsString(data))
    return Refused(request, "no \"data\" string");
  const std::optional<std::string> bytes = DecodeBase64(data->valuestring);
  if (!bytes)
    return Refused(request, "\"data\" is not valid Base64");
  JsonPtr answer = Answer(AnswerType(request), request, 0);
  // The decoded size is at most three quarters of the "data" length, so the double holds it
  // exactly.
  if (cJSON_AddNumberToObject(answer.get(), "size", static_cast<double>(bytes->size())) == nullptr)
    throw std::bad_alloc();
  const std::string crc = Crc32Hex(*bytes);
  AddString(answer.get(), "crc32", crc);
  Reply reply;
  reply.messages.push_back(PrintCompact(answer.get()));
  // Built without Describe: the upload's summary gives its size and checksum instead of a cmd.
  reply.summary = RequestType(request) + " seq " + SeqText(request) + ": " +
                  std::to_string(bytes->size()) + " bytes, crc32 " + crc;
  return reply;
}

// ---- the debug page: log streams, tags, temperature calibration ----------------------

namespace {

const char* ComponentName(LogComponent component) {
  // Every component other than kCore is named adapter.
  return component == LogComponent::kCore ? "core" : "adapter";
}

// {"type":"<component>_debug_rsp","seq":..,"code":..,"cmd":..}; the caller may add members.
JsonPtr DebugAnswerObject(const cJSON& request, const char* cmd, int code) {
  JsonPtr answer = Answer(AnswerType(request), request, code);
  AddString(answer.get(), "cmd", cmd);
  return answer;
}

// Printed on one line that ends with a newline: log lines follow it on the pane.
std::string DebugAnswer(const cJSON& request, const char* cmd, int code) {
  // Example: {"type":"core_debug_rsp","seq":3,"code":0,"cmd":"open_logcat"} followed by a newline.
  return PrintCompact(DebugAnswerObject(request, cmd, code).get()) + "\n";
}

// A calibration value is a string holding a finite number and nothing else.
bool ReadsAsNumber(const std::string& text) {
  // Example: "36.5" passes; "36.5x" fails because strtod stops before the x; "inf" and "nan" parse
  // but are not finite.
  if (text.empty())
    return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

}  // namespace

// Longer lines are cut by snprintf to 159 bytes; the number is zero-padded to at least six digits,
// so number 42 of the core prints as "core 000042: ...".
std::string LogLine(LogComponent component, unsigned long long number) {
  // About 80 bytes, like a terminal's trace line; the number makes gaps and
  // reordering visible.
  char line[160];
  (void)snprintf(line, sizeof line,
                 "%s %06llu: [%s] face track update, score 0.97, temperature 36.5\n",
                 ComponentName(component), number,
                 component == LogComponent::kCore ? "FSM_OVSDK" : "OV_ZAVIZA");
  return line;
}

std::string CalibrationReport(std::string_view value, bool succeeded) {
  // The shared stem is finished either as "calibrated to <value>: " plus the success text, or as
  // "calibration to <value> failed", each ending in a newline.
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
  // A copy, compared below against each debug command.
  const std::string command = cmd->valuestring;
  // Both commands answer code 0; log_stream tells which component's stream to switch and whether
  // it goes on.
  if (command == "open_logcat" || command == "close_logcat") {
    Reply reply;
    reply.messages.push_back(DebugAnswer(request, cmd->valuestring, 0));
    reply.log_stream = LogStreamSwitch{component, command == "open_logcat"};
    return reply;
  }
  if (command == "set_tag")
    return OnSetTag(request, component);
  // Only the core calibrates; an adapter_debug with this cmd falls through to Unsupported.
  if (command == "of_temp_calibrate" && component == LogComponent::kCore)
    return OnCalibrate(request);
  return Unsupported(std::string("unknown ") + ComponentName(component) + "_debug cmd \"" +
                     command + "\"");
}

Reply RequestHandler::OnSetTag(const cJSON& request, LogComponent component) {
  const cJSON* data = cJSON_GetObjectItem(&request, "data");
  const cJSON* tag = cJSON_IsObject(data) ? cJSON_GetObjectItem(data, "tag") : nullptr;
  const cJSON* on = cJSON_IsObject(data) ? cJSON_GetObjectItem(data, "switch") : nullptr;
  // Any non-zero "switch" means on, 0 means off.
  if (!cJSON_IsString(tag) || !cJSON_IsNumber(on))
    return Unsupported("set_tag without \"data\" holding a \"tag\" string and a \"switch\" number");
  std::set<std::string>& tags = tags_on_[static_cast<int>(component)];
  const size_t tag_bytes = strlen(tag->valuestring);
  std::string refusal;
  // The length check applies to every tag, even one being switched off.
  if (tag_bytes > kMaxTagBytes) {
    refusal = "tag longer than " + std::to_string(kMaxTagBytes) + " bytes";
  } else if (on->valuedouble != 0 && tags.size() >= kMaxTagsOn &&
             tags.count(tag->valuestring) == 0) {
    refusal = "more than " + std::to_string(kMaxTagsOn) + " tags on";
  }
  if (!refusal.empty()) {
    JsonPtr answer = DebugAnswerObject(request, "set_tag", 1);
    AddString(answer.get(), "msg", refusal);
    Reply reply;
    reply.messages.push_back(PrintCompact(answer.get()) + "\n");
    reply.summary = Describe(request) + ": refused: " + refusal;
    return reply;
  }
  // Inserting a tag already on, or erasing one that is off, changes nothing and is still answered
  // with code 0.
  if (on->valuedouble != 0)
    tags.insert(tag->valuestring);
  else
    tags.erase(tag->valuestring);

  JsonPtr answer = DebugAnswerObject(request, "set_tag", 0);
  AddString(answer.get(), "tag", tag->valuestring);
  // The answer echoes the request's number, so a switch of 2 stays 2 here while the summary says
  // 1.
  if (cJSON_AddNumberToObject(answer.get(), "switch", on->valuedouble) == nullptr)
    throw std::bad_alloc();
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
  // calibration_fails makes every value fail; otherwise only a string holding a finite number
  // succeeds.
  const bool succeeded = !options_.calibration_fails && ReadsAsNumber(value->valuestring);

  Reply reply;
  reply.messages.push_back(DebugAnswer(request, "of_temp_calibrate", succeeded ? 0 : 1));
  // The code-1 or code-0 answer goes out in any case; the report line is added only when the
  // calibration tag is on.
  reply.summary = Describe(request) + " value \"" + value->valuestring +
                  "\": " + (succeeded ? "calibrated" : "failed");
  // Only the calibration tag makes the terminal report the result.
  if (tags_on_[static_cast<int>(LogComponent::kCore)].count(std::string(kCalibrationTag)) > 0)
    reply.messages.push_back(CalibrationReport(value->valuestring, succeeded));
  else
    reply.summary += " (not reported: " + std::string(kCalibrationTag) + " is off)";
  return reply;
}

Reply RequestHandler::Unsupported(const std::string& why) {
  Reply reply;
  // The same fixed text for every unsupported request; only the summary says why.
  reply.messages.emplace_back(kUnsupportedAnswer);
  reply.summary = "unsupported request: " + why;
  return reply;
}

}  // namespace ovsim
