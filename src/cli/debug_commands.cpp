#include "cli/debug_commands.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string_view>

#include "pages/debug/calibration.h"
#include "pages/debug/console_history.h"
#include "pages/debug/log_control.h"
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

struct DebugArguments {
  LogTargets targets;
  std::optional<int> seconds;
  std::optional<int> waitMs;
  std::vector<std::string> positional;
};

// Reads a command's own options (those named in allowed, before or after its
// positional arguments; "--" ends them). Returns a message when one is wrong.
std::optional<std::string> ParseDebugArguments(const std::vector<std::string>& arguments,
                                               std::initializer_list<std::string_view> allowed,
                                               DebugArguments* out) {
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    if (optionsEnded || name.rfind("--", 0) != 0) {
      out->positional.push_back(name);
      continue;
    }
    if (name == "--") {
      optionsEnded = true;
      continue;
    }
    std::optional<std::string> value;
    if (const size_t equals = name.find('='); equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
      return "unknown option '" + name + "'";
    const bool takesValue = name == "--seconds" || name == "--wait";
    if (!takesValue && value)
      return "option '" + name + "' takes no value";
    if (takesValue && !value) {
      if (i + 1 >= arguments.size())
        return "option '" + name + "' needs a value";
      value = arguments[++i];
    }
    int number = 0;
    if (takesValue && !ParseMilliseconds(*value, &number))
      return "option '" + name + "' takes a whole number of 0 or more, not '" + *value + "'";
    if (name == "--core")
      out->targets.core = true;
    else if (name == "--adapter")
      out->targets.adapter = true;
    else if (name == "--seconds")
      out->seconds = number;
    else
      out->waitMs = number;
  }
  return std::nullopt;
}

// Wide text of a command-line argument (UTF-8, as the locale gives it), as if
// typed into a field that holds at most maxCharacters; nullopt when it is longer.
std::optional<std::u16string> FieldText(const std::string& argument, size_t maxCharacters) {
  std::u16string wide;
  try {
    wide = Utf8ToWide(argument);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (wide.size() > maxCharacters)
    return std::nullopt;
  return wide;
}

// The texts the terminal sends, printed as the pane shows them. What the
// session and the page log themselves is left out.
DeviceSession::Hooks TerminalTextHooks(CliContext& context, Clock::time_point* lastText) {
  DeviceSession::Hooks hooks;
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

// Connects, runs send and prints what the terminal sends until --wait passes.
int SendAndShowAnswers(CliContext& context, const std::function<void()>& send) {
  Clock::time_point lastText = Clock::now();
  context.session.SetHooks(TerminalTextHooks(context, &lastText));
  if (int status = ConnectToTerminal(context); status != kExitDone)
    return status;
  context.printer.SetPrinting(true);
  send();
  context.executor.RunFor(WaitLimit(context));
  context.printer.SetPrinting(false);
  return kExitDone;
}

}  // namespace

int RunLogcat(CliContext& context, const std::vector<std::string>& arguments) {
  DebugArguments parsed;
  if (auto error = ParseDebugArguments(arguments, {"--core", "--adapter", "--seconds"}, &parsed))
    return ReportUsageError(*error);
  if (!parsed.positional.empty())
    return ReportUsageError(
        "usage: ovconfigctl [options] logcat [--core] [--adapter] [--seconds N]");

  // From here on an interrupt ends the stream, and streaming is switched off.
  InterruptCatcher interrupt;
  Clock::time_point lastText = Clock::now();
  context.session.SetHooks(TerminalTextHooks(context, &lastText));
  if (int status = ConnectToTerminal(context); status != kExitDone)
    return status;
  context.printer.SetPrinting(true);
  UpdateLogObjects(context.session, parsed.targets);
  const Clock::time_point end = parsed.seconds
                                    ? Clock::now() + std::chrono::seconds(*parsed.seconds)
                                    : Clock::time_point::max();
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

int RunTag(CliContext& context, const std::vector<std::string>& arguments) {
  DebugArguments parsed;
  if (auto error = ParseDebugArguments(arguments, {"--core", "--adapter"}, &parsed))
    return ReportUsageError(*error);
  if (parsed.positional.size() != 2 ||
      (parsed.positional[0] != "open" && parsed.positional[0] != "close")) {
    return ReportUsageError("usage: ovconfigctl [options] tag open|close TAG [--core] [--adapter]");
  }
  if (!parsed.targets.core && !parsed.targets.adapter)
    return ReportUsageError("tag needs --core, --adapter or both");
  const std::optional<std::u16string> tag = FieldText(parsed.positional[1], kTagFieldCharacters);
  if (!tag) {
    return ReportUsageError("TAG takes at most " + std::to_string(kTagFieldCharacters) +
                            " characters");
  }

  return SendAndShowAnswers(context, [&] {
    SwitchLogTag(context.session, parsed.targets, *tag, parsed.positional[0] == "open");
  });
}

int RunShell(CliContext& context, const std::vector<std::string>& arguments) {
  DebugArguments parsed;
  if (auto error = ParseDebugArguments(arguments, {}, &parsed))
    return ReportUsageError(*error);
  if (parsed.positional.size() != 1)
    return ReportUsageError("usage: ovconfigctl [options] shell LINE");
  // A line cut short would run another command: too long is refused, not cut.
  const std::optional<std::u16string> line =
      FieldText(parsed.positional[0], kConsoleLineCharacters);
  if (!line) {
    return ReportUsageError("LINE takes at most " + std::to_string(kConsoleLineCharacters) +
                            " characters");
  }
  if (WideToAnsi(*line).empty())
    return ReportUsageError("shell needs a line to send");

  return SendAndShowAnswers(context, [&] {
    ConsoleHistory history;  // the command line keeps none
    SubmitConsoleLine(context.session, history, *line);
  });
}

int RunCalibrate(CliContext& context, const std::vector<std::string>& arguments) {
  DebugArguments parsed;
  if (auto error = ParseDebugArguments(arguments, {"--wait"}, &parsed))
    return ReportUsageError(*error);
  if (parsed.positional.size() != 1)
    return ReportUsageError("usage: ovconfigctl [options] calibrate VALUE [--wait MS]");
  const std::optional<std::u16string> value =
      FieldText(parsed.positional[0], kCalibrationValueCharacters);
  if (!value) {
    return ReportUsageError("VALUE takes at most " + std::to_string(kCalibrationValueCharacters) +
                            " characters");
  }
  if (value->empty())
    return ReportUsageError("calibrate needs a value");
  const int waitMs = parsed.waitMs.value_or(context.options.waitMs);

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
  ToggleCalibration(context.session);  // on: a fresh session starts off
  SendCalibrationValue(context.session, *value);
  PrintUntil(
      context, [&] { return succeeded || interrupt.Raised(); },
      Clock::now() + std::chrono::milliseconds(waitMs));
  interrupt.Reset();
  ToggleCalibration(context.session);  // off again
  // The terminal answers the switch-off; its answer is printed too.
  PrintUntilQuiet(
      context, lastText, [&] { return interrupt.Raised(); }, std::chrono::milliseconds(waitMs));
  context.printer.SetPrinting(false);
  if (!succeeded) {
    (void)fprintf(
        stderr, "ovconfigctl: the terminal reported no calibration success within %d ms\n", waitMs);
    return kExitNoAnswer;
  }
  return kExitDone;
}
