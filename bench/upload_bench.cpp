// The upload of the largest package (1,048,575 bytes) as the user waits for it:
// from the press of the upload button until the terminal's answer arrives,
// which it sends once it has read and checked the whole request. The terminal
// is ovterminal-sim on a loopback address, reading at most 100 Mbit/s
// (--read-rate 100Mbit), the link the tool meets in the field. The baseline is
// the same request's bytes sent raw to the same terminal, first byte to answer:
// what that link and that terminal need whatever the tool does; the goal is at
// most 1.05. The link's computed time for the bytes is printed beside it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_simulator.h"
#include "models/upload/package_upload.h"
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

// The same request's bytes sent raw over a plain socket to the same terminal,
// from the first byte until its answer: the link's time plus the terminal's
// own handling of the package, which the tool cannot shorten.
void BM_RawRequestToAnswer(benchmark::State& state) {
  const std::string& address = Terminal().Address();
  const size_t colon = address.rfind(':');
  sockaddr_in terminal{};
  terminal.sin_family = AF_INET;
  terminal.sin_port = htons(static_cast<uint16_t>(std::stoi(address.substr(colon + 1))));
  if (colon == std::string::npos ||
      inet_pton(AF_INET, address.substr(0, colon).c_str(), &terminal.sin_addr) != 1) {
    state.SkipWithError("ovterminal-sim did not start");
    return;
  }
  std::string file(kPackageBytes, '\0');
  {
    FILE* package = fopen(PackagePath().c_str(), "rb");
    if (package == nullptr || fread(file.data(), 1, file.size(), package) != file.size())
      std::abort();
    fclose(package);
  }
  SequenceCounter counter;
  std::string request = PrintPackageRequest(kApplicationPackage, file, counter);
  request.push_back('\0');
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&terminal), sizeof terminal) != 0) {
    state.SkipWithError("no connection to the terminal");
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (size_t sent = 0; sent < request.size();) {
      const ssize_t count = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (count <= 0)
        std::abort();
      sent += static_cast<size_t>(count);
    }
    char byte = 1;
    while (byte != '\0') {
      if (recv(fd, &byte, 1, 0) != 1)
        std::abort();
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  close(fd);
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
BENCHMARK(BM_RawRequestToAnswer)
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
          {"upload of the largest package, press to answer, at 100 Mbit/s / the same request "
           "sent raw to the same terminal, first byte to answer (goal <= 1.05)",
           "BM_UploadLargestPackage/iterations:1/repeats:" + runs + "/manual_time",
           "BM_RawRequestToAnswer/iterations:1/repeats:" + runs + "/manual_time", 2},
          {"upload of the largest package, press to answer / the link's time for its request's "
           "bytes alone (the terminal's handling included above)",
           "BM_UploadLargestPackage/iterations:1/repeats:" + runs + "/manual_time",
           "BM_LinkTimeForTheRequestBytes/iterations:1/manual_time", 2},
      });
  unlink(PackagePath().c_str());
  return status;
}
