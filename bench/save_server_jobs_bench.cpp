// ovconfigctl save-server on 100 simulated terminals that answer after 50 ms:
// --jobs 16 against --jobs 1, each run once per iteration as its own process.
// The ratio is how many times faster 16 at once are (goal: at least 8).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ratio_reporter.h"

extern char** environ;

namespace {

constexpr int kTerminals = 100;

// posix_spawn does not search PATH, so args[0] must be a path. The child's stdin and stderr go to
// /dev/null, and its stdout goes to stdoutFd, or to /dev/null when that is negative. The result is
// -1 when the spawn fails.
pid_t Spawn(const std::vector<std::string>& args, int stdoutFd) {
  std::vector<char*> argv;
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (stdoutFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// waitpid is retried for as long as it fails. The result is the exit code, or -1 when the child
// did not exit normally.
int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The simulated terminals, up for the whole program.
class Terminals {
 public:
  Terminals() {
    int output[2];
    // With O_CLOEXEC the pipe's own descriptors do not stay open in the simulator; only its dup2'd
    // stdout does.
    if (pipe2(output, O_CLOEXEC) != 0)
      return;
    pid_ = Spawn({OV_SIM_PATH, "--listen", "127.8.40.1:0", "--count", std::to_string(kTerminals),
                  "--delay-ms", "50"},
                 output[1]);
    close(output[1]);
    std::string text;
    char buffer[4096];
    size_t lines = 0;
    // Reading stops after kTerminals newlines or at end of file, whichever comes first. A short
    // read leaves fewer addresses, which SaveServer reports as an error.
    while (lines < kTerminals) {
      const ssize_t n = read(output[0], buffer, sizeof buffer);
      if (n <= 0)
        break;
      text.append(buffer, static_cast<size_t>(n));
      lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    }
    close(output[0]);
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
      // Each line is taken as "listening HOST:PORT", and its first 10 characters are dropped.
      addresses_.push_back(text.substr(start + 10, end - start - 10));  // after "listening "
    }
  }
  ~Terminals() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      Wait(pid_);
    }
  }
  const std::vector<std::string>& Addresses() const { return addresses_; }

 private:
  pid_t pid_ = -1;
  std::vector<std::string> addresses_;
};

// The simulator starts on first use, that is, only when SaveServer runs. It is killed by the
// static's destructor at exit.
Terminals& TheTerminals() {
  static Terminals terminals;
  return terminals;
}

void SaveServer(benchmark::State& state) {
  const std::vector<std::string>& addresses = TheTerminals().Addresses();
  if (addresses.size() != kTerminals) {
    state.SkipWithError("the simulated terminals did not come up");
    return;
  }
  std::vector<std::string> args = {
      OV_CTL_PATH, "save-server", "--server", "10.0.0.1",
      "--port",    "80",          "--jobs",   std::to_string(state.range(0))};
  args.insert(args.end(), addresses.begin(), addresses.end());
  for (auto _ : state) {
    // Each iteration is a whole ovconfigctl process, startup included, waited for to the end.
    const pid_t pid = Spawn(args, -1);
    if (pid < 0 || Wait(pid) != 0)
      state.SkipWithError("save-server failed");
  }
}

// Two fixed iterations per job count keep the run short. Real time is used because the work
// happens in child processes.
BENCHMARK(SaveServer)->Arg(1)->Arg(16)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // --jobs 1 is the numerator, so a larger ratio means --jobs 16 finished faster.
  return ov_bench::RunWithRatios(
      argc, argv,
      {
          {"save-server --jobs 1 / --jobs 16 on 100 terminals answering after 50 ms (goal >= 8)",
           "SaveServer/1/iterations:2/real_time", "SaveServer/16/iterations:2/real_time"},
      });
}
