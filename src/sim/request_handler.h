// What a simulated terminal answers to one request.
//
// Requests are dispatched by their "type" through a table, and set-config commands by
// their "cmd" through a second one, so a new request kind is one function and one
// table row. Answers (printed on one line):
//   set config     {"type":"set_config_rsp","seq":<seq>,"code":0,"msg":"config saved"}
//                  with --fail-code N: "code":N,"msg":"config not saved" (nothing stored);
//                  past a bound of TerminalConfig (names or bytes stored): "code":1,
//                  "msg":"config not saved: more than 10000 names" (or "... 2097152 bytes"),
//                  nothing stored
//   readmac {"type":"set_config_rsp","seq":<seq>,"code":0,"msg":"ok","mac":"02:4F:56:00:00:01"}
//   readuuid       ... "msg":"ok","uuid":"4f56534d00000000000000007f000001"}
//   readss_sn      ... "msg":"ok","ss_sn":"OVSS127000000001"}
//   reboot         {"type":"set_config_rsp","seq":<seq>,"code":0,"msg":"rebooting"}, then the
//   reboot readconfig     the configuration dump (terminal_config.h): one message with the three
//                  sections on separate lines, or with split_dump three messages, the
//                  "[CFG_SERVER_IP]:" one last
//   set_adaptation_proto_req  stores "proto_name" and "3rd_name" (each when it is a
//                  string; a request with neither changes nothing) and answers with what
//                  it now stores:
//                  {"type":"set_adaptation_proto_rsp","seq":<seq>,"code":0,
//                   "proto_name":"proto_green_server","3rd_name":"3rd_default"} (the factory
//                  values shown); a member of another type, or longer than kMaxSettingBytes:
//                  "code":1,"msg":<why>, nothing stored
//   set_language_req  stores "language_name" (a string) and answers
//                  {"type":"set_language_rsp","seq":<seq>,"code":0,
//                   "language_name":"language_chinese"} (the factory value shown); without
//                  a string "language_name" (or a longer one than kMaxSettingBytes):
//                  "code":1,"msg":<why>, nothing stored
//   shell_cmd      never runs anything: reads "cmd" as a POSIX shell would (shell_words.h)
//                  and answers with the argument vector the command would get
//                  {"type":"shell_cmd_rsp","seq":<seq>,"code":0,"words":["w1","w2",...],
//                   "background":true|false} ("background": a final unquoted &, which is
//                  no word), or, for a line that is no single simple command whose words
//                  can be known (an unterminated quote, an unquoted ; | && || < > ( ) or
//                  newline, ` or $( ), $NAME, a leading ~, an unquoted * ? [), or a line
//                  longer than kMaxShellLineBytes,
//                  {"type":"shell_cmd_rsp","seq":<seq>,"code":1,"msg":<why>}
//   update_3rd_app, update_ui_res  decode the Base64 of "data" (strictly: package_check.h)
//                  and answer with the decoded size and its CRC-32 (zlib's, 8 hex digits):
//                  {"type":"update_3rd_app_rsp","seq":<seq>,"code":0,"size":<bytes>,
//                   "crc32":"cbf43926"} ("update_ui_res_rsp" likewise); no "data" string or
//                  bad Base64: "code":1,"msg":<why>
//   core_debug / adapter_debug (the debug page; "type" names the component, answers
//   carry "<type>_rsp" and end with a newline, as log lines follow them):
//     open_logcat  {"type":"core_debug_rsp","seq":<seq>,"code":0,"cmd":"open_logcat"}, then
//                  the connection gets the component's numbered log lines (LogLine)
//     close_logcat the same with "close_logcat"; no line of that component follows it
//     set_tag      ... "code":0,"cmd":"set_tag","tag":<tag>,"switch":<switch>}; a tag
//                  longer than kMaxTagBytes, or a new tag on past kMaxTagsOn:
//                  ... "code":1,"cmd":"set_tag","msg":<why>} and nothing changes
//     of_temp_calibrate (core only) ... "code":0,"cmd":"of_temp_calibrate"}; while
//                  "CALIBRATION_TAG" is on, followed by CalibrationReport: success when
//                  "data"."data" is a string that reads as a number (and not
//                  --calibration-fails), failure otherwise
//   anything else  the text "unsupported request", also a message of more than
//                  kMaxRequestValues JSON values (never read into a tree)
// "seq" repeats the request's number "seq" (0 when it has none).
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sim/terminal_config.h"
#include "sim/terminal_identity.h"

