// ovconfigctl: the configuration tool's terminal operations from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "session/device_session.h"
#include "session/executor.h"
#include "cli/cli_options.h"
#include "cli/commands.h"
#include "cli/pane_printer.h"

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

  TerminalCommandCounters counters;
  CliContext context{options, session, executor, printer, counters};
  const int status = command->run(context, options.arguments);

  // Disconnect: the receive thread ends here; what it still posted is dropped.
  if (session.HasConnection())
    session.ToggleConnection(u"");
  executor.RunPending();
  printer.Finish();
  return status;
}
