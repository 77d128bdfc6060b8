#include "cli/debug_commands.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string_view>

#include "models/debug/calibration.h"
#include "models/debug/console_history.h"
#include "models/debug/log_control.h"
#include "session/shell_line.h"
#include "support/text_encoding.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the terminal must stay silent after streaming is switched off before
// logcat ends: it has read the request by then, and no line is cut off.
constexpr std::chrono::milliseconds kQuietAfterSwitchingOff{200};
// How often a wait looks at the interrupt flag when nothing arrives.
constexpr std::chrono::milliseconds kInterruptCheck{50};

// SIGINT and SIGTERM while a command runs: the handler only raises the flag,
// and the command's wait loop looks at it.
volatile std::sig_atomic_t interruptRaised = 0;

extern "C" void RaiseInterrupt(int) {
  interruptRaised = 1;
}

// Catches SIGINT and SIGTERM for as long as it lives, then restores what was
// there. SIGPIPE is ignored meanwhile: a reader that goes away (`| head`) makes
// the next write fail, and the command still switches the terminal back.
class InterruptCatcher {
 public:
  InterruptCatcher() {
    interruptRaised = 0;
    struct sigaction action {};
    action.sa_handler = RaiseInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // writes to standard output go on undisturbed
    sigaction(SIGINT, &action, &oldInterrupt_);
    sigaction(SIGTERM, &action, &oldTerminate_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &oldBrokenPipe_);
  }
  ~InterruptCatcher() {
    sigaction(SIGINT, &oldInterrupt_, nullptr);
    sigaction(SIGTERM, &oldTerminate_, nullptr);
    sigaction(SIGPIPE, &oldBrokenPipe_, nullptr);
    interruptRaised = 0;
  }
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;

  bool Raised() const { return interruptRaised != 0; }
  void Reset() { interruptRaised = 0; }

 private:
  struct sigaction oldInterrupt_ {};
  struct sigaction oldTerminate_ {};
  struct sigaction oldBrokenPipe_ {};
};

// Wide text of a command-line argument (UTF-8, as the locale gives it), as if
// typed into a field that holds at most maxCharacters; nullopt when it is longer.
std::optional<std::u16string> FieldText(const std::string& argument, size_t maxCharacters) {
  std::u16string wide = TypedText(argument);
  if (wide.size() > maxCharacters)
    return std::nullopt;
  return wide;
}

// The texts the terminal sends, printed as the pane shows them. What the
// session and the page log themselves is left out.
DeviceSession::Hooks TerminalTextHooks(CliContext& context, Clock::time_point* lastText) {
  DeviceSession::Hooks hooks;
  hooks.connectionLost = [&context] { context.connectionLost = true; };
  hooks.textReceived = [&printer = context.printer, lastText](const std::string& text) {
    *lastText = Clock::now();
    printer.Print(SplitLogText(LoggedFormOf(text)));
  };
  return hooks;
}

enum class OnWriteError { Stop, GoOn };

// Prints what arrives until stop() holds or the time is up (or, unless told to
// go on, standard output fails), looking at stop at least every kInterruptCheck.
void PrintUntil(CliContext& context, const std::function<bool()>& stop, Clock::time_point end,
                OnWriteError onWriteError = OnWriteError::Stop) {
  const auto done = [&] {
    return stop() || (onWriteError == OnWriteError::Stop && context.printer.WriteError() != 0);
  };
  for (auto now = Clock::now(); !done() && now < end; now = Clock::now()) {
    const auto slice = std::min<Clock::duration>(end - now, kInterruptCheck);
    context.executor.RunUntil(done, std::chrono::duration_cast<std::chrono::milliseconds>(slice) +
                                        std::chrono::milliseconds(1));
  }
}

// After a switch-off: prints what still arrives until the terminal has been
// quiet for kQuietAfterSwitchingOff (so it has read the switch-off before the
// connection closes), at most for limit.
void PrintUntilQuiet(CliContext& context, const Clock::time_point& lastText,
                     const std::function<bool()>& interrupted, std::chrono::milliseconds limit) {
  const auto start = Clock::now();
  PrintUntil(
      context,
      [&] {
        return interrupted() || Clock::now() - std::max(lastText, start) >= kQuietAfterSwitchingOff;
      },
      start + limit, OnWriteError::GoOn);
}

