#include "cli/config_commands.h"

#include "cli/terminals_commands.h"

#include <cjson/cJSON.h>

#include <cstdio>
#include <cstring>

#include "pages/config/config_dump.h"
#include "pages/config/config_validation.h"
#include "pages/config/set_config_request.h"
#include "pages/settings/settings_file.h"
#include "resources/language.h"
#include "session/answer.h"
#include "session/request.h"
#include "support/file_replace.h"

namespace {

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

int RunGetConfig(CliContext& context, const std::vector<std::string>& arguments) {
  std::string outPath;
  if (arguments.size() == 2 && arguments[0] == "--out") {
    outPath = arguments[1];
  } else if (arguments.size() == 1 && arguments[0].rfind("--out=", 0) == 0) {
    outPath = arguments[0].substr(strlen("--out="));
  } else if (!arguments.empty()) {
    return ReportUsageError("usage: ovconfigctl [options] get-config [--out FILE]");
  }
  if (arguments.size() > 0 && outPath.empty())
    return ReportUsageError("option '--out' needs a file name");

  // The form starts as the page starts without a defaults file: the lists
  // filled, nothing else set.
  ConfigForm form = InitialConfigForm();
  bool sawDumpText = false;
  bool gotDump = false;  // at least one section could be read
  bool complete = false;
  std::string damagedSection;  // a section that came but cannot be read
  DeviceSession::Hooks hooks = PrinterHooks(context);
  hooks.applyConfigDump = [&](const std::string& dump) {
    sawDumpText = true;
    if (ApplyConfigDump(dump, form) > 0)
      gotDump = true;
    if (damagedSection.empty())
      damagedSection = FirstUnreadableDumpSection(dump);
    complete = Contains(dump, "[CFG_SERVER_IP]");
  };
  context.session.SetHooks(hooks);

  if (int status = ConnectToTerminal(context); status != kExitDone)
    return status;
  RequestConfigDump(context.session, context.counters);
  context.executor.RunUntil([&] { return complete || !damagedSection.empty(); },
                            WaitLimit(context));
  // A section that came cut short (the terminal went away halfway through the
  // dump) would leave its fields blank in the file: that is no dump either.
  if (gotDump && !damagedSection.empty()) {
    (void)fprintf(stderr,
                  "ovconfigctl: the terminal's configuration dump was cut short: its %s section "
                  "cannot be read\n",
                  damagedSection.c_str());
    return kExitNoAnswer;
  }
  // Markers with nothing readable after them are no dump: writing the form
  // now would store the blank start form over the user's file.
  if (sawDumpText && !gotDump) {
    (void)fputs("ovconfigctl: the terminal's configuration dump held no readable section\n",
                stderr);
    return kExitNoAnswer;
  }
  if (!gotDump) {
    (void)fprintf(stderr, "ovconfigctl: no configuration dump came within %d ms\n",
                  context.options.waitMs);
    return kExitNoAnswer;
  }
  if (!complete) {
    (void)fprintf(
        stderr,
        "ovconfigctl: warning: the dump's [CFG_SERVER_IP] section did not come within %d ms\n",
        context.options.waitMs);
  }

  // Written exactly as "set config" would store the form into an empty file.
  JsonPtr defaults(cJSON_CreateObject());
  if (!defaults)
    return kExitNoAnswer;
  UpdateDefaultsObject(defaults.get(), form, OpenDoorTypeOf(form).value_or(kUnsetNumber));
  const std::string text = PrintRequest(defaults.get()) + "\n";
  if (outPath.empty()) {
    context.printer.Write(text);  // a write error is reported when the output closes
    return kExitDone;
  }
  std::string error;
  if (!WriteOutputFile(outPath, text, &error)) {
    (void)fprintf(stderr, "ovconfigctl: cannot write %s: %s\n", outPath.c_str(), error.c_str());
    return kExitNoAnswer;
  }
  return kExitDone;
}

int RunSetConfig(CliContext& context, const std::vector<std::string>& arguments) {
  const std::string& path = arguments[0];
  // Filled exactly as the window's start-up fills the page from a defaults file.
  StartupState state = InitialStartupState();
  const int languageIndex = LanguageIndexFromUiLanguage(UiLanguageFromEnvironment());
  if (const DefaultsLoadResult form = LoadDefaults(path, languageIndex, state); !form.Applied()) {
    // Missing, unreadable, a FIFO or a device, too large, or no JSON object: each said as it is.
    (void)fprintf(stderr, "ovconfigctl: %s: %s\n", path.c_str(), form.Reason().c_str());
    return kExitUsage;
  }
  const ValidationOutcome outcome = ValidateConfigForm(state.config, state.simpleMode != 0);
  if (!outcome.Passed()) {
    (void)fprintf(stderr, "%s\n", outcome.message);
    return kExitUsage;
  }
  if (arguments.size() > 1) {
    // Terminals after the form: the same request, built once, to each of them.
    SequenceCounter counter;
    JsonPtr request =
        BuildSetConfigRequest(state.config, *outcome.values, state.simpleMode != 0, counter);
    const std::string text = request ? PrintRequest(request.get()) : std::string();
    if (text.empty())
      return kExitNoAnswer;
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    return RunSetConfigOnTerminals(context, text, !state.config.autoIp, rest);
  }

  bool answered = false;
  bool succeeded = false;
  DeviceSession::Hooks hooks = PrinterHooks(context);
  hooks.textReceived = [&](const std::string& text) {
    if (answered || !Contains(text, "set_config_rsp"))
      return;
    // Judged as the pane shows it: what reads "success" there succeeded.
    JsonPtr reply(cJSON_Parse(text.c_str()));
    answered = true;
    succeeded = SetConfigCodeIsSuccess(cJSON_GetObjectItem(reply.get(), "code"));
  };
  context.session.SetHooks(hooks);

  if (int status = ConnectToTerminal(context); status != kExitDone)
    return status;
  SequenceCounter counter;
  JsonPtr request =
      BuildSetConfigRequest(state.config, *outcome.values, state.simpleMode != 0, counter);
  if (!request)
    return kExitNoAnswer;
  SendRequest(context.session, request.get());
  context.printer.SetPrinting(true);
  // Posted work that is already queued (the answer's pane lines) runs before the check.
  context.executor.RunUntil([&] { return answered; }, WaitLimit(context));
  context.executor.RunPending();
  context.printer.SetPrinting(false);
  if (!answered) {
    (void)fprintf(stderr, "ovconfigctl: no answer within %d ms\n", context.options.waitMs);
    return kExitNoAnswer;
  }
  return succeeded ? kExitDone : kExitNoAnswer;
}
