// The defaults file as the window reads it at start-up: any JSON gives a state
// whose lists select items they have, whatever the layout language, and the
// form it fills sends a request that parses once it passes its checks.
#include <cjson/cJSON.h>

#include <string>

#include "form_checks.h"
#include "fuzz_support.h"
#include "models/settings/settings_file.h"
#include "resources/language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ByteReader in(data, size);
  const uint8_t setup = in.Byte();
  const std::string_view text = in.Rest();
  const JsonPtr defaults(cJSON_ParseWithLength(text.data(), text.size()));
  if (!defaults)
    return 0;

  const int languageIndex = setup % kLanguageCount;
  StartupState state = InitialStartupState();
  ApplyDefaults(defaults.get(), languageIndex, state);
  fuzz::CheckFormInvariants(state.config);

  // Reading the same file again from the same start gives the same state.
  StartupState again = InitialStartupState();
  ApplyDefaults(defaults.get(), languageIndex, again);
  FUZZ_CHECK(again == state);

  fuzz::CheckSendable(state.config, state.simpleMode != 0);
  return 0;
}
