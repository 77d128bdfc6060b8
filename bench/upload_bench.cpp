// The upload of the largest package (1,048,575 bytes) as the user waits for it:
// from the press of the upload button until the terminal's answer arrives,
// which it sends once it has read and checked the whole request. The terminal
// is ovterminal-sim on a loopback address, reading at most 100 Mbit/s
// (--read-rate 100Mbit), the link the tool meets in the field. The baseline is
// the time that link needs for the request's bytes; the goal is at most 1.05.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "models/upload/package_upload.h"
#include "bench_simulator.h"
#include "ratio_reporter.h"
#include "session/device_session.h"
#include "session/executor.h"

namespace {

constexpr size_t kPackageBytes = 1048575;
constexpr double kLinkBytesPerSecond = 12500000;  // 100 Mbit/s
constexpr int kRuns = 15;


// A loopback address of its own, so parallel runs do not meet.
std::vector<std::string> TerminalArguments() {
  const unsigned pid = static_cast<unsigned>(getpid());
  const std::string host =
      "127.22." + std::to_string((pid >> 8) & 0xFF) + "." + std::to_string((pid & 0xFF) | 1);
  return {"--listen", host + ":0", "--read-rate", "100Mbit"};
}

const BenchSimulator& Terminal() {
  static const BenchSimulator terminal(TerminalArguments());
  return terminal;
}

std::string PackagePath() {
  static const std::string path = [] {
    char name[] = "/tmp/ov_upload_bench_XXXXXX";
    const int fd = mkstemp(name);
    std::string bytes(kPackageBytes, '\0');
    uint32_t state = 0x12345678;
    for (char& byte : bytes) {
      state = state * 1664525u + 1013904223u;
      byte = static_cast<char>(state >> 24);
    }
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      std::abort();
    close(fd);
    return std::string(name);
  }();
  return path;
}

// The bytes of the request an upload sends (its first, "seq" 0), NUL included.
size_t RequestBytes() {
  SequenceCounter counter;
  return PrintPackageRequest(kApplicationPackage, std::string(kPackageBytes, 'x'), counter).size() +
         1;
}

void BM_UploadLargestPackage(benchmark::State& state) {
  const std::string& address = Terminal().Address();
  if (address.empty()) {
    state.SkipWithError("ovterminal-sim did not start");
    return;
  }
  const std::string path = PackagePath();
  const std::u16string pathBox(path.begin(), path.end());
  QueueExecutor owner;
  DeviceSession session(owner);
  std::vector<std::string> answers;
  DeviceSession::Hooks hooks;
  hooks.textReceived = [&](const std::string& text) { answers.push_back(text); };
  session.SetHooks(hooks);
  session.ToggleConnection(std::u16string(address.begin(), address.end()));
  owner.RunPending();
  if (!session.HasConnection()) {
    state.SkipWithError("no connection to the terminal");
    return;
  }

  SequenceCounter counter;
  const std::string success = ",\"code\":0,\"size\":" + std::to_string(kPackageBytes) + ",";
  for (auto _ : state) {
    answers.clear();
    const auto press = std::chrono::steady_clock::now();
    UploadPackage(session, kApplicationPackage, pathBox, counter);
    const bool answered =
        owner.RunUntil([&] { return !answers.empty(); }, std::chrono::seconds(30));
    const auto answer = std::chrono::steady_clock::now();
    if (!answered || answers.front().find(success) == std::string::npos) {
      state.SkipWithError("the terminal did not answer the upload with success");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(answer - press).count());
  }
  session.ToggleConnection(u"");
  owner.Discard();
}

void BM_LinkTimeForTheRequestBytes(benchmark::State& state) {
  const double seconds = static_cast<double>(RequestBytes()) / kLinkBytesPerSecond;
  for (auto _ : state)
    state.SetIterationTime(seconds);
}

}  // namespace

// One upload per run, so the spread is that of single presses.
BENCHMARK(BM_UploadLargestPackage)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRuns)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkTimeForTheRequestBytes)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  const std::string runs = std::to_string(kRuns);
  const int status = ov_bench::RunWithRatios(
      argc, argv,
      {
          {"upload of the largest package, press to answer, at 100 Mbit/s / that link's time for "
           "its request's bytes (goal <= 1.05)",
           "BM_UploadLargestPackage/iterations:1/repeats:" + runs + "/manual_time",
           "BM_LinkTimeForTheRequestBytes/iterations:1/manual_time", 2},
      });
  unlink(PackagePath().c_str());
  return status;
}
