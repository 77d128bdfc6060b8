// The form file of "ovconfigctl set-config" read as the command reads it: the
// file applies exactly when it holds a JSON object; a form that then passes
// its checks sends a request that parses, and stored back into the file and
// read again it sends the same request.
#include <cjson/cJSON.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "form_checks.h"
#include "fuzz_support.h"
#include "models/settings/settings_file.h"
#include "resources/language.h"

namespace {

// The form file lives in memory and is opened by its /proc path, a regular
// file as far as the reader can tell, so no run leaves a file behind.
int FormDescriptor() {
  static const int fd = memfd_create("ov-fuzz-form", 0);
  FUZZ_CHECK(fd >= 0);
  return fd;
}

std::string FormPath() {
  return "/proc/self/fd/" + std::to_string(FormDescriptor());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ByteReader in(data, size);
  const int languageIndex = in.Byte() % kLanguageCount;
  const std::string_view text = in.Rest();

  FUZZ_CHECK(ftruncate(FormDescriptor(), 0) == 0);
  FUZZ_CHECK(pwrite(FormDescriptor(), text.data(), text.size(), 0) ==
             static_cast<ssize_t>(text.size()));

  StartupState state = InitialStartupState();
  const DefaultsLoadResult result = LoadDefaults(FormPath(), languageIndex, state);
  const std::string content(text);
  const JsonPtr parsed(cJSON_Parse(content.c_str()));
  FUZZ_CHECK(result.Applied() == cJSON_IsObject(parsed.get()));
  FUZZ_CHECK(result.Applied() == result.Reason().empty());
  if (!result.Applied()) {
    FUZZ_CHECK(state == InitialStartupState());
    return 0;
  }
  fuzz::CheckFormInvariants(state.config);
  const bool simpleMode = state.simpleMode != 0;
  fuzz::CheckSendable(state.config, simpleMode);

  const ValidationOutcome outcome = ValidateConfigForm(state.config, simpleMode);
  if (!outcome.Passed())
    return 0;
  // Stored into the file it came from, as "set config" stores a form (the
  // file's other members, such as the window's switches, stay), and read back.
  JsonPtr written(cJSON_Duplicate(parsed.get(), true));
  FUZZ_CHECK(written != nullptr);
  UpdateDefaultsObject(written.get(), state.config, outcome.values->openDoorType);
  const std::string printed = PrintRequest(written.get());
  FUZZ_CHECK(!printed.empty());
  const JsonPtr reread(cJSON_Parse(printed.c_str()));
  StartupState second = InitialStartupState();
  second.simpleMode = state.simpleMode;
  ApplyDefaults(reread.get(), languageIndex, second);
  const ValidationOutcome secondOutcome = ValidateConfigForm(second.config, simpleMode);
  FUZZ_CHECK(secondOutcome.Passed());
  // What goes to the terminal is the same; texts that are not sent (the
  // network fields with the automatic address) may differ.
  SequenceCounter firstCounter;
  SequenceCounter secondCounter;
  const JsonPtr firstRequest =
      BuildSetConfigRequest(state.config, *outcome.values, simpleMode, firstCounter);
  const JsonPtr secondRequest =
      BuildSetConfigRequest(second.config, *secondOutcome.values, simpleMode, secondCounter);
  FUZZ_CHECK(firstRequest != nullptr && secondRequest != nullptr);
  FUZZ_CHECK(PrintRequest(firstRequest.get()) == PrintRequest(secondRequest.get()));
  return 0;
}
