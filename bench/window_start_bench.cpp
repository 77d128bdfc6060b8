// The tool's start, from launching the program to the first paint of its
// window, against a minimal Qt program that shows one window with one button,
// launched the same way in the same run: what the tool's five pages, caption
// tables and layout add to what starting any Qt program costs. The goal is at
// most 1.5 times the minimal program.
//
// Both sides are window_start_child (beside this program), on the offscreen
// platform, in an empty working directory (no defaults file: the start a new
// user sees), in English, Simplified Chinese and Japanese; the minimal window's
// button speaks the same language, so both sides load the same fonts. A child
// writes one byte when its window receives its first paint event and another
// once that first frame is completely painted; both are timed from the launch.
// Launches of all six cases are interleaved in a shuffled order, round after
// round, and medians are compared, so a busy moment of this shared machine
// does not fall on one side only.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRounds = 30;

struct Case {
  const char* label;
  const char* locale;
  bool minimal;
  std::vector<double> firstPaint;  // seconds, one per launch
  std::vector<double> firstFrame;
};

struct Launch {
  double firstPaint = -1;
  double firstFrame = -1;
};

std::string g_child;       // path of window_start_child
std::string g_workingDir;  // empty folder the children start in

// Launches the child and times its two bytes; negative times when it failed.
// The child's exit is waited for but not counted.
Launch LaunchChild(const Case& c) {
  Launch launch;
  int output[2];
  if (pipe(output) != 0)
    return launch;
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.rfind("LANG=", 0) != 0 && text.rfind("LC_ALL=", 0) != 0 &&
        text.rfind("LC_MESSAGES=", 0) != 0 && text.rfind("QT_QPA_PLATFORM=", 0) != 0)
      environment.push_back(text);
  }
  environment.push_back("QT_QPA_PLATFORM=offscreen");
  environment.push_back(std::string("LANG=") + c.locale);
  std::vector<char*> envp;
  for (std::string& text : environment)
    envp.push_back(text.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvText = {g_child};
  if (c.minimal)
    argvText.push_back("minimal");
  std::vector<char*> argv;
  for (std::string& text : argvText)
    argv.push_back(text.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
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
    return launch;
  }
  auto seconds = [start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  char byte = 0;
  if (read(output[0], &byte, 1) == 1 && byte == 'p') {
    launch.firstPaint = seconds();
    if (read(output[0], &byte, 1) == 1 && byte == 'f')
      launch.firstFrame = seconds();
  }
  close(output[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return launch;
}

double Median(std::vector<double> values) {
  if (values.empty())
    return -1;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void PrintRatio(const char* what, const char* language, double subject, double baseline) {
  if (subject <= 0 || baseline <= 0)
    std::printf("ratio tool %s / minimal Qt program (%s): n/a\n", what, language);
  else
    std::printf("ratio tool %s / minimal Qt program (%s): %.2f\n", what, language,
                subject / baseline);
}

}  // namespace

int main() {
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

  std::vector<Case> cases = {
      {"English", "en_US.UTF-8", false, {}, {}},
      {"English", "en_US.UTF-8", true, {}, {}},
      {"Simplified Chinese", "zh_CN.UTF-8", false, {}, {}},
      {"Simplified Chinese", "zh_CN.UTF-8", true, {}, {}},
      {"Japanese", "ja_JP.UTF-8", false, {}, {}},
      {"Japanese", "ja_JP.UTF-8", true, {}, {}},
  };
  std::mt19937 shuffle(20261212);
  std::vector<size_t> order(cases.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  int failures = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::shuffle(order.begin(), order.end(), shuffle);
    for (size_t index : order) {
      const Launch launch = LaunchChild(cases[index]);
      if (launch.firstPaint < 0 || launch.firstFrame < 0) {
        ++failures;
        continue;
      }
      cases[index].firstPaint.push_back(launch.firstPaint);
      cases[index].firstFrame.push_back(launch.firstFrame);
    }
  }
  rmdir(folder);

  std::printf("%-20s %-8s %9s %18s %20s\n", "language", "program", "launches", "first paint (ms)",
              "first frame (ms)");
  for (const Case& c : cases) {
    std::printf("%-20s %-8s %9zu %18.1f %20.1f\n", c.label, c.minimal ? "minimal" : "tool",
                c.firstPaint.size(), Median(c.firstPaint) * 1e3, Median(c.firstFrame) * 1e3);
  }
  for (size_t i = 0; i + 1 < cases.size(); i += 2) {
    PrintRatio("start to first paint", cases[i].label, Median(cases[i].firstPaint),
               Median(cases[i + 1].firstPaint));
  }
  // For information: until the whole first frame is painted, which also
  // counts painting every control of the page.
  for (size_t i = 0; i + 1 < cases.size(); i += 2) {
    PrintRatio("start to complete first frame", cases[i].label, Median(cases[i].firstFrame),
               Median(cases[i + 1].firstFrame));
  }
  if (failures > 0) {
    std::fprintf(stderr, "bench_window_start: %d launches painted nothing\n", failures);
    return 1;
  }
  return 0;
}
