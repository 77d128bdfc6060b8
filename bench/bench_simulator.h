// ovterminal-sim as a benchmark starts it: on a loopback address of its own,
// up for the whole program, its per-request log thrown away. OV_SIM_PATH is
// the simulator's path, defined by the benchmark's CMake target.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

class BenchSimulator {
 public:
  explicit BenchSimulator(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0)
      return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);  // one line per request; not the bench's business
      std::vector<char*> argv{const_cast<char*>(OV_SIM_PATH)};
      for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(OV_SIM_PATH, argv.data());
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char byte = 0;
    while (read(out[0], &byte, 1) == 1 && byte != '\n')
      line += byte;
    close(out[0]);
    if (line.rfind("listening ", 0) == 0)
      address_ = line.substr(10);
  }
  ~BenchSimulator() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  BenchSimulator(const BenchSimulator&) = delete;
  BenchSimulator& operator=(const BenchSimulator&) = delete;

  // "HOST:PORT" from its "listening" line; empty when it did not start.
  const std::string& Address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};
