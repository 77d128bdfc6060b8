// ovconfigctl: the configuration tool's terminal operations from the command line.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/descriptors.h"
#include "cli/pane_printer.h"
#include "support/error_text.h"

namespace {

// Also the status of a failure inside the program itself.
constexpr int kExitFailure = 1;

// Standard output is complete only once it is closed without error; a full
// disk, /dev/full or a reader that went away (`| head`) shows up there at the
// latest. A terminal that could not be reached still says 3.
int CloseOutput(PanePrinter& printer, int status) {
  if (printer.Close())
    return status;
  (void)fprintf(stderr, "ovconfigctl: write error: %s\n", ErrorText(printer.WriteError()).c_str());
  return status == kExitConnectFailed ? status : kExitWriteError;
}

int Run(int argc, char** argv) {
  auto parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), CliCommands());
  if (auto* message = std::get_if<std::string>(&parsed))
    return ReportUsageError(*message);
  const CommandLine& line = std::get<CommandLine>(parsed);
  PanePrinter printer(stdout, ControlBytesFor(stdout));
  if (line.options.help) {
    printer.Write(CliHelpText(CliCommands()));
    return CloseOutput(printer, kExitDone);
  }
  return CloseOutput(printer, RunCliCommand(*line.command, line.options, line.arguments, printer));
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away makes the next write fail with EPIPE, reported as
  // a write error, instead of ending the program by the signal.
  (void)signal(SIGPIPE, SIG_IGN);
  RaiseDescriptorLimit();
  // An exception that got this far (no memory, no thread to be had) would end
  // the program through abort() with a core dump; it ends with its reason instead.
  try {
    return Run(argc, argv);
  } catch (const CliRefusedText& error) {
    (void)fprintf(stderr, "ovconfigctl: %s\n", error.what());
    return kExitUsage;
  } catch (const CliUsageError& error) {
    return ReportUsageError(error.what());
  } catch (const std::exception& error) {
    (void)fprintf(stderr, "ovconfigctl: %s\n", error.what());
  }
  return kExitFailure;
}
