// ovconfigctl: the configuration tool's terminal operations from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "app/device_session.h"
#include "app/executor.h"
#include "cli/cli_options.h"
#include "cli/commands.h"
#include "cli/pane_printer.h"
#include "support/text_encoding.h"

namespace {

int UsageError(const std::string& message) {
  fprintf(stderr, "ovconfigctl: %s (see ovconfigctl --help)\n", message.c_str());
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (auto* message = std::get_if<std::string>(&parsed))
    return UsageError(*message);
  const CliOptions& options = std::get<CliOptions>(parsed);
  if (options.help) {
    fputs(CliUsage().c_str(), stdout);
    return kExitDone;
  }
  const CliCommand* command = FindCliCommand(options.command);
  if (command == nullptr)
    return UsageError("unknown command '" + options.command + "'");
  if (options.arguments.size() < command->minArguments ||
      options.arguments.size() > command->maxArguments) {
    std::string expected =
        std::string(command->name) + (*command->arguments ? " " : "") + command->arguments;
    return UsageError("usage: ovconfigctl [options] " + expected);
  }

  QueueExecutor executor;
  PanePrinter printer(stdout);
  DeviceSession session(executor);
  DeviceSession::Hooks hooks;
  hooks.appendToPane = [&printer](const PaneUnit& unit) { printer.Print(unit); };
  session.SetHooks(hooks);

  // The address arrives in the locale's encoding (UTF-8), as typed into the box.
  std::u16string typed;
  try {
    typed = Utf8ToWide(options.terminal);
  } catch (const std::exception&) {
    return UsageError("the terminal address is not valid text");
  }
  if (session.ToggleConnection(typed) != ConnectCaption::Disconnect) {
    fputs("connect failed\n", stderr);
    return kExitConnectFailed;
  }
  executor.RunPending();  // the session's own "connect success" is not the terminal's answer

  TerminalCommandCounters counters;
  CliContext context{options, session, executor, counters};
  printer.SetPrinting(true);
  const int status = command->run(context, options.arguments);
  printer.SetPrinting(false);

  session.ToggleConnection(typed);  // disconnect: the receive thread ends here
  executor.RunPending();
  printer.Finish();
  return status;
}
