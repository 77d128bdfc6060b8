#include "cli/adapter_commands.h"

#include <cstdio>
#include <optional>

#include "pages/adapter/adapter_requests.h"
#include "pages/adapter/wifi_command.h"
#include "pages/language/language_request.h"
#include "pages/upload/package_upload.h"
#include "support/text_encoding.h"

namespace {

// Arguments arrive in the locale's encoding (UTF-8), as if typed into the page.
std::u16string Typed(const std::string& argument) {
  try {
    return Utf8ToWide(argument);
  } catch (const std::exception&) {
    return {};
  }
}

int ConnectAndSend(CliContext& context, const std::function<void()>& send) {
  if (int status = ConnectToTerminal(context); status != kExitDone)
    return status;
  send();
  ShowAnswers(context);
  return kExitDone;
}

int RunUpload(CliContext& context, const PackageKind& kind, const std::string& path) {
  const PackageFile package = ReadPackageFile(path);
  if (!package.Ok()) {
    (void)fprintf(stderr, "ovconfigctl: %s: %s%s%s%s\n", path.c_str(), package.refusal,
                  package.reason.empty() ? "" : " (", package.reason.c_str(),
                  package.reason.empty() ? "" : ")");
    return kExitUsage;
  }
  if (int status = ConnectToTerminal(context); status != kExitDone)
    return status;
  SequenceCounter counter;
  const bool sent = SendPackage(context.session, kind, package.bytes, counter);
  ShowAnswers(context);
  return sent ? kExitDone : kExitNoAnswer;
}

}  // namespace

int RunSetProto(CliContext& context, const std::vector<std::string>& arguments) {
  std::optional<int> protocol;
  bool wiegand = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--wiegand") {
      wiegand = true;
      continue;
    }
    std::string value;
    if (argument == "--protocol" && i + 1 < arguments.size())
      value = arguments[++i];
    else if (argument.rfind("--protocol=", 0) == 0)
      value = argument.substr(sizeof("--protocol=") - 1);
    else
      return ReportUsageError(
          "usage: ovconfigctl [options] set-proto [--protocol N|NAME] [--wiegand]");
    protocol = ProtocolIndexFromArgument(value);
    if (!protocol)
      return ReportUsageError("'--protocol' takes 0 to 5 or a protocol name such as " +
                              std::string(kProtocols[0].protoName) + ", not '" + value + "'");
  }
  if (!protocol && !wiegand)
    return ReportUsageError("set-proto needs '--protocol N|NAME' or '--wiegand'");
  SequenceCounter counter;
  return ConnectAndSend(context, [&] {
    SaveAdaptationProto(context.session, protocol.value_or(0),
                        wiegand ? kInterfaceWiegand : kInterfaceNone, counter);
  });
}

int RunWifi(CliContext& context, const std::vector<std::string>& arguments) {
  const WifiCommandLine built =
      BuildWifiCommandLine({Typed(arguments[0]), Typed(arguments[1]), Typed(arguments[2])});
  if (built.refusal != nullptr) {
    (void)fprintf(stderr, "ovconfigctl: %s", built.refusal);
    return kExitUsage;
  }
  return ConnectAndSend(context, [&] { SendWifiCommand(context.session, built.line); });
}

int RunUploadApp(CliContext& context, const std::vector<std::string>& arguments) {
  return RunUpload(context, kApplicationPackage, arguments[0]);
}

int RunUploadUi(CliContext& context, const std::vector<std::string>& arguments) {
  return RunUpload(context, kUiResourcePackage, arguments[0]);
}

int RunSetLanguage(CliContext& context, const std::vector<std::string>& arguments) {
  const std::optional<int> language = LanguageIndexFromArgument(arguments[0]);
  if (!language)
    return ReportUsageError("set-language takes 0 to 2 or a language name such as " +
                            std::string(kLanguageNames[0]) + ", not '" + arguments[0] + "'");
  SequenceCounter counter;
  return ConnectAndSend(context, [&] { SaveLanguage(context.session, *language, counter); });
}
