/*
 * Runs one ovconfigctl command on a session, executor and counters of its own, and holds the steps
 * that every command's run function shares. RunCliCommand builds a CliContext, installs
 * PrinterHooks, and lets a SessionEnd tear everything down when the command returns or throws. A
 * run function calls ConnectToTerminal, then WatchRequest before sending. After sending it calls
 * RequestSent, or RequestDelivered when no answer is needed. It finishes with ShowAnswers or its
 * own RunUntil, then RequestAnswered. The watched snapshot and the connectionLost flag in the
 * context tie these calls together. CliCommands joins the group tables in --help order.
 */
#include "cli/commands.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "models/common/text_check.h"
#include "support/text_encoding.h"

namespace {

// Each request word gets a variable of its own so that its address can serve as a template
// argument; RunTerminalCommand tells reboot apart by that address, not by text.
constexpr const char* kReadMac = kCommandReadMac;
constexpr const char* kReadUuid = kCommandReadUuid;
constexpr const char* kReadSsSn = kCommandReadSsSn;
constexpr const char* kReboot = kCommandReboot;
constexpr const char* kReadConfig = kCommandReadConfig;

// One instantiation per table entry: Command picks the request word, and Counter picks which
// member of the shared counters the send uses.
template <const char* const* Command, SequenceCounter TerminalCommandCounters::*Counter>
int RunTerminalCommand(CliContext& context, const CliArguments&) {
  if (int status = ConnectToTerminal(context); status != kExitDone)
    return status;
  WatchRequest(context, *Command);
  SendTerminalCommand(context.session, *Command, context.counters.*Counter);
  // A reboot may close the connection instead of answering: it is done once
  // the terminal has the whole command. The queries wait for their answer.
  const bool answerAwaited = Command != &kReboot;
  // A reboot must be confirmed delivered before anything is shown, while a query needs only to
  // leave whole, because its answer is awaited next.
  if (int status = answerAwaited ? RequestSent(context) : RequestDelivered(context);
      status != kExitDone) {
    return status;
  }
  ShowAnswers(context);
  // A reboot skips RequestAnswered, so a connection it closes is not reported as "lost before an
  // answer".
  return answerAwaited ? RequestAnswered(context) : kExitDone;
}

int RunSendRaw(CliContext& context, const CliArguments& arguments) {
  if (int status = ConnectToTerminal(context); status != kExitDone)
    return status;
  const std::string& text = arguments[0];
  WatchRequest(context, "send-raw");
  // The +1 also sends the NUL that c_str() places after the text.
  context.session.SendToTerminal(text.c_str(), static_cast<int>(text.size()) + 1);
  if (int status = RequestDelivered(context); status != kExitDone)
    return status;
  ShowAnswers(context);
  return kExitDone;
}

}  // namespace

namespace {

// Ends a command's session however the command left (returned or threw).
class SessionEnd {
 public:
  SessionEnd(DeviceSession& session, QueueExecutor& executor, PanePrinter& printer)
      : session_(session), executor_(executor), printer_(printer) {}
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;
  // The command's frame is gone: its hooks and what was posted for them may
  // point at its dead locals. The receive thread ends first (nothing is
  // posted after the join), then the queue goes unrun, then the hooks.
  ~SessionEnd() {
    // Runs whether the command returned or threw; the order follows the comment above, with
    // printing stopped first.
    printer_.SetPrinting(false);
    // Disconnecting joins the receive thread, so Discard below cannot race with a new post.
    if (session_.HasConnection())
      session_.ToggleConnection(u"");
    executor_.Discard();
    session_.SetHooks({});
  }

 private:
  DeviceSession& session_;
  QueueExecutor& executor_;
  PanePrinter& printer_;
};

}  // namespace

int RunCliCommand(const CliCommand& command, const CliOptions& options,
                  const CliArguments& arguments, PanePrinter& printer) {
  QueueExecutor executor;
  DeviceSession session(executor);
  TerminalCommandCounters counters;
  CliContext context{options, session, executor, printer, counters, command, {}, false};
  session.SetHooks(PrinterHooks(context));
  // Declared after the session, executor and context, so it is destroyed before any of them.
  const SessionEnd end(session, executor, printer);
  return command.run(context, arguments);
}

DeviceSession::Hooks PrinterHooks(CliContext& context) {
  DeviceSession::Hooks hooks;
  // Captures the printer, not the context, so this hook depends only on the printer.
  hooks.appendToPane = [&printer = context.printer](const PaneUnit& unit) { printer.Print(unit); };
  // The flag feeds LostBeforeAnswer; WatchRequest clears it for each new request.
  hooks.connectionLost = [&context] { context.connectionLost = true; };
  return hooks;
}