namespace ovsim {

inline constexpr std::string_view kUnsupportedAnswer = "unsupported request";

// Bounds on what one request may carry or make the terminal keep; a request past
// one is answered with an error and changes nothing (see the answers above).
inline constexpr size_t kMaxRequestValues = 200000;  // JSON values in one message
inline constexpr size_t kMaxTagBytes = 256;          // one set_tag tag
inline constexpr size_t kMaxTagsOn = 256;            // tags on, per component
inline constexpr size_t kMaxSettingBytes = 256;      // proto_name, 3rd_name, language_name
inline constexpr size_t kMaxShellLineBytes =
    131072;  // a shell_cmd "cmd", as Linux's longest argument

// An upper bound of the JSON values in text (a message of at most
// kMaxMessageBytes), counted without building them.
size_t CountJsonValues(std::string_view text);

// The debug page's components, each with its own log stream and tags.
enum class LogComponent : int { kCore = 0, kAdapter = 1 };
inline constexpr int kLogComponentCount = 2;

// The tag that makes the terminal report temperature calibration results.
inline constexpr std::string_view kCalibrationTag = "CALIBRATION_TAG";
// "校准成功" (calibration succeeded) in GBK, as a terminal reports it.
inline constexpr std::string_view kCalibrationSuccessGbk = "\xD0\xA3\xD7\xBC\xB3\xC9\xB9\xA6";
// The text a calibration to value reports while kCalibrationTag is on:
// "[CALIBRATION_TAG] temperature calibrated to <value>: 校准成功\n" (GBK), or
// "[CALIBRATION_TAG] temperature calibration to <value> failed\n".
std::string CalibrationReport(std::string_view value, bool succeeded);

// Line number (from 1 per connection and component) of the component's log stream.
std::string LogLine(LogComponent component, unsigned long long number);

struct ReplyOptions {
  int fail_code = 0;        // the "code" of set-config answers
  bool split_dump = false;  // the dump as three messages
  bool calibration_fails = false;
};

// A request switched the connection's log stream of a component on or off.
struct LogStreamSwitch {
  LogComponent component;
  bool on;
};

struct Reply {
  std::vector<std::string> messages;          // sent in order, each followed by its NUL
  bool reboot = false;                        // the terminal reboots once the messages are out
  std::optional<LogStreamSwitch> log_stream;  // applied once the messages are queued
  std::string summary;                        // one line for the diagnostics on standard error
};

class RequestHandler {
 public:
  RequestHandler(const TerminalIdentity& identity, TerminalConfig& config, ReplyOptions options);

  // message: one received text without its NUL.
  Reply Handle(std::string_view message);

  // Tags switched on for the component (at most kMaxTagsOn).
  size_t TagsOn(LogComponent component) const;

 private:
  using Handler = Reply (RequestHandler::*)(const cJSON& request);
  struct Route {
    std::string_view name;
    Handler handler;
  };
  static const Route kTypeRoutes[];
  static const Route kCommandRoutes[];

  Reply OnSetConfigRequest(const cJSON& request);
  Reply OnSetConfig(const cJSON& request);
  Reply OnReadMac(const cJSON& request);
  Reply OnReadUuid(const cJSON& request);
  Reply OnReadSsSn(const cJSON& request);
  Reply OnReadConfig(const cJSON& request);
  Reply OnReboot(const cJSON& request);

  Reply OnSetAdaptationProto(const cJSON& request);
  Reply OnSetLanguage(const cJSON& request);
  Reply OnShellCommand(const cJSON& request);
  Reply OnPackageUpload(const cJSON& request);

  Reply OnCoreDebug(const cJSON& request);
  Reply OnAdapterDebug(const cJSON& request);
  Reply OnDebug(const cJSON& request, LogComponent component);
  Reply OnSetTag(const cJSON& request, LogComponent component);
  Reply OnCalibrate(const cJSON& request);

  Reply IdentityAnswer(const cJSON& request, const char* member, const std::string& value);
  static Reply Unsupported(const std::string& why);

  const TerminalIdentity& identity_;
  TerminalConfig& config_;
  ReplyOptions options_;

  // What the protocol adapter and language requests set; kept across reboots.
  std::string protoName_ = "proto_green_server";
  std::string thirdName_ = "3rd_default";
  std::string languageName_ = "language_chinese";
  // The tags switched on, per component; they outlive connections like a terminal's settings.
  std::set<std::string> tags_on_[kLogComponentCount];
};

}  // namespace ovsim
