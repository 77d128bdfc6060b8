// ovterminal-sim: one or more simulated terminals for tests, benchmarks and the demo.
// See UsageText() in sim_options.cpp for the command line.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sim/announcer.h"
#include "sim/event_loop.h"
#include "sim/message_recorder.h"
#include "sim/sim_log.h"
#include "sim/sim_options.h"
#include "sim/terminal.h"
#include "sim/terminal_identity.h"
#include "support/ipv4_text.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadUsage = 2;

int g_signal_pipe_write = -1;
volatile std::sig_atomic_t g_stop_requested = 0;

void OnStopSignal(int) {
  const int saved_errno = errno;
  g_stop_requested = 1;
  const char byte = 's';
  // Nothing to do when the pipe is full: a stop is already pending.
  ssize_t ignored = write(g_signal_pipe_write, &byte, 1);
  (void)ignored;
  errno = saved_errno;
}

// SIGTERM and SIGINT end the loop: the flag stops it between two callbacks, and
// the pipe it watches wakes it from poll().
bool InstallStopSignals(int pipe_fds[2]) {
  if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0)
    return false;
  g_signal_pipe_write = pipe_fds[1];
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const ovsim::ParsedCommandLine command_line =
      ovsim::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (command_line.action == ovsim::ParsedCommandLine::Action::kHelp) {
    (void)fputs(ovsim::UsageText().c_str(), stdout);
    return kExitOk;
  }
  if (command_line.action == ovsim::ParsedCommandLine::Action::kBadUsage) {
    (void)fprintf(stderr, "ovterminal-sim: %s (see --help)\n", command_line.error.c_str());
    return kExitBadUsage;
  }
  const ovsim::SimOptions& options = command_line.options;

  // Writes to a vanished peer fail with EPIPE instead of ending the process.
  (void)signal(SIGPIPE, SIG_IGN);

  int signal_pipe[2] = {-1, -1};
  if (!InstallStopSignals(signal_pipe)) {
    ovsim::Log("cannot install the signal handlers");
    return kExitFailure;
  }

  int status = kExitOk;
  {
    ovsim::EventLoop loop;
    loop.QuitWhenSet(&g_stop_requested);
    loop.WatchFd(signal_pipe[0], POLLIN, [&loop](short) { loop.Quit(); });

    ovsim::MessageRecorder recorder;
    std::string error;
    if (!options.record_path.empty() && !recorder.Open(options.record_path, &error)) {
      ovsim::Log("%s", error.c_str());
      status = kExitFailure;
    }

    ovsim::Announcer announcer;
    if (options.announce && status == kExitOk &&
        !announcer.Open(options.announce_ip, options.announce_port, &error)) {
      ovsim::Log("%s", error.c_str());
      status = kExitFailure;
    }

    std::vector<std::unique_ptr<ovsim::Terminal>> terminals;
    for (int index = 0; index < options.count && status == kExitOk; ++index) {
      auto terminal = std::make_unique<ovsim::Terminal>(
          loop, options, options.listen_ip + static_cast<uint32_t>(index),
          options.record_path.empty() ? nullptr : &recorder,
          options.announce ? &announcer : nullptr);
      if (!terminal->Start(&error)) {
        ovsim::Log("%s", error.c_str());
        status = kExitFailure;
        break;
      }
      // Standard output carries exactly these lines, one per terminal, once it listens.
      if (!options.announce_only) {
        (void)printf("listening %s\n", terminal->Address().c_str());
        (void)fflush(stdout);
      }
      terminals.push_back(std::move(terminal));
    }
    if (status == kExitOk && options.announce_only) {
      (void)printf(
          "announcing %s-%s\n", FormatIpv4(options.listen_ip).c_str(),
          FormatIpv4(options.listen_ip + static_cast<uint32_t>(options.count - 1)).c_str());
      (void)fflush(stdout);
    }

    if (status == kExitOk && !loop.Run())
      status = kExitFailure;
    if (g_stop_requested != 0)
      ovsim::Log("stop signal received");
    // The terminals close their sockets before the loop goes.
    terminals.clear();
  }
  close(signal_pipe[0]);
  close(signal_pipe[1]);
  return status;
}
