// The receive thread's framing on loopback against a plain receive loop that
// only counts NUL bytes: what cutting the stream into messages and handing each
// to a callback costs on top of just reading the bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "loopback_listener.h"
#include "ratio_reporter.h"
#include "support/ov_ipc.h"

namespace {

// Each batch holds as many whole messages as fit, each counting its NUL terminator, so it can fall
// a little short of 16 MiB. For example, 1024-byte messages give 16777216 / 1025 = 16368 messages
// (16777200 bytes), and 1 MiB messages give only 15.
constexpr size_t kBatchBytes = size_t{16} << 20;  // each iteration moves 16 MiB

// A loopback listener whose accepted connection sends the same batch of
// messages each time it is asked to.
class BatchSender {
 public:
  explicit BatchSender(size_t messageBytes) {
    const size_t messages = kBatchBytes / (messageBytes + 1);
    messages_ = static_cast<long>(messages);
    for (size_t i = 0; i < messages; ++i) {
      batch_.append(messageBytes, 'm');
      batch_.push_back('\0');
    }
    // The receiver must connect before AcceptReceiver is called, since accept blocks until it
    // does.
    listener_ = ov_bench::ListenOnLoopback(4, &port_);
  }
  // stop_ is set under the lock so that Run's wait predicate sees it. The thread is joined before
  // peer_ is closed, so it never sends on a closed descriptor.
  ~BatchSender() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
      thread_.join();
    if (peer_ >= 0)
      close(peer_);
    close(listener_);
  }

  int Port() const { return port_; }
  long Messages() const { return messages_; }

  // Accepts the receiver's connection and starts the sending thread.
  void AcceptReceiver() {
    peer_ = accept(listener_, nullptr, nullptr);
    thread_ = std::thread([this] { Run(); });
  }
  void SendOneBatch() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      // Requests are counted rather than flagged. Run compares requested_ with its own count of
      // sent batches, so a request made while a batch is still going out is not lost.
      ++requested_;
    }
    wake_.notify_all();
  }

 private:
  void Run() {
    long sent = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> hold(lock_);
        wake_.wait(hold, [&] { return stop_ || requested_ > sent; });
        if (stop_)
          return;
      }
      const char* data = batch_.data();
      size_t left = batch_.size();
      while (left > 0) {
        // MSG_NOSIGNAL turns a vanished receiver into an error return instead of SIGPIPE. send may
        // take only part of what is left, so the loop advances by n until the whole batch is out.
        // An error ends the thread.
        ssize_t n = send(peer_, data, left, MSG_NOSIGNAL);
        if (n <= 0)
          return;
        data += n;
        left -= static_cast<size_t>(n);
      }
      ++sent;
    }
  }

  std::string batch_;
  long messages_ = 0;
  int listener_ = -1;
  int peer_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable wake_;
  long requested_ = 0;
  bool stop_ = false;
};

// std::atomic::wait blocks only while the value still equals seen, so each wake re-reads the count
// until the target is reached.
void WaitForCount(std::atomic<long>& count, long target) {
  for (long seen = count.load(); seen < target; seen = count.load())
    count.wait(seen);
}

void ReceiveThroughOvIpc(benchmark::State& state) {
  BatchSender sender(static_cast<size_t>(state.range(0)));
  std::atomic<long> delivered{0};
  auto endpoint = ov_ipc_create();
  const std::string url = "tcp://127.0.0.1:" + std::to_string(sender.Port());
  endpoint->Connect(url.c_str());
  sender.AcceptReceiver();
  // The callback can be set after the connection is accepted, because nothing is sent until the
  // first SendOneBatch. A null text is not counted as a message.
  endpoint->SetRecvCb(
      [](const char* text, int, void* user) {
        if (text == nullptr)
          return;
        auto* count = static_cast<std::atomic<long>*>(user);
        count->fetch_add(1);
        count->notify_one();
      },
      &delivered);
  // delivered is never reset, so the target grows by one batch's message count each iteration.
  long target = 0;
  for (auto _ : state) {
    target += sender.Messages();
    sender.SendOneBatch();
    WaitForCount(delivered, target);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kBatchBytes));
  // The endpoint is released while the sender is still alive. sender, declared first, is destroyed
  // last.
  endpoint.reset();
}

// The baseline: the same bytes read with plain recv calls of the same chunk
// size, counting NUL bytes and nothing else.
void ReceiveCountingNuls(benchmark::State& state) {
  BatchSender sender(static_cast<size_t>(state.range(0)));
  std::atomic<long> seen{0};
  int client = socket(AF_INET, SOCK_STREAM, 0);
  // The receive buffer and chunk size are ov_ipc's own constants, so the two benchmarks differ
  // only in what is done with the bytes.
  int size = OV_IPC_SOCKET_BUFFER_SIZE;
  setsockopt(client, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(sender.Port()));
  connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
  sender.AcceptReceiver();
  std::thread receiver([&] {
    std::string chunk(OV_IPC_CHUNK_SIZE, '\0');
    for (;;) {
      ssize_t n = recv(client, chunk.data(), chunk.size(), 0);
      if (n <= 0)
        return;
      // Every NUL ends exactly one message, since a batch holds only 'm' bytes and NULs.
      seen.fetch_add(std::count(chunk.data(), chunk.data() + n, '\0'));
      seen.notify_one();
    }
  });
  long target = 0;
  for (auto _ : state) {
    target += sender.Messages();
    sender.SendOneBatch();
    WaitForCount(seen, target);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kBatchBytes));
  // shutdown makes the blocked recv return 0, which ends the receiver thread before it is joined.
  shutdown(client, SHUT_RDWR);
  receiver.join();
  close(client);
}

// The argument is the message size in bytes. Real time is used because the work runs on other
// threads.
BENCHMARK(ReceiveThroughOvIpc)
    ->Arg(1024)
    ->Arg(1 << 20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReceiveCountingNuls)
    ->Arg(1024)
    ->Arg(1 << 20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The names must match the table exactly, with the argument and the "/real_time" suffix that
  // UseRealTime adds.
  return ov_bench::RunWithRatios(
      argc, argv,
      {
          {"ov_ipc receive thread / plain recv loop (1 KiB messages)",
           "ReceiveThroughOvIpc/1024/real_time", "ReceiveCountingNuls/1024/real_time"},
          {"ov_ipc receive thread / plain recv loop (1 MiB messages)",
           "ReceiveThroughOvIpc/1048576/real_time", "ReceiveCountingNuls/1048576/real_time"},
      });
}
