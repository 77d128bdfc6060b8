// The request envelope every page shares: one JSON object whose first members
// are "type", "version" "1.0" and "seq", then the request's own members in a
// fixed order, printed with cJSON's formatted printer and sent with its NUL.
#pragma once

#include <cjson/cJSON.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct JsonDeleter {
  void operator()(cJSON* item) const { cJSON_Delete(item); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

// Each kind of request counts its own "seq" from 0; taking a value moves it on.
class SequenceCounter {
 public:
  int Take() { return next_++; }
  int Peek() const { return next_; }

 private:
  int next_ = 0;
};

inline constexpr const char* kRequestVersion = "1.0";

// Adds item to object under name; an item that cannot be attached (or is
// nullptr) is deleted. Returns whether it was attached.
bool AddMember(cJSON* object, const char* name, cJSON* item);

// A new object holding "type", "version" and "seq"; nullptr when cJSON cannot
// create it. The caller adds the body members after these three.
JsonPtr CreateRequestEnvelope(const char* type, int seq);
// The same with "seq" taken from counter, which moves on only when the object
// exists, so a request that was never built consumes no value.
JsonPtr CreateRequestEnvelope(const char* type, SequenceCounter& counter);

// The formatted text of a request (tabs, one member per line), or empty when
// printing fails.
std::string PrintRequest(const cJSON* request);

// One of a request's fixed values, given on the command line: its index in
// values as plain decimal digits, or the value itself (exactly). nullopt for
// anything else.
std::optional<int> ChoiceFromArgument(std::string_view text, std::span<const char* const> values);