// Connects, runs send (which sends the request named request) and prints what
// the terminal sends until --wait passes or the connection is lost first.
int SendAndShowAnswers(CliContext& context, const char* request,
                       const std::function<void()>& send) {
  Clock::time_point lastText = Clock::now();
  context.session.SetHooks(TerminalTextHooks(context, &lastText));
  if (int status = ConnectToTerminal(context); status != kExitDone)
    return status;
  context.printer.SetPrinting(true);
  WatchRequest(context, request);
  send();
  if (int status = RequestSent(context); status != kExitDone)
    return status;
  context.executor.RunUntil([&] { return LostBeforeAnswer(context); }, WaitLimit(context));
  context.printer.SetPrinting(false);
  return RequestAnswered(context);
}

// The components chosen by --core and --adapter.
LogTargets ChosenTargets(const CliArguments& arguments) {
  LogTargets targets;
  targets.core = arguments.Has("--core");
  targets.adapter = arguments.Has("--adapter");
  return targets;
}

int RunLogcat(CliContext& context, const CliArguments& arguments) {
  const LogTargets targets = ChosenTargets(arguments);
  // Neither would switch both streams off and then wait for nothing.
  if (!targets.core && !targets.adapter)
    return ReportUsageError("logcat needs --core, --adapter or both: they choose the streams");
  const std::optional<int> seconds = arguments.Number("--seconds");

  // From here on an interrupt ends the stream, and streaming is switched off.
  InterruptCatcher interrupt;
  Clock::time_point lastText = Clock::now();
  context.session.SetHooks(TerminalTextHooks(context, &lastText));
  if (int status = ConnectToTerminal(context); status != kExitDone)
    return status;
  context.printer.SetPrinting(true);
  UpdateLogObjects(context.session, targets);
  const Clock::time_point end =
      seconds ? Clock::now() + std::chrono::seconds(*seconds) : Clock::time_point::max();
  PrintUntil(
      context, [&] { return interrupt.Raised(); }, end);

  // A second interrupt no longer waits for the terminal to go quiet.
  interrupt.Reset();
  UpdateLogObjects(context.session, LogTargets{});
  PrintUntilQuiet(
      context, lastText, [&] { return interrupt.Raised(); }, WaitLimit(context));
  context.printer.SetPrinting(false);
  return kExitDone;
}

int RunTag(CliContext& context, const CliArguments& arguments) {
  if (arguments[0] != "open" && arguments[0] != "close")
    return ReportCommandUsage(context);
  const LogTargets targets = ChosenTargets(arguments);
  if (!targets.core && !targets.adapter)
    return ReportUsageError("tag needs --core, --adapter or both");
  const std::optional<std::u16string> tag = FieldText(arguments[1], kTagFieldCharacters);
  if (!tag) {
    return ReportUsageError("TAG takes at most " + std::to_string(kTagFieldCharacters) +
                            " characters");
  }
  if (const auto unwritable = CheckTagField(*tag))
    return ReportUnwritableText("TAG", *unwritable);

  return SendAndShowAnswers(context, kSetTag, [&] {
    SwitchLogTag(context.session, targets, *tag, arguments[0] == "open");
  });
}

int RunShell(CliContext& context, const CliArguments& arguments) {
  // A line cut short would run another command: too long is refused, not cut.
  const std::optional<std::u16string> line = FieldText(arguments[0], kConsoleLineCharacters);
  if (!line) {
    return ReportUsageError("LINE takes at most " + std::to_string(kConsoleLineCharacters) +
                            " characters");
  }
  if (WideToAnsi(*line).empty())
    return ReportUsageError("shell needs a line to send");
  if (const auto unwritable = CheckConsoleLine(*line))
    return ReportUnwritableText("LINE", *unwritable);

  return SendAndShowAnswers(context, kShellCommandType, [&] {
    ConsoleHistory history;  // the command line keeps none
    SubmitConsoleLine(context.session, history, *line);
  });
}

