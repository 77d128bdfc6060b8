// What a configuration form must satisfy once outside input has filled it, and
// what the request built from a form that passed its checks must satisfy.
#pragma once

#include <cjson/cJSON.h>

#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "models/config/config_form.h"
#include "models/config/config_validation.h"
#include "models/config/set_config_request.h"
#include "resources/language_tables.h"
#include "session/request.h"

namespace fuzz {

inline void CheckText(const std::u16string& text) {
  FUZZ_CHECK(text.find(u'\0') == std::u16string::npos);
}

// Lists select an item they have or nothing; texts hold no NUL.
inline void CheckFormInvariants(const ConfigForm& form) {
  const auto inList = [](int index, size_t count) {
    return index == kNoSelection || (index >= 0 && static_cast<size_t>(index) < count);
  };
  FUZZ_CHECK(inList(form.liveDetectionIndex, static_cast<size_t>(form.LiveDetectionItemCount())));
  FUZZ_CHECK(inList(form.strangerAlertIndex, kStrangerAlertItemCount));
  FUZZ_CHECK(inList(form.timezoneIndex, kTimezoneItemCount));
  FUZZ_CHECK(inList(form.recordImageTypeIndex, kRecordImageTypeItemCount));
  FUZZ_CHECK(inList(form.openDoorTypeIndex, kOpenDoorTypeItemCount));
  for (const std::u16string* text :
       {&form.serverIp, &form.serverPort, &form.deviceIp, &form.netmask, &form.gateway, &form.dns1,
        &form.dns2, &form.deviceName, &form.volume, &form.lowPowerTriggerTime,
        &form.nameDisplayKeepTime, &form.icReadType, &form.tempWarningValue, &form.maskPrompt,
        &form.recordUrl, &form.openDoorTypeText}) {
    CheckText(*text);
  }
}

// A form that passes its checks gives values inside their ranges and a
// request that prints and parses back to the same JSON.
inline void CheckSendable(const ConfigForm& form, bool simpleMode) {
  const ValidationOutcome outcome = ValidateConfigForm(form, simpleMode);
  // A refusal is a message or a character that cannot be sent, never both.
  FUZZ_CHECK(outcome.Passed() == (outcome.message == nullptr && !outcome.unwritable));
  FUZZ_CHECK(outcome.message == nullptr || !outcome.unwritable);
  if (!outcome.Passed())
    return;
  const ValidatedConfig& values = *outcome.values;
  FUZZ_CHECK(values.serverPort >= 1 && values.serverPort <= 65535);
  for (const std::string* text : {&values.serverIp, &values.deviceIp, &values.netmask,
                                  &values.gateway, &values.dns1, &values.dns2})
    FUZZ_CHECK(text->size() <= kAddressFieldChars && IsWellFormedGbk(*text));
  FUZZ_CHECK(values.recordUrl.size() <= kLongFieldChars && IsWellFormedGbk(values.recordUrl));
  if (!simpleMode) {
    FUZZ_CHECK(!values.deviceName.empty() && values.deviceName.size() <= 31);
    FUZZ_CHECK(IsValidUtf8(values.deviceName));
    FUZZ_CHECK(values.volume == kUnsetNumber || (values.volume >= 0 && values.volume <= 100));
    FUZZ_CHECK(values.lowPowerTriggerTime == kUnsetNumber || values.lowPowerTriggerTime >= 1);
    FUZZ_CHECK(values.nameDisplayKeepTime == kUnsetNumber || values.nameDisplayKeepTime >= 1);
    FUZZ_CHECK(values.icReadType == kUnsetNumber || values.icReadType >= 0);
    FUZZ_CHECK(values.tempWarningValue == kUnsetReal ||
               (std::isfinite(values.tempWarningValue) && values.tempWarningValue >= 0.0));
  }

  SequenceCounter counter;
  const JsonPtr request = BuildSetConfigRequest(form, values, simpleMode, counter);
  FUZZ_CHECK(request != nullptr);
  const std::string printed = PrintRequest(request.get());
  FUZZ_CHECK(!printed.empty() && printed.find('\0') == std::string::npos);
  const JsonPtr parsed(cJSON_ParseWithLength(printed.data(), printed.size()));
  FUZZ_CHECK(parsed != nullptr);
  FUZZ_CHECK(cJSON_Compare(parsed.get(), request.get(), true));
  const cJSON* config = cJSON_GetObjectItemCaseSensitive(
      cJSON_GetObjectItemCaseSensitive(parsed.get(), "data"), "config");
  FUZZ_CHECK(cJSON_IsObject(config));
  const cJSON* port = cJSON_GetObjectItemCaseSensitive(config, "server_port");
  FUZZ_CHECK(cJSON_IsNumber(port) && port->valueint == values.serverPort);
}

}  // namespace fuzz
