#include "cli/commands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "cli/adapter_commands.h"
#include "cli/config_commands.h"
#include "cli/terminals_commands.h"
#include "cli/debug_commands.h"
#include "support/text_encoding.h"

namespace {

template <const char* const* Command, SequenceCounter TerminalCommandCounters::*Counter>
int RunTerminalCommand(CliContext& context, const std::vector<std::string>&) {
  if (int status = ConnectToTerminal(context); status != kExitDone)
    return status;
  SendTerminalCommand(context.session, *Command, context.counters.*Counter);
  ShowAnswers(context);
  return kExitDone;
}

int RunSendRaw(CliContext& context, const std::vector<std::string>& arguments) {
  if (int status = ConnectToTerminal(context); status != kExitDone)
    return status;
  const std::string& text = arguments[0];
  context.session.SendToTerminal(text.c_str(), static_cast<int>(text.size()) + 1);
  ShowAnswers(context);
  return kExitDone;
}

constexpr const char* kReadMac = kCommandReadMac;
constexpr const char* kReadUuid = kCommandReadUuid;
constexpr const char* kReadSsSn = kCommandReadSsSn;
constexpr const char* kReboot = kCommandReboot;
constexpr const char* kReadConfig = kCommandReadConfig;
constexpr size_t kMany = static_cast<size_t>(-1);

}  // namespace

int RunCliCommand(const CliCommand& command, const CliOptions& options, PanePrinter& printer) {
  QueueExecutor executor;
  DeviceSession session(executor);
  TerminalCommandCounters counters;
  CliContext context{options, session, executor, printer, counters};
  session.SetHooks(PrinterHooks(context));

  const int status = command.run(context, options.arguments);

  // The command's frame is gone: its hooks and what was posted for them may
  // point at its dead locals. The receive thread ends first (nothing is
  // posted after the join), then the queue goes unrun, then the hooks.
  printer.SetPrinting(false);
  if (session.HasConnection())
    session.ToggleConnection(u"");
  executor.Discard();
  session.SetHooks({});
  return status;
}

DeviceSession::Hooks PrinterHooks(CliContext& context) {
  DeviceSession::Hooks hooks;
  hooks.appendToPane = [&printer = context.printer](const PaneUnit& unit) { printer.Print(unit); };
  return hooks;
}

int ReportUsageError(const std::string& message) {
  (void)fprintf(stderr, "ovconfigctl: %s (see ovconfigctl --help)\n", message.c_str());
  return kExitUsage;
}

std::chrono::milliseconds WaitLimit(const CliContext& context) {
  return std::chrono::milliseconds(context.options.waitMs);
}

void ShowAnswers(CliContext& context) {
  context.printer.SetPrinting(true);
  context.executor.RunFor(WaitLimit(context));
  context.printer.SetPrinting(false);
}

int ConnectToTerminal(CliContext& context) {
  // The address arrives in the locale's encoding (UTF-8), as if typed into the box.
  std::u16string typed;
  try {
    typed = Utf8ToWide(context.options.terminal);
  } catch (const std::exception&) {
  }
  const bool connected = context.session.ToggleConnection(typed) == ConnectCaption::Disconnect;
  context.executor.RunPending();  // the session's own "connect ..." line is not the terminal's
  if (!connected) {
    (void)fputs("connect failed\n", stderr);
    return kExitConnectFailed;
  }
  return kExitDone;
}

