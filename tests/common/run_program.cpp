/*
 * Starts a program with posix_spawn, sends its standard output and standard error to two pipes,
 * and polls both until each reaches end of file or the time limit passes. After that, wait4 reaps
 * the child for its exit status and peak memory. CtlPath picks the ovconfigctl binary.
 */
#include "common/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace ovtest {

ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                         std::chrono::milliseconds limit) {
  return RunProgram(path, args, limit, nullptr);
}

ProgramResult RunProgram(
    const std::string& path, const std::vector<std::string>& args, std::chrono::milliseconds limit,
    const std::function<void(pid_t pid, const std::string& out)>& whileRunning) {
  ProgramResult result;
  int outPipe[2], errPipe[2];
  // O_CLOEXEC keeps the pipe ends out of the child except through the dup2 copies, which do not
  // inherit the flag.
  if (pipe2(outPipe, O_CLOEXEC) != 0)
    return result;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write ends, or read would never see end of file after the child
  // exits.
  close(outPipe[1]);
  close(errPipe[1]);
  if (spawned != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    // posix_spawn returns the error number itself rather than setting errno.
    result.err = std::string("cannot start ") + path + ": " + strerror(spawned);
    return result;
  }

  const auto end = start + limit;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      // After the kill, wait4 below still reaps the child, and exitStatus stays -1.
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0)
      continue;
    for (int i = 0; i < 2; ++i) {
      // A pipe at end of file has fd -1; poll ignores negative descriptors, and so does this loop.
      if (fds[i].fd < 0 || fds[i].revents == 0)
        continue;
      char chunk[65536];
      ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
      if (got > 0) {
        sinks[i]->append(chunk, static_cast<size_t>(got));
        // Only growth of standard output calls whileRunning, and it receives all output so far,
        // not just the new chunk.
        if (i == 0 && whileRunning)
          whileRunning(pid, result.out);
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (auto& entry : fds) {
    if (entry.fd >= 0)
      close(entry.fd);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  // On Linux ru_maxrss is in kilobytes.
  result.peakRssKb = usage.ru_maxrss;
  result.took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  if (WIFEXITED(status))
    result.exitStatus = WEXITSTATUS(status);
  return result;
}

std::string CtlPath() {
#ifdef OV_CTL_PATH
  // The compile-time definition takes precedence over the environment variable.
  return OV_CTL_PATH;
#else
  const char* path = getenv("OV_CTL_PATH");
  return path ? path : "ovconfigctl";
#endif
}

}  // namespace ovtest
