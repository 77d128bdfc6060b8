// The language page's "save": which of its three language slots the
// terminal's own display shows, sent as one "set_language_req". The slots are
// fixed names; the captions the defaults file gives them never change what is
// sent.
#pragma once

#include <optional>
#include <string_view>

#include "session/request.h"

class DeviceSession;

inline constexpr const char* kSetLanguageRequestType = "set_language_req";
inline constexpr const char* kLogInvalidLanguageType = "invalid language type";

// "language_name" by language index, the radio buttons 1007 to 1009 in order.
inline constexpr int kLanguageSlotCount = 3;
inline constexpr const char* kLanguageNames[kLanguageSlotCount] = {
    "language_chinese", "language_english", "language_3rd"};

// A language given on the command line: its index "0" to "2" or its "language_name".
std::optional<int> LanguageIndexFromArgument(std::string_view text);

struct SetLanguageRequest {
  JsonPtr request;                // nullptr when refused (or cJSON could not build it)
  const char* refusal = nullptr;  // kLogInvalidLanguageType, for the log pane
};

// "seq" is taken from the counter first, so the counter moves on even when the
// request is then refused for an index outside 0 to 2.
SetLanguageRequest BuildSetLanguageRequest(int languageIndex, SequenceCounter& counter);

// "save" (button 1014): builds the request and sends it, or logs the refusal.
void SaveLanguage(DeviceSession& session, int languageIndex, SequenceCounter& counter);
