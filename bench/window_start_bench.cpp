// The tool's start, from launching the program to the first paint of its
// window, against a minimal Qt program that shows one window with one button,
// launched the same way in the same run: what the tool's five pages, caption
// tables and layout add to what starting any Qt program costs. The goal is at
// most 1.5 times the minimal program. Both are window_start_child (beside this
// program), on the offscreen platform, in an empty working directory (no
// defaults file: the start a new user sees).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ratio_reporter.h"

extern char** environ;

namespace {

std::string g_child;       // path of window_start_child
std::string g_workingDir;  // empty folder the children start in

// Launches the child with arguments and extra environment entries, and returns
// the seconds until it wrote its byte; negative when it never did. The child's
// exit is waited for but not counted.
double LaunchToFirstPaint(const std::vector<std::string>& args,
                          const std::vector<std::string>& extraEnvironment) {
  int output[2];
  if (pipe(output) != 0)
    return -1;
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.rfind("LANG=", 0) != 0 && text.rfind("LC_ALL=", 0) != 0 &&
        text.rfind("LC_MESSAGES=", 0) != 0 && text.rfind("QT_QPA_PLATFORM=", 0) != 0)
      environment.push_back(text);
  }
  environment.push_back("QT_QPA_PLATFORM=offscreen");
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  std::vector<char*> envp;
  for (std::string& text : environment)
    envp.push_back(text.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvText = {g_child};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : argvText)
    argv.push_back(text.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  posix_spawn_file_actions_addclose(&actions, output[1]);
  posix_spawn_file_actions_addchdir_np(&actions, g_workingDir.c_str());
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, g_child.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  if (spawned != 0) {
    close(output[0]);
    return -1;
  }
  char byte = 0;
  const ssize_t got = read(output[0], &byte, 1);
  const auto painted = std::chrono::steady_clock::now();
  close(output[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (got != 1)
    return -1;
  return std::chrono::duration<double>(painted - start).count();
}

void Measure(benchmark::State& state, const std::vector<std::string>& args,
             const std::vector<std::string>& environment) {
  for (auto _ : state) {
    const double seconds = LaunchToFirstPaint(args, environment);
    if (seconds < 0) {
      state.SkipWithError("the child never painted its window");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_MinimalProgram(benchmark::State& state) {
  Measure(state, {"minimal"}, {"LANG=en_US.UTF-8"});
}
void BM_ToolEnglish(benchmark::State& state) {
  Measure(state, {}, {"LANG=en_US.UTF-8"});
}
void BM_ToolSimplifiedChinese(benchmark::State& state) {
  Measure(state, {}, {"LANG=zh_CN.UTF-8"});
}
void BM_ToolJapanese(benchmark::State& state) {
  Measure(state, {}, {"LANG=ja_JP.UTF-8"});
}

constexpr int kLaunches = 15;
constexpr int kRepetitions = 4;
BENCHMARK(BM_MinimalProgram)
    ->UseManualTime()
    ->Iterations(kLaunches)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolEnglish)
    ->UseManualTime()
    ->Iterations(kLaunches)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolSimplifiedChinese)
    ->UseManualTime()
    ->Iterations(kLaunches)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolJapanese)
    ->UseManualTime()
    ->Iterations(kLaunches)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);

std::string Name(const char* benchmark) {
  return std::string(benchmark) + "/iterations:" + std::to_string(kLaunches) +
         "/repeats:" + std::to_string(kRepetitions) + "/manual_time";
}

}  // namespace

int main(int argc, char** argv) {
  // The children start in another folder: the path must not be relative.
  char* self = realpath("/proc/self/exe", nullptr);
  if (self == nullptr) {
    perror("bench_window_start: /proc/self/exe");
    return 1;
  }
  const std::string selfPath = self;
  free(self);
  g_child = selfPath.substr(0, selfPath.rfind('/')) + "/window_start_child";
  char folder[] = "/tmp/ov-window-start-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    perror("bench_window_start: mkdtemp");
    return 1;
  }
  g_workingDir = folder;
  // Repetitions of the four run in random order, so a busy moment of this
  // shared machine does not fall on one side only.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.push_back(interleave.data());
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  const int result = ov_bench::RunWithRatios(
      count, args.data(),
      {
          {"tool start to first paint / minimal Qt program (English)", Name("BM_ToolEnglish"),
           Name("BM_MinimalProgram")},
          {"tool start to first paint / minimal Qt program (Simplified Chinese)",
           Name("BM_ToolSimplifiedChinese"), Name("BM_MinimalProgram")},
          {"tool start to first paint / minimal Qt program (Japanese)", Name("BM_ToolJapanese"),
           Name("BM_MinimalProgram")},
      });
  rmdir(folder);
  return result;
}
