#include "sim/json_util.h"

#include <cstdio>
#include <cstdlib>

namespace ovsim {

std::string PrintCompact(const cJSON* item) {
  char* printed = cJSON_PrintUnformatted(item);
  if (printed == nullptr)
    return {};
  std::string text(printed);
  cJSON_free(printed);
  return text;
}

std::string WholeNumberText(double value) {
  // -DBL_MAX takes 310 characters: nothing is ever cut.
  char digits[320];
  (void)snprintf(digits, sizeof digits, "%.0f", value);
  return digits;
}

}  // namespace ovsim
