// The log's form of a "set_config_rsp" answer: a text that parses comes out
// as JSON that parses again, judged the same way, with an existing "msg"
// saying what the code means; a text that does not parse comes out unchanged.
#include <cjson/cJSON.h>

#include <string>

#include "fuzz_support.h"
#include "session/answer.h"
#include "session/device_session.h"
#include "session/request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string rewritten = RewriteSetConfigResponse(text);

  // The answer as the terminal's text: up to its first NUL.
  const JsonPtr reply(cJSON_Parse(text.c_str()));
  if (!reply) {
    FUZZ_CHECK(rewritten == text);
  } else {
    FUZZ_CHECK(rewritten.find('\0') == std::string::npos);
    const JsonPtr again(cJSON_ParseWithLength(rewritten.data(), rewritten.size()));
    FUZZ_CHECK(again != nullptr);
    FUZZ_CHECK(cJSON_IsObject(again.get()) == cJSON_IsObject(reply.get()));
    const cJSON* code = cJSON_GetObjectItem(reply.get(), "code");
    const cJSON* codeAgain = cJSON_GetObjectItem(again.get(), "code");
    FUZZ_CHECK((code == nullptr) == (codeAgain == nullptr));
    FUZZ_CHECK(SetConfigCodeIsSuccess(code) == SetConfigCodeIsSuccess(codeAgain));
    const cJSON* msg = cJSON_GetObjectItem(reply.get(), "msg");
    const cJSON* msgAgain = cJSON_GetObjectItem(again.get(), "msg");
    FUZZ_CHECK((msg == nullptr) == (msgAgain == nullptr));
    if (code != nullptr && msg != nullptr) {
      FUZZ_CHECK(cJSON_IsString(msgAgain));
      FUZZ_CHECK(std::string(msgAgain->valuestring) ==
                 (SetConfigCodeIsSuccess(code) ? "success" : "failed"));
    }
    // Rewriting the rewritten text changes nothing more.
    FUZZ_CHECK(RewriteSetConfigResponse(rewritten) == rewritten);
  }

  const bool marked = text.find("set_config_rsp") != std::string::npos;
  FUZZ_CHECK(LoggedFormOf(text) == (marked ? rewritten : text));
  return 0;
}
