// The discovery listener and the bulk worker started and stopped a hundred
// times, each time with work in progress: no thread and no socket is left.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "common/loopback.h"
#include "common/sim_process.h"
#include "common/wait.h"
#include "models/terminals/discovery_listener.h"
#include "models/terminals/save_to_all.h"
#include "process_resources.h"

namespace {

using namespace std::chrono_literals;
using ovtest::ProcessResources;
using ovtest::ResourcesOf;
using ovtest::WaitUntil;

constexpr int kStarts = 100;

// Waits until this process holds what it held before; the counts it ends with.
ProcessResources SettlesAt(const ProcessResources& expected) {
  ProcessResources now;
  WaitUntil([&] {
    now = ResourcesOf();
    return now == expected;
  });
  return now;
}

TEST(StartStop, DiscoveryListenerLeavesNoThreadOrSocket) {
  DeviceTable table;
  ovtest::UdpSender terminal("127.11.5.1");
  ASSERT_TRUE(terminal.Valid());
  const ProcessResources before = ResourcesOf();
  for (int start = 1; start <= kStarts; ++start) {
    std::atomic<int> stored{0};
    DiscoveryListener listener(table);
    const ListenStatus status = listener.Start(0, [&](const DeviceInfo&) { ++stored; });
    ASSERT_TRUE(status.listening) << "start " << start << ": " << status.reason;
    // The thread is receiving when it is stopped.
    ASSERT_TRUE(terminal.SendTo(status.port, R"({"mac":"02:4F:56:00:00:01"})"));
    ASSERT_TRUE(WaitUntil([&] { return stored.load() == 1; })) << "start " << start;
    listener.Stop();
    EXPECT_FALSE(listener.Listening());
  }
  EXPECT_EQ(SettlesAt(before), before);
}

TEST(StartStop, BulkWorkerLeavesNoThreadOrSocket) {
  // A terminal that takes the request and never answers: every run is stopped
  // in the middle of its answer wait.
  ovtest::SimProcess silent({"--listen", "127.11.5.2:0", "--unresponsive"});
  ASSERT_GT(silent.Pid(), 0);
  SequenceCounter counter;
  const ProcessResources before = ResourcesOf();
  for (int start = 1; start <= kStarts; ++start) {
    std::atomic<int> lines{0};
    std::atomic<bool> finished{false};
    SaveToAllHooks hooks;
    hooks.log = [&](std::string_view) { ++lines; };
    SaveToAllWorker worker;
    SaveToAllJob job{{silent.Address(), silent.Address()},
                     false,
                     BuildServerSettingRequest("127.11.9.9", 9000, counter)};
    ASSERT_TRUE(
        worker.Start(std::move(job), {}, hooks, [&](const SaveToAllSummary&) { finished = true; }))
        << "start " << start;
    // "connect success": the request goes out next and the answer wait begins.
    ASSERT_TRUE(WaitUntil([&] { return lines.load() >= 1; })) << "start " << start;
    worker.Stop();
    EXPECT_FALSE(worker.Running());
    EXPECT_TRUE(finished.load());
  }
  EXPECT_EQ(SettlesAt(before), before);
}

}  // namespace
