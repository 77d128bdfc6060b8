// The commands of ovconfigctl, and how every command is run.
//
// Adding a command is one table entry, its run function, a test and a line of
// the README. In the group file that fits (config_commands.cpp,
// adapter_commands.cpp, terminals_commands.cpp, debug_commands.cpp, or the
// plain ones at the end of commands.cpp), add to the group's table:
//
//   {.name = "foo",
//    .positionals = {{.name = "FILE", .completion = CliCompletion::Files}},
//    .options = {{.name = "--count", .value = "N", .help = "how many (default 1)",
//                 .number = CliNumber{1, 9, "a number from 1 to 9"}}},
//    .summary = "one line for --help",
//    .description = "The man page's paragraph.",
//    .run = &RunFoo},
//
// and write the run function beside it (copy RunTerminalCommand below or
// RunGetConfig in config_commands.cpp). The parser has checked the arguments
// against the declaration before it runs: arguments[0] is FILE,
// arguments.Number("--count", 1) the option; what is left to check (a value's
// meaning) is reported with ReportUsageError.
//
//   int RunFoo(CliContext& context, const CliArguments& arguments) {
//     // 1. Hooks, before connecting. Start from PrinterHooks(context) and add
//     //    the command's own; they may refer to the command's locals:
//     bool answered = false;
//     DeviceSession::Hooks hooks = PrinterHooks(context);
//     hooks.textReceived = [&](const std::string& text) { answered = ...; };
//     context.session.SetHooks(hooks);
//     // 2. Connect, then send through the models (never build a request here),
//     //    watched, so that a request that did not go out whole exits 3 with
//     //    "REQUEST not sent: REASON" (RequestDelivered instead of RequestSent
//     //    for a request that needs no answer, such as a reboot).
//     if (int status = ConnectToTerminal(context); status != kExitDone)
//       return status;
//     WatchRequest(context, kCommandReadMac);
//     SendTerminalCommand(context.session, ...);
//     if (int status = RequestSent(context); status != kExitDone)
//       return status;
//     // 3. Wait for answers only by running the executor, with --wait as the
//     //    deadline and a lost connection as an end: RunUntil(done, limit) or
//     //    ShowAnswers(context); then RequestAnswered says "connection lost
//     //    before an answer" when that is what happened.
//     context.executor.RunUntil([&] { return answered || LostBeforeAnswer(context); },
//                               WaitLimit(context));
//     if (int status = RequestAnswered(context); status != kExitDone)
//       return status;
//     // 4. Write results through context.printer (Write for data), never with
//     //    printf or fwrite on stdout: the printer checks every write.
//     return answered ? kExitDone : kExitNoAnswer;
//   }
//
// Commands on many terminals run an operation on the engine instead
// (RunOperation in engine/terminal_engine.h; see RunSaveServer) and render
// its events and outcomes.
//
// --help, the man page's command list and the bash completion are made from
// the table at build time (command_docs.h); nothing else needs an edit. A new
// group file also goes into CMakeLists.txt here and into CliCommands().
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
#include <cstdint>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/pane_printer.h"
#include "models/config/terminal_commands.h"
#include "session/device_session.h"
#include "session/executor.h"
#include "support/text_encoding.h"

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
  const CliCommand& command;  // the one that runs
  // The request being watched (see WatchRequest), and whether the connection
  // was lost since it was sent.
  struct WatchedRequest {
    std::string name;
    uint64_t sendsBefore = 0;
    uint64_t textsBefore = 0;
    std::chrono::steady_clock::time_point deadline;
  } watched;
  bool connectionLost = false;
};

// Every command, in the order --help lists them.
const std::vector<CliCommand>& CliCommands();

// The groups of commands, each declared in its own file.
const std::vector<CliCommand>& PlainCommands();
const std::vector<CliCommand>& ConfigCommands();
const std::vector<CliCommand>& AdapterCommands();
const std::vector<CliCommand>& TerminalsCommands();
const std::vector<CliCommand>& DebugCommands();

// Runs command with the options on a session of its own that is not connected
// yet, printing through printer, and ends that session when the command
// returns: disconnected, receive thread joined, queued work discarded. Returns
// the command's exit status.
int RunCliCommand(const CliCommand& command, const CliOptions& options,
                  const CliArguments& arguments, PanePrinter& printer);

// The hooks every command starts from: what the session logs goes to the printer.
DeviceSession::Hooks PrinterHooks(CliContext& context);

// Says "ovconfigctl: MESSAGE (see ovconfigctl --help)" on standard error and
// returns kExitUsage.
int ReportUsageError(const std::string& message);

// Says "ovconfigctl: WHAT: MESSAGE" on standard error, MESSAGE naming a
// character that cannot go to the terminal as typed, and returns kExitUsage.
int ReportUnwritableText(const std::string& what, const UnwritableCharacter& character);

// ReportUsageError with the running command's usage line, for an argument
// whose meaning the command checks itself.
int ReportCommandUsage(const CliContext& context);

// --wait as a time limit for the executor.
std::chrono::milliseconds WaitLimit(const CliContext& context);

// Prints everything the terminal sends until the --wait deadline, or until
// the connection is lost before any answer to the watched request.
void ShowAnswers(CliContext& context);

// What became of a request, in the words and exit statuses every command uses:
//   ovconfigctl: REQUEST not sent: REASON          (kExitConnectFailed)
//   ovconfigctl: connection lost before an answer  (kExitConnectFailed)
// REQUEST is the request's "type" or command word. Call WatchRequest before
// the model call that sends it, then one of the others after it.
void WatchRequest(CliContext& context, std::string name);
// For a request the command waits an answer to: kExitDone when the session
// handed it to the connection whole, else "not sent".
int RequestSent(CliContext& context);
// For a request that needs no answer (a reboot, Wi-Fi, the uploads): as
// RequestSent, then waits (within --wait) until the terminal's side has
// acknowledged every byte; a request that fits in the socket's buffers is no
// proof of arrival by itself.
int RequestDelivered(CliContext& context);
// Once the command's wait is over: kExitDone, unless the connection was lost
// before any answer came: then "not sent" when the request never arrived
// whole, or "connection lost before an answer".
int RequestAnswered(CliContext& context);
// Whether the connection was lost while no answer to the watched request had come.
bool LostBeforeAnswer(const CliContext& context);

// Connects the session to --terminal; on failure says "connect failed" on
// standard error and returns kExitConnectFailed.
int ConnectToTerminal(CliContext& context);