int RunCalibrate(CliContext& context, const CliArguments& arguments) {
  const std::optional<std::u16string> value = FieldText(arguments[0], kCalibrationValueCharacters);
  if (!value) {
    return ReportUsageError("VALUE takes at most " + std::to_string(kCalibrationValueCharacters) +
                            " characters");
  }
  if (value->empty())
    return ReportUsageError("calibrate needs a value");
  const int waitMs = arguments.Number("--wait", context.options.waitMs);

  // An interrupt ends the wait; calibration is switched off all the same.
  InterruptCatcher interrupt;
  bool succeeded = false;
  Clock::time_point lastText = Clock::now();
  DeviceSession::Hooks hooks = TerminalTextHooks(context, &lastText);
  hooks.calibrationSucceeded = [&succeeded] { succeeded = true; };
  context.session.SetHooks(hooks);
  if (int status = ConnectToTerminal(context); status != kExitDone)
    return status;
  context.printer.SetPrinting(true);
  WatchRequest(context, kSetTag);
  ToggleCalibration(context.session);  // on: a fresh session starts off
  if (int status = RequestSent(context); status != kExitDone)
    return status;
  // The value follows at once, as on the page; should the terminal go away
  // after the switch, the value's fate is only a consequence of that.
  SendCalibrationValue(context.session, *value);
  PrintUntil(
      context, [&] { return succeeded || interrupt.Raised() || LostBeforeAnswer(context); },
      Clock::now() + std::chrono::milliseconds(waitMs));
  if (LostBeforeAnswer(context)) {
    (void)fputs("ovconfigctl: connection lost before an answer\n", stderr);
    return kExitConnectFailed;
  }
  const bool interrupted = !succeeded && interrupt.Raised();
  interrupt.Reset();
  ToggleCalibration(context.session);  // off again
  // The terminal answers the switch-off; its answer is printed too.
  PrintUntilQuiet(
      context, lastText, [&] { return interrupt.Raised(); }, std::chrono::milliseconds(waitMs));
  context.printer.SetPrinting(false);
  if (interrupted) {
    (void)fputs("ovconfigctl: calibrate interrupted before the terminal reported success\n",
                stderr);
    return kExitNoAnswer;
  }
  if (!succeeded) {
    (void)fprintf(
        stderr, "ovconfigctl: the terminal reported no calibration success within %d ms\n", waitMs);
    return kExitNoAnswer;
  }
  return kExitDone;
}

}  // namespace

const std::vector<CliCommand>& DebugCommands() {
  constexpr CliNumber kWholeNumber{0, INT_MAX, "a whole number from 0 to 2147483647"};
  static const std::vector<CliCommand> commands = {
      {.name = "logcat",
       .options = {{.name = "--core", .help = "stream the core's log"},
                   {.name = "--adapter", .help = "stream the adapter's log"},
                   {.name = "--seconds",
                    .value = "N",
                    .help = "stop after N seconds (without it: at Ctrl-C)",
                    .number = kWholeNumber}},
       .summary = "stream the chosen components' logs for N seconds (or until Ctrl-C), then stop "
                  "them",
       .description = "Switch the chosen components' log streams on (the others off; at least "
                      "one of --core and --adapter), print what "
                      "arrives for N seconds or until Ctrl-C (SIGINT, SIGTERM) or a failed output, "
                      "then switch both off and print what still comes until the terminal is "
                      "quiet.",
       .run = &RunLogcat},
      {.name = "tag",
       .positionals = {{.name = "open|close",
                        .completion = CliCompletion::Words,
                        .words = "open close"},
                       {.name = "TAG"}},
       .options = {{.name = "--core", .help = "for the core"},
                   {.name = "--adapter", .help = "for the adapter"}},
       .summary = "switch a log tag on or off",
       .description = "Switch a log tag on or off for the chosen components (at least one).",
       .run = &RunTag},
      {.name = "shell",
       .positionals = {{.name = "LINE"}},
       .summary = "send LINE (at most 255 characters) to the terminal's shell",
       .description = "Send LINE (at most 255 characters) to the terminal's shell, as the debug "
                      "console does, and print the answers.",
       .run = &RunShell},
      {.name = "calibrate",
       .positionals = {{.name = "VALUE"}},
       .options = {{.name = "--wait",
                    .value = "MS",
                    .help = "how long to wait for the success text (default: the global --wait)",
                    .number = kWholeNumber}},
       .summary = "calibrate the temperature sensor to VALUE and wait for the terminal's success",
       .description = "Switch the calibration tag on, send VALUE as \"update\" does, wait for the "
                      "terminal's success text (at most MS, or until Ctrl-C), switch the tag off. "
                      "Exit 1 when none came in time or it was interrupted.",
       .run = &RunCalibrate},
  };
  return commands;
}
