// The commands of ovconfigctl. Each runs on a session that is not yet
// connected (a command connects when it is ready to send) and returns the
// process's exit status.
#pragma once

#include <string>
#include <vector>

#include "session/device_session.h"
#include "session/executor.h"
#include "cli/cli_options.h"
#include "cli/pane_printer.h"
#include "pages/config/terminal_commands.h"

inline constexpr int kExitDone = 0;
inline constexpr int kExitNoAnswer = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitConnectFailed = 3;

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

// Connects the session to --terminal; on failure says "connect failed" on
// standard error and returns kExitConnectFailed.
int ConnectToTerminal(CliContext& context);
