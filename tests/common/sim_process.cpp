/*
 * Starts the simulator with standard input from /dev/null, standard output on a pipe, and every
 * descriptor above standard error closed. The constructor then reads status lines until there is
 * one per terminal and keeps the text after the prefix, which the accessors split at the last
 * colon. Reap stores the end of the child in the mutable ended_ and status_ fields, so Running,
 * Stop and the destructor all share one waitpid result. Stop sends SIGTERM, falls back to SIGKILL,
 * and then closes the pipe.
 */
#include "common/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/wait.h"

extern char** environ;

namespace ovtest {
namespace {

constexpr std::chrono::seconds kStartDeadline{10};
constexpr std::chrono::seconds kStopDeadline{10};

// A signal maps to 128 plus its number, so SIGTERM gives 143; -1 stands for a status that is
// neither.
int DecodeStatus(int status) {
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return -1;
}

// Reads the child's standard output until `lines` complete lines arrived, the pipe
// closed or the deadline passed. Returns everything read.
std::string ReadLines(int fd, int lines, std::vector<std::string>& complete) {
  std::string text;
  size_t line_start = 0;
  const auto end = std::chrono::steady_clock::now() + kStartDeadline;
  while (static_cast<int>(complete.size()) < lines) {
    // Rounding up keeps a final fraction of a millisecond as a 1 ms wait instead of a 0 that would
    // end the loop early.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      break;
    pollfd waiting{fd, POLLIN, 0};
    const int ready = poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      break;
    char buffer[1024];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      break;  // the simulator ended
    text.append(buffer, static_cast<size_t>(count));
    for (size_t newline; (newline = text.find('\n', line_start)) != std::string::npos;) {
      complete.push_back(text.substr(line_start, newline - line_start));
      line_start = newline + 1;
    }
  }
  // The returned text includes any unfinished last line, so the failure message shows everything
  // printed.
  return text;
}

}  // namespace

std::string SimPath() {
  const char* overridden = getenv("OV_SIM_PATH");
  // An empty variable counts as unset.
  if (overridden != nullptr && overridden[0] != '\0')
    return overridden;
#ifdef OV_SIM_PATH
  return OV_SIM_PATH;
#else
  return "ovterminal-sim";
#endif
}

SimProcess::SimProcess(std::vector<std::string> args, int terminals) {
  const std::string path = SimPath();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  // args is taken by value, so data() gives writable strings that outlive the spawn.
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe2: " << strerror(errno);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With /dev/null as input, the simulator reads end of file instead of sharing the test's input.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  // Sockets of the test (and of other threads) must not live on in the simulator,
  // whether or not they were opened close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  const int spawned = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Without this close, reads would never see end of file once the simulator exits.
  close(output[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(output[0]);
    ADD_FAILURE() << "cannot start " << path << ": " << strerror(spawned);
    return;
  }
  stdout_fd_ = output[0];

  std::vector<std::string> lines;
  const std::string text = ReadLines(stdout_fd_, terminals, lines);
  // Startup counts as good only with exactly one matching line per terminal.
  bool well_formed = static_cast<int>(lines.size()) == terminals;
  for (const std::string& line : lines) {
    static constexpr std::string_view kPrefix = "listening ";
    // --announce-only says "announcing FIRST-LAST" once, for all its terminals.
    static constexpr std::string_view kAnnouncing = "announcing ";
    if (line.rfind(kPrefix, 0) == 0 && line.find(':') != std::string::npos)
      addresses_.push_back(line.substr(kPrefix.size()));
    else if (line.rfind(kAnnouncing, 0) == 0)
      addresses_.push_back(line.substr(kAnnouncing.size()));
    else
      well_formed = false;
  }
  if (!well_formed) {
    // Running reaps the child if it has ended, which fills status_ for the message.
    const bool ended = !Running();
    ADD_FAILURE() << path << " did not come up with " << terminals
                  << " terminal(s) within 10 s; its standard output was:\n"
                  << text << (ended ? "\nit ended with status " + std::to_string(status_) : "")
                  << "\n(its standard error is above)";
  }
}

SimProcess::~SimProcess() {
  // A simulator that ends badly on SIGTERM (a crash on the way out, a sanitizer's
  // leak report) fails the test that ran it.
  const bool was_running = Running();
  // was_running is captured first because Stop reaps the process.
  const int status = Stop();
  if (was_running && status != 0)
    ADD_FAILURE() << "ovterminal-sim ended with status " << status
                  << " on SIGTERM (its standard error is above)";
}

const std::string* SimProcess::Line(int terminal) const {
  // On a bad index, Address and Host return an empty string and Port returns -1.
  if (terminal < 0 || terminal >= static_cast<int>(addresses_.size())) {
    ADD_FAILURE() << "no terminal " << terminal << " in this simulator";
    return nullptr;
  }
  return &addresses_[static_cast<size_t>(terminal)];
}

std::string SimProcess::Address(int terminal) const {
  const std::string* line = Line(terminal);
  return line != nullptr ? *line : std::string();
}

std::string SimProcess::Host(int terminal) const {
  const std::string* line = Line(terminal);
  return line != nullptr ? line->substr(0, line->rfind(':')) : std::string();
}

int SimProcess::Port(int terminal) const {
  const std::string* line = Line(terminal);
  return line != nullptr ? atoi(line->c_str() + line->rfind(':') + 1) : -1;
}

pid_t SimProcess::Pid() const {
  return pid_;
}

bool SimProcess::Reap(bool block) const {
  // No started process counts as already ended.
  if (pid_ <= 0 || ended_)
    return true;
  int status = 0;
  pid_t result;
  do {
    // With WNOHANG, 0 means the child is still running, so ended_ stays false.
    result = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (result < 0 && errno == EINTR);
  if (result == pid_) {
    ended_ = true;
    status_ = DecodeStatus(status);
  } else if (result < 0) {
    ended_ = true;  // not our child any more; nothing left to wait for
  }
  return ended_;
}

bool SimProcess::Running() const {
  return !Reap(false);
}

int SimProcess::Stop() {
  if (pid_ > 0 && !Reap(false)) {
    kill(pid_, SIGTERM);
    // The process gets up to kStopDeadline to exit on SIGTERM before it is killed.
    if (!WaitUntil([this] { return Reap(false); }, kStopDeadline)) {
      ADD_FAILURE() << "ovterminal-sim (pid " << pid_ << ") ignored SIGTERM for 10 s; killing it";
      kill(pid_, SIGKILL);
      Reap(true);
    }
  }
  // Repeated calls find the pipe already closed and return the stored status_.
  if (stdout_fd_ >= 0) {
    close(stdout_fd_);
    stdout_fd_ = -1;
  }
  return status_;
}

}  // namespace ovtest
