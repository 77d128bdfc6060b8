// What a simulated terminal answers to one request.
//
// Requests are dispatched by their "type" through a table, and set-config commands by
// their "cmd" through a second one, so a new request kind is one function and one
// table row. Answers (printed on one line):
//   set config     {"type":"set_config_rsp","seq":<seq>,"code":0,"msg":"config saved"}
//                  with --fail-code N: "code":N,"msg":"config not saved" (nothing stored)
//   readmac {"type":"set_config_rsp","seq":<seq>,"code":0,"msg":"ok","mac":"02:4F:56:00:00:01"}
//   readuuid       ... "msg":"ok","uuid":"4f56534d00000000000000007f000001"}
//   readss_sn      ... "msg":"ok","ss_sn":"OVSS127000000001"}
//   reboot         {"type":"set_config_rsp","seq":<seq>,"code":0,"msg":"rebooting"}, then the
//   reboot readconfig     the configuration dump (terminal_config.h): one message with the three
//                  sections on separate lines, or with split_dump three messages, the
//                  "[CFG_SERVER_IP]:" one last
//   anything else  the text "unsupported request"
// "seq" repeats the request's number "seq" (0 when it has none).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sim/terminal_config.h"
#include "sim/terminal_identity.h"

namespace ovsim {

inline constexpr std::string_view kUnsupportedAnswer = "unsupported request";

struct ReplyOptions {
  int fail_code = 0;        // the "code" of set-config answers
  bool split_dump = false;  // the dump as three messages
};

struct Reply {
  std::vector<std::string> messages;  // sent in order, each followed by its NUL
  bool reboot = false;                // the terminal reboots once the messages are out
  std::string summary;                // one line for the diagnostics on standard error
};

class RequestHandler {
 public:
  RequestHandler(const TerminalIdentity& identity, TerminalConfig& config, ReplyOptions options);

  // message: one received text without its NUL.
  Reply Handle(std::string_view message);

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

  Reply IdentityAnswer(const cJSON& request, const char* member, const std::string& value);
  static Reply Unsupported(std::string why);

  const TerminalIdentity& identity_;
  TerminalConfig& config_;
  ReplyOptions options_;
};

}  // namespace ovsim
