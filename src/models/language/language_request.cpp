/*
 * Turns a language index into a "set_language_req" naming one of three fixed slots and sends it,
 * or logs the refusal when the index is outside 0 to 2.
 */
#include "models/language/language_request.h"

#include "session/device_session.h"

std::optional<int> LanguageIndexFromArgument(std::string_view text) {
  return ChoiceFromArgument(text, kLanguageNames);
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
  // A refusal is logged and nothing is sent; a build failure without a refusal does neither.
  if (built.refusal != nullptr)
    session.Log(built.refusal);
  else if (built.request)
    SendRequest(session, built.request.get());
}
