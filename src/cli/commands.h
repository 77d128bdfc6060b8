// The commands of ovconfigctl, and how every command is run.
//
// Writing a command (copy RunTerminalCommand in commands.cpp or RunGetConfig in
// config_commands.cpp):
//
//   int RunFoo(CliContext& context, const std::vector<std::string>& arguments) {
//     // 1. Check the arguments; bad usage returns kExitUsage with one line on
//     //    standard error.
//     // 2. Hooks, before connecting. Start from PrinterHooks(context) and add
//     //    the command's own; they may refer to the command's locals:
//     bool answered = false;
//     DeviceSession::Hooks hooks = PrinterHooks(context);
//     hooks.textReceived = [&](const std::string& text) { answered = ...; };
//     context.session.SetHooks(hooks);
//     // 3. Connect, then send through the models (never build a request here).
//     if (int status = ConnectToTerminal(context); status != kExitDone)
//       return status;
//     SendTerminalCommand(context.session, ...);
//     // 4. Wait for answers only by running the executor, with --wait as the
//     //    deadline: RunUntil(done, WaitLimit(context)) or ShowAnswers(context).
//     context.executor.RunUntil([&] { return answered; }, WaitLimit(context));
//     // 5. Write results through context.printer (Write for data), never with
//     //    printf or fwrite on stdout: the printer checks every write.
//     return answered ? kExitDone : kExitNoAnswer;
//   }
//
// Then add a line to CliCommands() and to the README's command table.
//
// Why this is safe. Hooks and everything the session posts run on the main
// thread, and only inside the command's own calls of the executor. When the
// command returns, RunCliCommand disconnects the session (which joins the
// receive thread) and discards, never runs, whatever is still queued; only then
// does anything else happen. So nothing a command installed can run after its
// locals are gone, whatever the terminal still sends, and a command needs no
// cleanup of its own. What a command must not do: keep the context, the
// session or its hooks anywhere that outlives the call (a static, a thread
// still running after it returns), or run the executor from a destructor.
//
// Timing. --wait is a deadline: RunUntil reads the clock before every posted
// item, and the session bounds what the receive thread may queue (see
// DeliveryLimits), so a terminal that floods cannot keep a command running or
// grow memory past the deadline.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/pane_printer.h"
#include "pages/config/terminal_commands.h"
#include "session/device_session.h"
#include "session/executor.h"

inline constexpr int kExitDone = 0;
inline constexpr int kExitNoAnswer = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitConnectFailed = 3;
// Standard output could not be written: reported as "ovconfigctl: write error: REASON".
inline constexpr int kExitWriteError = 1;

struct CliContext {
  const CliOptions& options;
  DeviceSession& session;
  QueueExecutor& executor;
  PanePrinter& printer;
  TerminalCommandCounters& counters;
};

struct CliCommand {
  const char* name;
  const char* arguments;  // how its arguments read in the usage, "" for none
  const char* summary;
  size_t minArguments;
  size_t maxArguments;
  int (*run)(CliContext& context, const std::vector<std::string>& arguments);
};

const std::vector<CliCommand>& CliCommands();
const CliCommand* FindCliCommand(const std::string& name);
std::string CliUsage();

// Runs command with the options on a session of its own that is not connected
// yet, printing through printer, and ends that session when the command
// returns: disconnected, receive thread joined, queued work discarded. Returns
// the command's exit status.
int RunCliCommand(const CliCommand& command, const CliOptions& options, PanePrinter& printer);

// The hooks every command starts from: what the session logs goes to the printer.
DeviceSession::Hooks PrinterHooks(CliContext& context);

// Says "ovconfigctl: MESSAGE (see ovconfigctl --help)" on standard error and
// returns kExitUsage.
int ReportUsageError(const std::string& message);

// --wait as a time limit for the executor.
std::chrono::milliseconds WaitLimit(const CliContext& context);

// Prints everything the terminal sends until the --wait deadline.
void ShowAnswers(CliContext& context);

// Connects the session to --terminal; on failure says "connect failed" on
// standard error and returns kExitConnectFailed.
int ConnectToTerminal(CliContext& context);
