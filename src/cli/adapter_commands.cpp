/*
 * Implements the command-line commands for the protocol adapter and language pages. Each Run
 * function checks and converts its arguments, and refuses bad input with a usage status before any
 * connection is made. It then hands ConnectAndSend a closure that sends the request.
 * ConnectAndSend connects, watches the request, sends it, waits for delivery or for an answer,
 * prints the answers and turns the outcome into an exit status. AdapterCommands holds the
 * declarations in a function-local static table, built on the first call, whose run pointers lead
 * to these functions.
 */
#include "cli/adapter_commands.h"

#include <cstdio>
#include <optional>

#include "models/adapter/adapter_requests.h"
#include "models/adapter/wifi_command.h"
#include "models/language/language_request.h"
#include "models/upload/package_upload.h"
#include "session/shell_line.h"
#include "support/text_encoding.h"

namespace {

// Whether the command is done once its request arrived, or waits for the answer.
enum class Awaits { Delivery, Answer };

// Any status other than kExitDone stops the sequence at once and is returned unchanged, so a
// failed connection sends nothing and a failed wait prints no answers. WatchRequest runs before
// send, so the request is being watched from the moment it goes out.
int ConnectAndSend(CliContext& context, const char* request, Awaits awaits,
                   const std::function<void()>& send) {
  if (int status = ConnectToTerminal(context); status != kExitDone)
    return status;
  WatchRequest(context, request);
  send();
  // Delivery commands wait through RequestDelivered only; Answer commands pass RequestSent here
  // and are then judged by RequestAnswered once the answers are shown.
  if (int status = awaits == Awaits::Answer ? RequestSent(context) : RequestDelivered(context);
      status != kExitDone) {
    return status;
  }
  ShowAnswers(context);
  // For a Delivery command, showing the answers is the end, and their content does not change the
  // status.
  return awaits == Awaits::Answer ? RequestAnswered(context) : kExitDone;
}

// A file that ReadPackageFile refuses is reported as "ovconfigctl: PATH: REFUSAL (REASON)", with
// the parentheses only when there is a reason, and ends with kExitUsage before connecting.
int RunUpload(CliContext& context, const PackageKind& kind, const std::string& path) {
  const PackageFile package = ReadPackageFile(path);
  if (!package.Ok()) {
    (void)fprintf(stderr, "ovconfigctl: %s: %s%s%s%s\n", path.c_str(), package.refusal,
                  package.reason.empty() ? "" : " (", package.reason.c_str(),
                  package.reason.empty() ? "" : ")");
    return kExitUsage;
  }
  // The counter lives on this frame and is captured by reference; the closure only runs inside
  // ConnectAndSend, before this function returns.
  SequenceCounter counter;
  return ConnectAndSend(context, kind.requestType, Awaits::Delivery,
                        [&] { SendPackage(context.session, kind, package.bytes, counter); });
}

// With neither option the command's usage is reported. With only --wiegand the protocol sent is 0,
// from value_or; with only --protocol the interface is kInterfaceNone. Both together are refused
// earlier by the parser, because of the excludes entry.
int RunSetProto(CliContext& context, const CliArguments& arguments) {
  std::optional<int> protocol;
  const bool wiegand = arguments.Has("--wiegand");
  if (const std::string* value = arguments.Value("--protocol")) {
    protocol = ProtocolIndexFromArgument(*value);
    // An argument that ProtocolIndexFromArgument cannot map gives a usage error that cites
    // kProtocols[0].protoName as an example name.
    if (!protocol)
      return ReportUsageError("'--protocol' takes 0 to 5 or a protocol name such as " +
                              std::string(kProtocols[0].protoName) + ", not '" + *value + "'");
  }
  if (!protocol && !wiegand)
    return ReportCommandUsage(context);
  SequenceCounter counter;
  return ConnectAndSend(context, kSetAdaptationProtoRequestType, Awaits::Answer, [&] {
    SaveAdaptationProto(context.session, protocol.value_or(0),
                        wiegand ? kInterfaceWiegand : kInterfaceNone, counter);
  });
}

int RunWifi(CliContext& context, const CliArguments& arguments) {
  // TypedText throws CliRefusedText or CliUsageError for text that is not UTF-8, so such input
  // leaves this function as an exception, not as a status.
  const WifiCommandLine built =
      // Arguments arrive in the locale's encoding (UTF-8), as if typed into the page.
      BuildWifiCommandLine(
          {TypedText(arguments[0]), TypedText(arguments[1]), TypedText(arguments[2])});
  if (built.unwritable) {
    // names lists the fields in the order they were passed to BuildWifiCommandLine, and
    // unwritableField is cast to an index into it.
    const char* names[] = {"SSID", "ENCRYPTION", "PASSWORD"};
    return ReportUnwritableText(names[static_cast<int>(built.unwritableField)], *built.unwritable);
  }
  // An unwritable field is reported first; only text the code page can write reaches the refusal
  // check.
  if (built.refusal != nullptr) {
    (void)fprintf(stderr, "ovconfigctl: %s", built.refusal);
    return kExitUsage;
  }
  return ConnectAndSend(context, kShellCommandType, Awaits::Delivery,
                        [&] { SendWifiCommand(context.session, built.line); });
}

// upload-app and upload-ui differ only in the PackageKind; its requestType is also the request
// that ConnectAndSend watches.
int RunUploadApp(CliContext& context, const CliArguments& arguments) {
  return RunUpload(context, kApplicationPackage, arguments[0]);
}

int RunUploadUi(CliContext& context, const CliArguments& arguments) {
  return RunUpload(context, kUiResourcePackage, arguments[0]);
}

int RunSetLanguage(CliContext& context, const CliArguments& arguments) {
  const std::optional<int> language = LanguageIndexFromArgument(arguments[0]);
  // Anything outside what LanguageIndexFromArgument maps gives a usage error before connecting,
  // and the message offers 0 to 2 or kLanguageNames[0] as an example.
  if (!language)
    return ReportUsageError("set-language takes 0 to 2 or a language name such as " +
                            std::string(kLanguageNames[0]) + ", not '" + arguments[0] + "'");
  SequenceCounter counter;
  return ConnectAndSend(context, kSetLanguageRequestType, Awaits::Answer,
                        [&] { SaveLanguage(context.session, *language, counter); });
}

}  // namespace

