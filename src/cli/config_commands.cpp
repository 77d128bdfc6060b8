#include "cli/config_commands.h"

#include "cli/terminals_commands.h"

#include <cjson/cJSON.h>

#include <cstdio>
#include <cstring>

#include "models/common/text_check.h"
#include "models/config/config_dump.h"
#include "models/config/config_validation.h"
#include "models/config/set_config_request.h"
#include "models/settings/settings_file.h"
#include "models/settings/settings_keys.h"
#include "resources/language.h"
#include "session/answer.h"
#include "session/request.h"
#include "support/file_replace.h"

namespace {

// The form file's key of a text field the checks name by control ID.
const char* FormFileKeyOf(int field) {
  switch (field) {
    case config_page::IDC_SERVER_IP:
      return settings_key::kServerIp;
    case config_page::IDC_DEVICE_NAME:
      return settings_key::kDeviceName;
    case config_page::IDC_RECORD_URL:
      return settings_key::kRecordUrl;
    default:
      return "form";
  }
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

int RunGetConfig(CliContext& context, const CliArguments& arguments) {
  const std::string* out = arguments.Value("--out");
  const std::string outPath = out != nullptr ? *out : std::string();
  if (out != nullptr && outPath.empty())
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
  WatchRequest(context, kCommandReadConfig);
  RequestConfigDump(context.session, context.counters);
  if (int status = RequestSent(context); status != kExitDone)
    return status;
  context.executor.RunUntil(
      [&] { return complete || !damagedSection.empty() || LostBeforeAnswer(context); },
      WaitLimit(context));
  if (int status = RequestAnswered(context); status != kExitDone)
    return status;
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

int RunSetConfig(CliContext& context, const CliArguments& arguments) {
  const std::string& path = arguments[0];
  const std::vector<std::string> terminals(arguments.positional.begin() + 1,
                                           arguments.positional.end());
  // --jobs counts terminals given after the form; a "--" alone gives none.
  if (terminals.empty() && arguments.Has("--jobs"))
    return ReportUsageError("option '--jobs' needs TERMINAL addresses after the form");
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
    if (outcome.unwritable) {
      (void)fprintf(
          stderr, "ovconfigctl: %s: %s: %s\n", path.c_str(), FormFileKeyOf(outcome.unwritableField),
          UnwritableCharacterMessage(*outcome.unwritable, LayoutLanguage::English).c_str());
    } else {
      (void)fprintf(stderr, "%s\n", outcome.message);
    }
    return kExitUsage;
  }
  if (!terminals.empty()) {
    // Terminals after the form: the same request, built once, to each of them.
    SequenceCounter counter;
    JsonPtr request =
        BuildSetConfigRequest(state.config, *outcome.values, state.simpleMode != 0, counter);
    const std::string text = request ? PrintRequest(request.get()) : std::string();
    if (text.empty())
      return kExitNoAnswer;
    return RunSetConfigOnTerminals(context, text, !state.config.autoIp, terminals,
                                   arguments.Number("--jobs", 1));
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
  WatchRequest(context, kSetConfigRequestType);
  SendRequest(context.session, request.get());
  if (int status = RequestSent(context); status != kExitDone)
    return status;
  context.printer.SetPrinting(true);
  // Posted work that is already queued (the answer's pane lines) runs before the check.
  context.executor.RunUntil([&] { return answered || LostBeforeAnswer(context); },
                            WaitLimit(context));
  context.executor.RunPending();
  context.printer.SetPrinting(false);
  if (int status = RequestAnswered(context); status != kExitDone)
    return status;
  if (!answered) {
    (void)fprintf(stderr, "ovconfigctl: no answer within %d ms\n", context.options.waitMs);
    return kExitNoAnswer;
  }
  return succeeded ? kExitDone : kExitNoAnswer;
}

}  // namespace

const std::vector<CliCommand>& ConfigCommands() {
  static const std::vector<CliCommand> commands = {
      {.name = "get-config",
       .options = {{.name = "--out",
                    .value = "FILE",
                    .help = "write the JSON into FILE instead of standard output",
                    .completion = CliCompletion::Files}},
       .summary =
           "read the terminal's configuration into defaults-file JSON (standard output or FILE)",
       .description = "Ask for the configuration dump as \"update config\" does, fill a fresh "
                      "form from it and write the form as defaults-file JSON, on standard output "
                      "or into FILE.",
       .run = &RunGetConfig},
      {.name = "set-config",
       .positionals = {{.name = "FORM.json", .completion = CliCompletion::Files},
                       {.name = "TERMINAL", .occurs = CliOccurs::Repeated}},
       .options = {{.name = "--jobs", .value = "N", .help = kJobsHelp, .number = kJobsNumber}},
       .summary = "check the form in FORM.json and send it to the terminal, or to each TERMINAL",
       .description = "Check the form in FORM.json and send it, as the window's \"save config\" "
                      "does. With one or more TERMINAL addresses the checked form goes to each of "
                      "them, N at once, and a line \"TERMINAL success\", \"failed\", \"no "
                      "answer\" or \"connect failed\" is printed for each; a form with a static "
                      "address goes to one terminal only.",
       .run = &RunSetConfig},
  };
  return commands;
}