namespace {

int NotSent(const CliContext& context, const SendOutcome& outcome) {
  (void)fprintf(stderr, "ovconfigctl: %s not sent: %s\n", context.watched.name.c_str(),
                outcome.Reason().c_str());
  return kExitConnectFailed;
}

// With no watched request, this is the full --wait. Otherwise it is the time to the deadline,
// rounded up and clamped: 0.3 ms left gives 1 ms, and a passed deadline gives 0.
std::chrono::milliseconds TimeLeft(const CliContext& context) {
  if (context.watched.name.empty())
    return WaitLimit(context);
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(context.watched.deadline -
                                                                 std::chrono::steady_clock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

}  // namespace

void WatchRequest(CliContext& context, std::string name) {
  context.executor.RunPending();  // a loss noticed before this request is not its loss
  context.watched.name = std::move(name);
  // These snapshots let RequestSent see whether this request produced a send, and LostBeforeAnswer
  // see whether any text came after it.
  context.watched.sendsBefore = context.session.SendCount();
  context.watched.textsBefore = context.session.TextsReceived();
  context.watched.deadline = std::chrono::steady_clock::now() + WaitLimit(context);
  context.connectionLost = false;
}

int RequestSent(CliContext& context) {
  // An unchanged count means the model sent nothing for this request, and that is reported as
  // ENOMEM.
  if (context.session.SendCount() == context.watched.sendsBefore) {
    // The model built nothing to send (it logged why, or memory ran out).
    return NotSent(context, SendOutcome{SendStatus::Failed, ENOMEM});
  }
  const SendOutcome& sent = context.session.LastSendOutcome();
  return sent.Whole() ? kExitDone : NotSent(context, sent);
}

int RequestDelivered(CliContext& context) {
  if (int status = RequestSent(context); status != kExitDone)
    return status;
  const SendOutcome confirmed = context.session.ConfirmDelivery(TimeLeft(context));
  return confirmed.Whole() ? kExitDone : NotSent(context, confirmed);
}

bool LostBeforeAnswer(const CliContext& context) {
  // A loss counts only while no text has arrived since the watch began; a loss after any text is
  // treated as answered.
  return context.connectionLost && context.session.TextsReceived() == context.watched.textsBefore;
}

int RequestAnswered(CliContext& context) {
  if (!LostBeforeAnswer(context))
    return kExitDone;
  // A zero wait only reads what is already confirmed. An Unconfirmed result becomes "connection
  // lost", while any other incomplete result is reported as not sent.
  const SendOutcome confirmed = context.session.ConfirmDelivery(std::chrono::milliseconds(0));
  if (!confirmed.Whole() && confirmed.status != SendStatus::Unconfirmed)
    return NotSent(context, confirmed);
  (void)fputs("ovconfigctl: connection lost before an answer\n", stderr);
  return kExitConnectFailed;
}

int ReportUsageError(const std::string& message) {
  (void)fprintf(stderr, "ovconfigctl: %s (see ovconfigctl --help)\n", message.c_str());
  return kExitUsage;
}

int ReportUnwritableText(const std::string& what, const UnwritableCharacter& character) {
  (void)fprintf(stderr, "ovconfigctl: %s: %s\n", what.c_str(),
                UnwritableCharacterMessage(character, LayoutLanguage::English).c_str());
  return kExitUsage;
}

int ReportCommandUsage(const CliContext& context) {
  return ReportUsageError(CommandUsage(context.command));
}

std::chrono::milliseconds WaitLimit(const CliContext& context) {
  return std::chrono::milliseconds(context.options.waitMs);
}

void ShowAnswers(CliContext& context) {
  // Printing is on only during this wait, so lines logged while sending or connecting are kept off
  // the output.
  context.printer.SetPrinting(true);
  // Nothing more can come once the connection is gone; a loss after an
  // answer leaves the rest of the wait as it was.
  context.executor.RunUntil([&] { return LostBeforeAnswer(context); }, TimeLeft(context));
  context.printer.SetPrinting(false);
}

int ConnectToTerminal(CliContext& context) {
  // The address arrives in the locale's encoding (UTF-8), as if typed into the box.
  const std::u16string typed = TypedText(context.options.terminal);
  // The toggle returns the caption it leaves behind: Disconnect means a connection is now up.
  const bool connected = context.session.ToggleConnection(typed) == ConnectCaption::Disconnect;
  context.executor.RunPending();  // the session's own "connect ..." line is not the terminal's
  if (!connected) {
    (void)fputs("connect failed\n", stderr);
    return kExitConnectFailed;
  }
  return kExitDone;
}

const std::vector<CliCommand>& CliCommands() {
  // Built once, on the first call, by copying each group's table in turn; group order is the order
  // --help lists them.
  static const std::vector<CliCommand> commands = [] {
    std::vector<CliCommand> all;
    for (const auto* group : {&PlainCommands(), &ConfigCommands(), &AdapterCommands(),
                              &TerminalsCommands(), &DebugCommands()}) {
      all.insert(all.end(), group->begin(), group->end());
    }
    return all;
  }();
  return commands;
}

// The terminal's plain requests.
const std::vector<CliCommand>& PlainCommands() {
  // These entries have no options, and only send-raw takes a positional argument, so the parser
  // rejects any extra words.
  static const std::vector<CliCommand> commands = {
      {.name = "readmac",
       .summary = "ask the terminal for its MAC address",
       .description = "Ask the terminal for its MAC address.",
       .run = &RunTerminalCommand<&kReadMac, &TerminalCommandCounters::mac>},
      {.name = "readuuid",
       .summary = "ask the terminal for its UUID",
       .description = "Ask the terminal for its UUID.",
       .run = &RunTerminalCommand<&kReadUuid, &TerminalCommandCounters::uuid>},
      {.name = "readss_sn",
       .summary = "ask the terminal for its SS serial number",
       .description = "Ask the terminal for its SS serial number.",
       .run = &RunTerminalCommand<&kReadSsSn, &TerminalCommandCounters::serialNumber>},
      {.name = "reboot",
       .summary = "reboot the terminal (no confirmation)",
       .description = "Reboot the terminal (no confirmation).",
       .run = &RunTerminalCommand<&kReboot, &TerminalCommandCounters::reboot>},
      {.name = "readconfig",
       .summary = "ask the terminal for its configuration dump",
       .description = "Ask the terminal for its configuration dump and print it.",
       .run = &RunTerminalCommand<&kReadConfig, &TerminalCommandCounters::dump>},
      {.name = "send-raw",
       .positionals = {{.name = "TEXT"}},
       .summary = "send TEXT and its NUL unchanged",
       .description = "Send TEXT and its NUL, unchanged (a TEXT that begins with -- goes "
                      "after --).",
       .run = &RunSendRaw},
  };
  return commands;
}
