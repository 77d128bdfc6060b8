// The bulk worker's cost per terminal against a bare round trip on loopback:
// connect, send the request and its NUL, receive up to the answer's NUL,
// close. Both visit the same answering terminal 100 times per iteration, so
// their ratio is what the worker adds per terminal (goal: at most 2).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "models/terminals/save_to_all.h"
#include "ratio_reporter.h"

namespace {

constexpr int kVisits = 100;
constexpr const char* kHost = "127.8.30.1";
const std::string kAnswer =
    std::string(R"({"type":"set_config_rsp","seq":0,"code":0,"msg":"config saved"})") + '\0';

sockaddr_in Address(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, kHost, &address.sin_addr);
  return address;
}

// Reads up to and including the first NUL; false when the peer closed first.
bool ReadToNul(int fd) {
  char buffer[512];
  for (;;) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0)
      return false;
    if (memchr(buffer, '\0', static_cast<size_t>(n)) != nullptr)
      return true;
  }
}

// A terminal that answers every connection's request with success and closes
// once the client has.
class AnsweringTerminal {
 public:
  AnsweringTerminal() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = Address(0);
    socklen_t length = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 128);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~AnsweringTerminal() {
    stop_ = true;
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  int Port() const { return port_; }

 private:
  void Serve() {
    while (!stop_) {
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0)
        continue;
      const int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      if (ReadToNul(fd))
        send(fd, kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL);
      char rest[64];
      while (recv(fd, rest, sizeof rest, 0) > 0) {
      }
      close(fd);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::string Request() {
  SequenceCounter counter;
  return BuildServerSettingRequest("192.168.1.200", 9000, counter);
}

void WorkerVisits(benchmark::State& state) {
  AnsweringTerminal terminal;
  SaveToAllJob job;
  job.request = Request();
  job.deviceIps.assign(kVisits, std::string(kHost) + ":" + std::to_string(terminal.Port()));
  size_t logged = 0;
  SaveToAllHooks hooks;
  hooks.log = [&](std::string_view text) { logged += text.size(); };
  for (auto _ : state) {
    SaveToAllStop stop;
    const SaveToAllSummary summary = RunSaveToAll(job, {}, hooks, stop);
    if (summary.success != kVisits)
      state.SkipWithError("a visit failed");
  }
  benchmark::DoNotOptimize(logged);
}

void BareRoundTrips(benchmark::State& state) {
  AnsweringTerminal terminal;
  std::string request = Request();
  request.push_back('\0');
  const sockaddr_in address = Address(terminal.Port());
  for (auto _ : state) {
    for (int visit = 0; visit < kVisits; ++visit) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
          send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0 || !ReadToNul(fd)) {
        state.SkipWithError("a round trip failed");
      }
      close(fd);
    }
  }
}

BENCHMARK(WorkerVisits)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BareRoundTrips)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return ov_bench::RunWithRatios(
      argc, argv,
      {
          {"bulk worker per terminal / bare connect-send-receive-close (goal <= 2)",
           "WorkerVisits/real_time", "BareRoundTrips/real_time"},
      });
}