const std::vector<CliCommand>& CliCommands() {
  static const std::vector<CliCommand> commands = {
      {"readmac", "", "ask the terminal for its MAC address", 0, 0,
       &RunTerminalCommand<&kReadMac, &TerminalCommandCounters::mac>},
      {"readuuid", "", "ask the terminal for its UUID", 0, 0,
       &RunTerminalCommand<&kReadUuid, &TerminalCommandCounters::uuid>},
      {"readss_sn", "", "ask the terminal for its SS serial number", 0, 0,
       &RunTerminalCommand<&kReadSsSn, &TerminalCommandCounters::serialNumber>},
      {"reboot", "", "reboot the terminal (no confirmation)", 0, 0,
       &RunTerminalCommand<&kReboot, &TerminalCommandCounters::reboot>},
      {"readconfig", "", "ask the terminal for its configuration dump", 0, 0,
       &RunTerminalCommand<&kReadConfig, &TerminalCommandCounters::dump>},
      {"send-raw", "TEXT", "send TEXT and its NUL unchanged", 1, 1, &RunSendRaw},
      {"get-config", "[--out FILE]",
       "read the terminal's configuration into defaults-file JSON (standard output or FILE)", 0, 2,
       &RunGetConfig},
      {"set-config", "FORM.json [--jobs N] [TERMINAL...]",
       "check the form in FORM.json and send it to the terminal, or to each TERMINAL", 1, kMany,
       &RunSetConfig},
      // The protocol adapter and language pages.
      {"set-proto", "[--protocol N|NAME] [--wiegand]",
       "set the server protocol (0-5 or its proto_name), or the Wiegand interface", 1, 3,
       &RunSetProto},
      {"wifi", "SSID ENCRYPTION PASSWORD", "have the terminal join a Wi-Fi network", 3, 3,
       &RunWifi},
      {"upload-app", "FILE", "upload an application package (less than 1 MiB)", 1, 1,
       &RunUploadApp},
      {"upload-ui", "FILE", "upload a user-interface resource package (less than 1 MiB)", 1, 1,
       &RunUploadUi},
      {"set-language", "N|NAME", "set the terminal's display language (0-2 or its language_name)",
       1, 1, &RunSetLanguage},
      // The LAN terminals page.
      {"discover", "[--seconds N] [--port P] [--format table|json|csv]",
       "list the terminals that announce themselves within N seconds (default 6)", 0, 6,
       &RunDiscover},
      {"save-server", "--server IP --port P [--reboot] [--jobs N] TERMINAL...",
       "point each TERMINAL at the server IP:P (and reboot it), as the bulk button does", 1, kMany,
       &RunSaveServer},
      // The debug page.
      {"logcat", "[--core] [--adapter] [--seconds N]",
       "stream the chosen components' logs for N seconds (or until Ctrl-C), then stop them", 0, 6,
       &RunLogcat},
      {"tag", "open|close TAG [--core] [--adapter]", "switch a log tag on or off", 2, 6, &RunTag},
      {"shell", "LINE", "send LINE (at most 255 characters) to the terminal's shell", 1, 2,
       &RunShell},
      {"calibrate", "VALUE [--wait MS]",
       "calibrate the temperature sensor to VALUE and wait for the terminal's success", 1, 4,
       &RunCalibrate},
  };
  return commands;
}

const CliCommand* FindCliCommand(const std::string& name) {
  for (const CliCommand& command : CliCommands()) {
    if (name == command.name)
      return &command;
  }
  return nullptr;
}

std::string CliUsage() {
  std::string usage =
      "usage: ovconfigctl [--terminal ADDR] [--wait MS] COMMAND [ARGS]\n"
      "\n"
      "Talks to one terminal over its control port, as the configuration tool's\n"
      "window does, and prints every text the terminal sends within MS\n"
      "milliseconds the way the window's log pane shows it. On a console, control\n"
      "characters from the terminal are shown as text (\\x1b); redirected output keeps\n"
      "every byte.\n"
      "\n"
      "options:\n"
      "  --terminal ADDR  host name or IPv4 address, optionally :PORT (default 127.0.0.1,\n"
      "                   port 13202)\n"
      "  --wait MS        how long to wait for the terminal's answers (default 1000); a\n"
      "                   deadline, whatever the terminal sends\n"
      "  --help           show this text\n"
      "\n"
      "commands:\n";
  for (const CliCommand& command : CliCommands()) {
    std::string left =
        std::string(command.name) + (*command.arguments ? " " : "") + command.arguments;
    left.resize(std::max<size_t>(left.size() + 2, 26), ' ');
    usage += "  " + left + command.summary + "\n";
  }
  usage +=
      "\n"
      "get-config and set-config make a round trip: get-config --out f.json, edit f.json,\n"
      "set-config f.json.\n"
      "\n"
      "Several terminals: set-config FORM.json TERMINAL... sends the checked form to each\n"
      "(a form with a static address to one only) and prints \"TERMINAL success\", \"failed\",\n"
      "\"no answer\" (none within MS) or \"connect failed\" for each; save-server prints the\n"
      "\"[save to all]\" lines of the terminals page and a summary on standard error. Both\n"
      "visit --jobs N terminals at once (default 1), each TERMINAL a host or IPv4 address,\n"
      "optionally :PORT. discover listens on UDP port P (default 13209) and prints device ip,\n"
      "server, version, mac, type and serial number of every terminal heard.\n"
      "\n"
      "logcat switches streaming off before it ends, also on Ctrl-C (SIGINT) or SIGTERM.\n"
      "\n"
      "exit status: 0 done; 1 no dump (get-config), or an answer other than success or none\n"
      "within MS (set-config, save-server: from any terminal), or no calibration success\n"
      "within MS (calibrate), or standard output could not be written; 2 bad usage, or a\n"
      "form set-config refuses, or an invalid server port, or a package or Wi-Fi field the\n"
      "pages refuse (the pages' message on standard error); 3 the connection failed\n"
      "(set-config: to any terminal), or discover cannot listen\n";
  return usage;
}
