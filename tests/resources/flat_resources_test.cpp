// A thousand connect/disconnect cycles of the window's session, a thousand
// bulk visits and a thousand ovconfigctl runs against one simulated terminal:
// the test process and the simulator hold the same descriptors and threads at
// the end as after the first cycle. A closed connection is released by the
// simulator once it notices the close, so its counts are awaited with a deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/pane_recorder.h"
#include "common/run_program.h"
#include "common/sim_process.h"
#include "common/wait.h"
#include "models/config/terminal_commands.h"
#include "models/terminals/save_to_all.h"
#include "process_resources.h"
#include "session/device_session.h"
#include "session/executor.h"

namespace {

using namespace std::chrono_literals;
using ovtest::ProcessResources;
using ovtest::Repetitions;
using ovtest::ResourcesOf;
using ovtest::SimProcess;
using ovtest::WaitUntil;

constexpr int kCycles = 1000;

// Waits until process pid holds what it held before; the counts it ends with.
ProcessResources SettlesAt(const ProcessResources& expected, pid_t pid = 0) {
  ProcessResources now;
  WaitUntil([&] {
    now = ResourcesOf(pid);
    return now == expected;
  });
  return now;
}

// Both processes settle at what they held while no connection was open.
void ExpectBothSettled(const ProcessResources& self, const SimProcess& sim,
                       const ProcessResources& simulator, const char* when) {
  EXPECT_EQ(SettlesAt(self), self) << "this process, " << when;
  EXPECT_EQ(SettlesAt(simulator, sim.Pid()), simulator) << "the simulator, " << when;
}

std::u16string Wide(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

TEST(FlatResources, SessionConnectDisconnectCycles) {
  SimProcess sim({"--listen", "127.11.4.1:0"});
  ASSERT_GT(sim.Pid(), 0);
  QueueExecutor owner;
  DeviceSession session(owner);
  std::vector<std::string> answers;
  ovtest::PaneRecorder pane;
  DeviceSession::Hooks hooks = pane.Hooks();
  hooks.textReceived = [&](const std::string& text) { answers.push_back(text); };
  session.SetHooks(hooks);
  TerminalCommandCounters counters;

  // Each cycle as the window makes it: connect, one request and its answer
  // through the receive thread and the owner's queue, disconnect.
  auto cycle = [&](int number) {
    const size_t before = answers.size();
    if (session.ToggleConnection(Wide(sim.Address())) != ConnectCaption::Disconnect)
      return testing::AssertionFailure() << "cycle " << number << ": no connection";
    SendTerminalCommand(session, kCommandReadMac, counters.mac);
    if (!owner.RunUntil([&] { return answers.size() > before; }, 10s))
      return testing::AssertionFailure() << "cycle " << number << ": no answer";
    if (session.ToggleConnection(u"") != ConnectCaption::Connect)
      return testing::AssertionFailure() << "cycle " << number << ": still connected";
    owner.RunPending();
    pane.Clear();
    return testing::AssertionSuccess();
  };

  const ProcessResources simIdle = ResourcesOf(sim.Pid());
  ASSERT_TRUE(cycle(1));
  const ProcessResources self = ResourcesOf();
  ExpectBothSettled(self, sim, simIdle, "after the first cycle");
  const int cycles = Repetitions(kCycles);
  for (int number = 2; number <= cycles; ++number)
    ASSERT_TRUE(cycle(number));
  ExpectBothSettled(self, sim, simIdle, "after the last cycle");
  EXPECT_EQ(answers.size(), static_cast<size_t>(cycles));
  EXPECT_EQ(answers.back(), R"({"type":"set_config_rsp","seq":)" + std::to_string(cycles - 1) +
                                R"(,"code":0,"msg":"ok","mac":"02:4F:56:0B:04:01"})");
}

TEST(FlatResources, BulkVisits) {
  SimProcess sim({"--listen", "127.11.4.2:0"});
  ASSERT_GT(sim.Pid(), 0);
  SequenceCounter counter;
  SaveToAllWorker worker;
  auto run = [&](size_t visits) {
    SaveToAllJob job{std::vector<std::string>(visits, sim.Address()), false,
                     BuildServerSettingRequest("127.11.9.9", 9000, counter)};
    SaveToAllSummary summary;
    SaveToAllHooks hooks;
    hooks.log = [](std::string_view) {};
    EXPECT_TRUE(worker.Start(std::move(job), {}, hooks,
                             [&](const SaveToAllSummary& done) { summary = done; }));
    worker.Join();
    return summary.success;
  };

  const ProcessResources simIdle = ResourcesOf(sim.Pid());
  ASSERT_EQ(run(1), 1u);
  const ProcessResources self = ResourcesOf();
  ExpectBothSettled(self, sim, simIdle, "after the first visit");
  const size_t rest = static_cast<size_t>(Repetitions(kCycles)) - 1;
  EXPECT_EQ(run(rest), rest);
  ExpectBothSettled(self, sim, simIdle, "after the last visit");
}

TEST(FlatResources, CtlRunsAgainstOneSimulator) {
  SimProcess sim({"--listen", "127.11.4.3:0"});
  ASSERT_GT(sim.Pid(), 0);
  // save-server: a connection, a request, an answer judged, the close; and the
  // CLI's own worker thread.
  const std::vector<std::string> args = {"save-server", "--server", "127.11.9.9",
                                         "--port",      "9000",     sim.Address()};
  auto runOnce = [&](int number) {
    const ovtest::ProgramResult result = ovtest::RunProgram(ovtest::CtlPath(), args, 30s);
    if (result.exitStatus != 0)
      return testing::AssertionFailure()
             << "run " << number << " exit " << result.exitStatus << ": " << result.err;
    return testing::AssertionSuccess();
  };

  const ProcessResources simIdle = ResourcesOf(sim.Pid());
  ASSERT_TRUE(runOnce(1));
  const ProcessResources self = ResourcesOf();
  ExpectBothSettled(self, sim, simIdle, "after the first run");
  const int runs = Repetitions(kCycles);
  for (int number = 2; number <= runs; ++number)
    ASSERT_TRUE(runOnce(number));
  ExpectBothSettled(self, sim, simIdle, "after the last run");
}

}  // namespace
