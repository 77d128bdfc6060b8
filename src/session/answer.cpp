#include "session/answer.h"

#include <cmath>

bool SetConfigCodeIsSuccess(const cJSON* code) {
  if (cJSON_IsNumber(code)) {
    // Cut toward zero without going through int, which would clamp or
    // overflow for huge values.
    return std::trunc(code->valuedouble) == 0.0;
  }
  if (cJSON_IsString(code) && code->valuestring != nullptr) {
    const char* digits = code->valuestring;
    if (*digits == '\0')
      return false;
    bool allZero = true;
    for (const char* c = digits; *c != '\0'; ++c) {
      if (*c < '0' || *c > '9')
        return false;
      allZero = allZero && *c == '0';
    }
    return allZero;
  }
  return false;
}
