// Judging a terminal's answer: defined for every text, the same every time,
// and the same in the bulk worker as in the single-terminal path.
#include <cjson/cJSON.h>

#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "models/terminals/save_to_all.h"
#include "session/answer.h"
#include "session/request.h"

namespace {

// The documented rule, written out independently.
bool ReferenceCodeIsSuccess(const cJSON* code) {
  if (code == nullptr)
    return false;
  if ((code->type & 0xFF) == cJSON_Number)
    return std::fabs(code->valuedouble) < 1.0;
  if ((code->type & 0xFF) == cJSON_String) {
    const std::string digits = code->valuestring != nullptr ? code->valuestring : "";
    return !digits.empty() && digits.find_first_not_of('0') == std::string::npos;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string_view answer = text.substr(0, text.find('\0'));

  const JsonPtr reply(cJSON_ParseWithLength(answer.data(), answer.size()));
  const cJSON* code = cJSON_GetObjectItem(reply.get(), "code");
  const bool judged = SetConfigCodeIsSuccess(code);
  FUZZ_CHECK(judged == SetConfigCodeIsSuccess(code));
  FUZZ_CHECK(judged == ReferenceCodeIsSuccess(code));
  // Any JSON value as the code, not only an object's member.
  FUZZ_CHECK(SetConfigCodeIsSuccess(reply.get()) == ReferenceCodeIsSuccess(reply.get()));

  // The bulk worker: a set-config answer whose code is success, nothing else.
  const bool bulk = SetConfigAnswerIsSuccess(text);
  FUZZ_CHECK(bulk == SetConfigAnswerIsSuccess(text));
  if (answer.size() <= kEngineAnswerBytes) {
    const cJSON* type = cJSON_GetObjectItem(reply.get(), "type");
    const bool isAnswer = cJSON_IsObject(reply.get()) && cJSON_IsString(type) &&
                          std::string(type->valuestring) == "set_config_rsp";
    FUZZ_CHECK(bulk == (isAnswer && judged));
  }
  return 0;
}
