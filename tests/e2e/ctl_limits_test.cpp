// ovconfigctl at the system's limits: a reader that goes away, and too few
// file descriptors for --jobs.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "common/loopback.h"
#include "common/run_program.h"
#include "common/sim_process.h"

extern char** environ;

namespace {

using ovtest::CtlPath;
using ovtest::ProgramResult;
using ovtest::RunProgram;
using ovtest::SimProcess;
using ovtest::TempDir;

// Runs ovconfigctl with its standard output on a pipe whose reader is already
// gone, SIGPIPE at its default as a shell leaves it: the exit status and
// standard error.
ProgramResult RunIntoClosedPipe(const std::vector<std::string>& args) {
  ProgramResult result;
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
    return result;
  close(out[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  const std::string path = CtlPath();
  std::vector<char*> argv = {const_cast<char*>(path.c_str())};
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(out[1]);
  close(err[1]);
  if (spawned == 0) {
    char chunk[4096];
    for (ssize_t got; (got = read(err[0], chunk, sizeof chunk)) > 0;)
      result.err.append(chunk, static_cast<size_t>(got));
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  close(err[0]);
  return result;
}

struct PipeCase {
  const char* name;
  std::vector<std::string> args;  // after --terminal SIM --wait 300
};

void PrintTo(const PipeCase& c, std::ostream* out) {
  *out << c.name;
}

class ClosedPipeTest : public testing::TestWithParam<PipeCase> {};

// Every command says it could not write, and exits 1, instead of dying of SIGPIPE.
TEST_P(ClosedPipeTest, SaysWriteErrorAndExitsOne) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  std::vector<std::string> args = {"--terminal", sim.Address(), "--wait", "300"};
  for (const std::string& arg : GetParam().args)
    args.push_back(arg == "UDP" ? std::to_string(ovtest::UnusedUdpPort()) : arg);
  const ProgramResult result = RunIntoClosedPipe(args);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "ovconfigctl: write error: Broken pipe\n");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ClosedPipeTest,
    testing::Values(PipeCase{"Help", {"--help"}}, PipeCase{"ReadMac", {"readmac"}},
                    PipeCase{"ReadConfig", {"readconfig"}},
                    PipeCase{"SendRaw", {"send-raw", "hello"}},
                    PipeCase{"GetConfig", {"get-config"}},
                    PipeCase{"SetLanguage", {"set-language", "1"}},
                    PipeCase{"Discover", {"discover", "--seconds", "1", "--port", "UDP"}},
                    PipeCase{"Logcat", {"logcat", "--core", "--seconds", "1"}}),
    [](const testing::TestParamInfo<PipeCase>& info) { return info.param.name; });

constexpr const char* kForm =
    R"({"simple_model": 1, "edit_server_ip": "10.0.0.1", "edit_server_port": "80",
        "checkbox_auto_ip": 1})";

// Runs ovconfigctl with only standard input, output and error open and the
// given limits of open files (soft, hard): its exit status, output and error.
ProgramResult RunWithFileLimit(const std::vector<std::string>& args, rlim_t soft, rlim_t hard) {
  ProgramResult result;
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
    return result;
  const std::string path = CtlPath();
  std::vector<char*> argv = {const_cast<char*>(path.c_str())};
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const rlimit limit{soft, hard};
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    for (int fd = 3; fd < 4096; ++fd)
      close(fd);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
      _exit(126);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  char chunk[4096];
  for (ssize_t got; (got = read(out[0], chunk, sizeof chunk)) > 0;)
    result.out.append(chunk, static_cast<size_t>(got));
  for (ssize_t got; (got = read(err[0], chunk, sizeof chunk)) > 0;)
    result.err.append(chunk, static_cast<size_t>(got));
  close(out[0]);
  close(err[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    result.exitStatus = WEXITSTATUS(status);
  return result;
}

// set-config to every terminal of sim, 64 at once, within the limits.
ProgramResult SetConfigUnderLimit(const SimProcess& sim, int terminals, const std::string& form,
                                  rlim_t soft, rlim_t hard) {
  std::vector<std::string> args = {"--wait", "2000", "set-config", form, "--jobs", "64"};
  for (int i = 0; i < terminals; ++i)
    args.push_back(sim.Address(i));
  return RunWithFileLimit(args, soft, hard);
}

std::string EverySuccess(const SimProcess& sim, int terminals, const std::string& out) {
  std::string missing;
  for (int i = 0; i < terminals; ++i) {
    if (out.find(sim.Address(i) + " success\n") == std::string::npos)
      missing += sim.Address(i) + " ";
  }
  return missing;
}

// A hard limit too low for --jobs: fewer at once, said once, and every
// terminal still gets the form.
TEST(CtlDescriptors, TooFewForJobsVisitsFewerAtOnceAndEveryTerminalSucceeds) {
  TempDir dir;
  ovtest::WriteFileBytes(dir.File("f.json"), kForm);
  constexpr int kTerminals = 30;
  SimProcess sim({"--listen", "127.8.16.1:0", "--count", std::to_string(kTerminals)}, kTerminals);
  const ProgramResult result = SetConfigUnderLimit(sim, kTerminals, dir.File("f.json"), 40, 40);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // 40 less standard input, output and error; 8 kept, 3 a visit.
  EXPECT_EQ(result.err,
            "ovconfigctl: --jobs lowered from 64 to 9: only 37 file descriptors available\n");
  EXPECT_EQ(EverySuccess(sim, kTerminals, result.out), "") << result.out;
}

// A soft limit below the hard one is raised first: nothing to lower.
TEST(CtlDescriptors, TheSoftLimitIsRaisedToTheHardOne) {
  TempDir dir;
  ovtest::WriteFileBytes(dir.File("f.json"), kForm);
  constexpr int kTerminals = 30;
  SimProcess sim({"--listen", "127.8.16.64:0", "--count", std::to_string(kTerminals)}, kTerminals);
  rlimit own{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &own), 0);
  ASSERT_GE(own.rlim_max, rlim_t{256});
  const ProgramResult result = SetConfigUnderLimit(sim, kTerminals, dir.File("f.json"), 40,
                                                   std::min<rlim_t>(own.rlim_max, 4096));
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(EverySuccess(sim, kTerminals, result.out), "") << result.out;
}

}  // namespace
