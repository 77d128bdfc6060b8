// The upload of the largest package (1,048,575 bytes) from the button press to
// the last byte handed to the socket, against sending the same number of bytes
// raw on the same kind of connection. The window does the upload on its UI
// thread, so this bounds how long it stays unresponsive; the goal is at most
// twice the raw send.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "loopback_listener.h"
#include "pages/upload/package_upload.h"
#include "ratio_reporter.h"
#include "session/device_session.h"
#include "session/executor.h"
#include "support/ov_ipc.h"

namespace {

constexpr size_t kPackageBytes = 1048575;

// A loopback listener whose one accepted connection is read and thrown away
// on a thread of its own, counting the bytes.
class DrainingPeer {
 public:
  DrainingPeer() { listener_ = ov_bench::ListenOnLoopback(1, &port_); }
  ~DrainingPeer() {
    if (peer_ >= 0)
      shutdown(peer_, SHUT_RDWR);
    if (thread_.joinable())
      thread_.join();
    if (peer_ >= 0)
      close(peer_);
    close(listener_);
  }

  int Port() const { return port_; }
  void Accept() {
    peer_ = accept(listener_, nullptr, nullptr);
    thread_ = std::thread([this] {
      std::string buffer(OV_IPC_CHUNK_SIZE, '\0');
      for (;;) {
        const ssize_t got = recv(peer_, buffer.data(), buffer.size(), 0);
        if (got <= 0)
          return;
        received_.fetch_add(static_cast<size_t>(got));
      }
    });
  }
  // Waits until the peer has read total bytes since it was accepted.
  void WaitForTotal(size_t total) const {
    while (received_.load() < total)
      std::this_thread::yield();
  }

 private:
  int listener_ = -1;
  int port_ = 0;
  int peer_ = -1;
  std::thread thread_;
  std::atomic<size_t> received_{0};
};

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

// The size of the request the upload sends, NUL included.
size_t RequestBytes() {
  SequenceCounter counter;
  return PrintPackageRequest(kApplicationPackage, std::string(kPackageBytes, 'x'), counter).size() +
         1;
}

void BM_UploadLargestPackage(benchmark::State& state) {
  const std::string path = PackagePath();
  const std::u16string pathBox(path.begin(), path.end());
  DrainingPeer peer;
  QueueExecutor owner;
  DeviceSession session(owner);
  const std::string address = "127.0.0.1:" + std::to_string(peer.Port());
  std::thread accept([&] { peer.Accept(); });
  session.ToggleConnection(std::u16string(address.begin(), address.end()));
  accept.join();
  owner.RunPending();

  SequenceCounter counter;
  const size_t requestBytes = RequestBytes();  // with "seq" 0
  size_t total = 0;
  for (auto _ : state) {
    UploadPackage(session, kApplicationPackage, pathBox, counter);
    state.PauseTiming();
    // Each upload leaves before the next starts, as the peer reads them.
    total += requestBytes + std::to_string(counter.Peek() - 1).size() - 1;
    peer.WaitForTotal(total);
    state.ResumeTiming();
  }
  session.ToggleConnection(u"");
  owner.Discard();
}

void BM_SendSameBytesRaw(benchmark::State& state) {
  DrainingPeer peer;
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  int size = OV_IPC_SOCKET_BUFFER_SIZE;
  setsockopt(client, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  setsockopt(client, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(peer.Port()));
  std::thread accept([&] { peer.Accept(); });
  connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
  accept.join();

  const std::string bytes(RequestBytes(), 'x');
  size_t total = 0;
  for (auto _ : state) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0)
        std::abort();
      sent += static_cast<size_t>(n);
    }
    state.PauseTiming();
    total += bytes.size();
    peer.WaitForTotal(total);
    state.ResumeTiming();
  }
  close(client);
}

}  // namespace

BENCHMARK(BM_UploadLargestPackage)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SendSameBytesRaw)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  const int status = ov_bench::RunWithRatios(
      argc, argv,
      {
          {"upload of the largest package / raw send of its request's bytes",
           "BM_UploadLargestPackage/real_time", "BM_SendSameBytesRaw/real_time"},
      });
  unlink(PackagePath().c_str());
  return status;
}
