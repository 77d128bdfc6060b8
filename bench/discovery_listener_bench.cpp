// The discovery listener under 10,000 announcements per second from 10,000
// terminals: how much of the time its thread is busy (goal: under a quarter).
// Measured as the process's CPU time minus the sending thread's, over the wall
// time, in one run; the main thread only sleeps meanwhile.
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "models/terminals/device_table.h"
#include "models/terminals/discovery_listener.h"
#include "sim/announcer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTerminals = 10000;
constexpr int kPerSecond = 10000;
constexpr std::chrono::seconds kDuration{4};
constexpr uint32_t kFirstTerminal = 0x7F140001;  // 127.20.0.1

double CpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string Announcement(int terminal) {
  char text[256];
  snprintf(text, sizeof text,
           R"({"host":"tcp://192.168.1.100:8080","version":"1.0.0-sim","type":"OV-SIM",)"
           R"("mac":"02:4F:56:14:%02X:%02X","uuid":"4f56534d0000000000000000%08x"})",
           (terminal >> 8) & 0xFF, terminal & 0xFF, kFirstTerminal + terminal);
  return text;
}

}  // namespace

int main() {
  DeviceTable table;
  DiscoveryListener listener(table);
  const ListenStatus status = listener.Start(0);
  if (!status.listening) {
    fprintf(stderr, "cannot listen: %s\n", status.reason.c_str());
    return 1;
  }
  ovsim::Announcer announcer;
  std::string error;
  if (!announcer.Open(0x7F000001, status.port, &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::vector<std::string> texts;
  for (int i = 0; i < kTerminals; ++i)
    texts.push_back(Announcement(i));

  std::atomic<double> senderCpu{0};
  std::atomic<long> sent{0};
  const double processBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const auto start = Clock::now();
  std::thread sender([&] {
    const double before = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    // A batch every millisecond keeps the pace even and the socket buffer small.
    constexpr int kPerMillisecond = kPerSecond / 1000;
    long count = 0;
    for (auto next = start; next < start + kDuration; next += std::chrono::milliseconds(1)) {
      std::this_thread::sleep_until(next);
      for (int i = 0; i < kPerMillisecond; ++i, ++count) {
        const int terminal = static_cast<int>(count % kTerminals);
        announcer.Send(kFirstTerminal + static_cast<uint32_t>(terminal), texts[terminal], &error);
      }
    }
    sent = count;
    senderCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - before;
  });
  sender.join();
  // What is still in the socket gets stored before the clock stops.
  const auto drainEnd = Clock::now() + std::chrono::seconds(2);
  while (listener.Stored() < static_cast<uint64_t>(sent.load()) && Clock::now() < drainEnd)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double listenerCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore - senderCpu;
  listener.Stop();

  printf(
      "announcements sent %ld, stored %llu, terminals listed %zu, wall %.2f s, listener CPU "
      "%.3f s\n",
      sent.load(), static_cast<unsigned long long>(listener.Stored()), table.Size(), wall,
      listenerCpu);
  printf("ratio listener busy / wall at %d announcements/s from %d terminals (goal < 0.25): %.3f\n",
         kPerSecond, kTerminals, listenerCpu / wall);
  return 0;
}
