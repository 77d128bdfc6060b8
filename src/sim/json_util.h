// Small helpers around cJSON: ownership and compact printing.
#pragma once

#include <cjson/cJSON.h>

#include <memory>
#include <string>

namespace ovsim {

struct JsonDeleter {
  void operator()(cJSON* item) const { cJSON_Delete(item); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

// The item printed on one line ("{"a":1,"b":"x"}"); empty when cJSON runs out of memory.
std::string PrintCompact(const cJSON* item);

// A number as "%.0f" prints it, every digit of it (a double can have 309).
std::string WholeNumberText(double value);

}  // namespace ovsim