const std::vector<CliCommand>& AdapterCommands() {
  // Built once on the first call, so the returned reference stays valid for the program's life.
  // set-proto's --wiegand names --protocol in excludes, which makes ParseCommandArguments refuse
  // the pair before RunSetProto runs.
  static const std::vector<CliCommand> commands = {
      {.name = "set-proto",
       .options = {{.name = "--protocol",
                    .value = "N|NAME",
                    .help = "the server protocol: radio button N (0-5) or its proto_name",
                    .completion = CliCompletion::Words,
                    .words = "0 1 2 3 4 5"},
                   {.name = "--wiegand",
                    .help = "select the Wiegand interface (not with --protocol)",
                    .excludes = "--protocol"}},
       .summary = "set the server protocol (0-5 or its proto_name), or the Wiegand interface",
       .description = "\"save\" of the protocol adapter page: set the terminal's server "
                      "protocol, radio button N (0-5) or its proto_name, with interface item 0; "
                      "or select the Wiegand interface. One of the two, not both.",
       .run = &RunSetProto},
      {.name = "wifi",
       .positionals = {{.name = "SSID"}, {.name = "ENCRYPTION"}, {.name = "PASSWORD"}},
       .summary = "have the terminal join a Wi-Fi network",
       .description = "Have the terminal join a Wi-Fi network, as the adapter page's "
                      "\"connect\" does: prints the command line, then the answer. A field "
                      "longer than the terminal's script takes is refused before connecting.",
       .run = &RunWifi},
      {.name = "upload-app",
       .positionals = {{.name = "FILE", .completion = CliCompletion::Files}},
       .summary = "upload an application package (less than 1 MiB)",
       .description = "Upload an application package (less than 1 MiB). A file the page would "
                      "refuse is refused with the page's message, before connecting.",
       .run = &RunUploadApp},
      {.name = "upload-ui",
       .positionals = {{.name = "FILE", .completion = CliCompletion::Files}},
       .summary = "upload a user-interface resource package (less than 1 MiB)",
       .description = "Upload a user-interface resource package (less than 1 MiB). A file the "
                      "page would refuse is refused with the page's message, before connecting.",
       .run = &RunUploadUi},
      {.name = "set-language",
       .positionals = {{.name = "N|NAME", .completion = CliCompletion::Words, .words = "0 1 2"}},
       .summary = "set the terminal's display language (0-2 or its language_name)",
       .description = "\"save\" of the language page: set the terminal's display language, slot "
                      "N (0-2) or its language_name.",
       .run = &RunSetLanguage},
  };
  return commands;
}
