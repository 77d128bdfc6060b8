// The simulator's request handler over a connection's worth of requests (the
// input cut at NULs): every message it sends is one wire message (no NUL
// inside), every JSON answer parses and names its type, and afterwards the
// configuration dump it sends is one the tool reads whole.
#include <cjson/cJSON.h>

#include <string>

#include "fuzz_support.h"
#include "models/config/config_dump.h"
#include "models/config/terminal_commands.h"
#include "models/terminals/save_to_all.h"
#include "session/request.h"
#include "sim/request_handler.h"
#include "sim/terminal_config.h"
#include "sim/terminal_identity.h"

namespace {

void CheckReply(const ovsim::Reply& reply) {
  for (const std::string& message : reply.messages) {
    FUZZ_CHECK(message.find('\0') == std::string::npos);
    if (message.empty() || message.front() != '{')
      continue;
    const JsonPtr answer(cJSON_ParseWithLength(message.data(), message.size()));
    FUZZ_CHECK(cJSON_IsObject(answer.get()));
    const cJSON* type = cJSON_GetObjectItemCaseSensitive(answer.get(), "type");
    FUZZ_CHECK(cJSON_IsString(type));
    const std::string typeText = type->valuestring;
    FUZZ_CHECK(typeText.size() > 4 && typeText.compare(typeText.size() - 4, 4, "_rsp") == 0);
    const cJSON* code = cJSON_GetObjectItemCaseSensitive(answer.get(), "code");
    FUZZ_CHECK(cJSON_IsNumber(code));
    // The tool's bulk judgement agrees with the code the simulator meant.
    if (typeText == "set_config_rsp" && message.size() <= kEngineAnswerBytes)
      FUZZ_CHECK(SetConfigAnswerIsSuccess(message) == (code->valuedouble == 0));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ByteReader in(data, size);
  const uint8_t setup = in.Byte();
  std::string_view rest = in.Rest();

  const ovsim::TerminalIdentity identity = ovsim::MakeTerminalIdentity(0x7F000002);
  ovsim::TerminalConfig config(identity);
  ovsim::ReplyOptions options;
  options.fail_code = (setup & 1) != 0 ? 7 : 0;
  options.split_dump = (setup & 2) != 0;
  options.calibration_fails = (setup & 4) != 0;
  ovsim::RequestHandler handler(identity, config, options);

  for (int count = 0; count < 16 && !rest.empty(); ++count) {
    const size_t nul = rest.find('\0');
    const std::string_view message = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    CheckReply(handler.Handle(message));
  }

  // What the stored configuration dumps as, the tool reads whole.
  SequenceCounter counter;
  const JsonPtr request = BuildTerminalCommand("readconfig", counter);
  FUZZ_CHECK(request != nullptr);
  const ovsim::Reply dump = handler.Handle(PrintRequest(request.get()));
  CheckReply(dump);
  std::string joined;
  for (const std::string& message : dump.messages)
    joined += message + "\n";
  // The tool looks for each section's marker anywhere in the text, as the
  // terminals' own readers do: a stored text that holds a marker itself
  // (a server address typed as "[CFG_SYS]:") hides the real section.
  size_t markers = 0;
  for (const std::string_view marker : {"[CFG_SERVER_IP]:", "[CFG_SYS]:", "[CFG_CONFIG]:"}) {
    for (size_t at = joined.find(marker); at != std::string::npos; at = joined.find(marker, at + 1))
      ++markers;
  }
  ConfigForm form = InitialConfigForm();
  if (markers == 3)
    FUZZ_CHECK(ApplyConfigDump(joined, form) == 3);
  return 0;
}
