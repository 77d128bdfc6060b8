/*
 * Turns a language argument into a slot index and sends a set-language request for it. The
 * argument is read as a number or matched against kLanguageNames. The request carries the slot's
 * name. An index out of range is logged as a refusal instead of being sent.
 */
#include "pages/language/language_request.h"

#include <charconv>

#include "session/device_session.h"

std::optional<int> LanguageIndexFromArgument(std::string_view text) {
  int index = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  // Only text that starts with a digit can be a number, so "-1" is compared by name. Text such as
  // "12x", or a value too large for int, also falls through to the names. A full number outside
  // the slot range, such as "99", gives nullopt without any name check.
  const bool digitsOnly = !text.empty() && text.front() >= '0' && text.front() <= '9';
  if (digitsOnly && error == std::errc() && end == text.data() + text.size())
    return index >= 0 && index < kLanguageSlotCount ? std::optional<int>(index) : std::nullopt;
  for (int i = 0; i < kLanguageSlotCount; ++i) {
    if (text == kLanguageNames[i])
      return i;
  }
  return std::nullopt;
}

SetLanguageRequest BuildSetLanguageRequest(int languageIndex, SequenceCounter& counter) {
  SetLanguageRequest built;
  built.request = CreateRequestEnvelope(kSetLanguageRequestType, counter);
  if (!built.request)
    return built;
  if (languageIndex < 0 || languageIndex >= kLanguageSlotCount) {
    built.request.reset();
    built.refusal = kLogInvalidLanguageType;
    return built;
  }
  AddMember(built.request.get(), "language_name",
            cJSON_CreateString(kLanguageNames[languageIndex]));
  return built;
}

void SaveLanguage(DeviceSession& session, int languageIndex, SequenceCounter& counter) {
  const SetLanguageRequest built = BuildSetLanguageRequest(languageIndex, counter);
  // When neither a refusal nor a request is set, nothing is logged or sent.
  if (built.refusal != nullptr)
    session.Log(built.refusal);
  else if (built.request)
    SendRequest(session, built.request.get());
}
