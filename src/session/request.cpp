/*
 * Builds the request envelope through cJSON, copies printed cJSON text into a std::string and maps
 * a command-line argument to an index into a list of fixed values.
 */
#include "session/request.h"

#include <charconv>

bool AddMember(cJSON* object, const char* name, cJSON* item) {
  if (item == nullptr)
    return false;
  // cJSON takes ownership only when attaching succeeds.
  if (cJSON_AddItemToObject(object, name, item))
    return true;
  cJSON_Delete(item);  // not attached, so still ours
  return false;
}

namespace {

JsonPtr CreateEnvelope(const char* type, SequenceCounter* counter, int seq) {
  JsonPtr request(cJSON_CreateObject());
  if (!request)
    return nullptr;
  // Results are ignored: a member that cannot be created is left out and the envelope is still
  // returned.
  AddMember(request.get(), "type", cJSON_CreateString(type));
  AddMember(request.get(), "version", cJSON_CreateString(kRequestVersion));
  // Counter at 4 gives "seq" 4 and moves to 5.
  AddMember(request.get(), "seq", cJSON_CreateNumber(counter ? counter->Take() : seq));
  return request;
}

}  // namespace

JsonPtr CreateRequestEnvelope(const char* type, int seq) {
  return CreateEnvelope(type, nullptr, seq);
}

JsonPtr CreateRequestEnvelope(const char* type, SequenceCounter& counter) {
  return CreateEnvelope(type, &counter, 0);
}

std::string PrintRequest(const cJSON* request) {
  char* printed = cJSON_Print(request);
  if (printed == nullptr)
    return {};
  std::string text(printed);
  // Text printed by cJSON is released with cJSON_free.
  cJSON_free(printed);
  return text;
}

std::optional<int> ChoiceFromArgument(std::string_view text, std::span<const char* const> values) {
  // from_chars accepts a leading '-', so "-1" is kept from the index path and matched only as a
  // value.
  const bool digits = !text.empty() && text.front() >= '0' && text.front() <= '9';
  int index = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  // With three values, "2" gives 2, "3" gives nullopt without trying the names, and "1x" or an
  // overflowing number falls through to the name match.
  if (digits && error == std::errc() && end == text.data() + text.size())
    return index < static_cast<int>(values.size()) ? std::optional<int>(index) : std::nullopt;
  for (size_t i = 0; i < values.size(); ++i) {
    if (text == values[i])
      return static_cast<int>(i);
  }
  return std::nullopt;
}
