#include "sim/json_util.h"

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

}  // namespace ovsim
