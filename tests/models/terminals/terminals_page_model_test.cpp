// The LAN terminals page without widgets: the clipboard copy, row clicks, the
// tick with the page's clock, and the bulk button's one-run-at-a-time rule.
#include "models/terminals/terminals_page_model.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "common/loopback.h"
#include "common/sim_process.h"
#include "common/wait.h"
#include "common/wire_text.h"

namespace {

using namespace std::chrono_literals;
using ovtest::UdpSender;

// Builds the page over a QueueExecutor and a clock that reads the atomic now, so a test moves time
// just by assigning now. The hooks record each clipboard text, each progress step as "done /
// total", and each run end. The log sink appends under logLock, and Logged returns a copy taken
// under the same lock, so the test thread reads a stable list while other threads may still
// append.
struct PageFixture : testing::Test {
  PageFixture() : model(executor, [this] { return now.load(); }) {
    TerminalsPageModel::Hooks hooks;
    hooks.copyToClipboard = [this](const std::string& text) { clipboard.push_back(text); };
    hooks.progress = [this](size_t done, size_t total) {
      progress.push_back(std::to_string(done) + " / " + std::to_string(total));
    };
    hooks.runEnded = [this] { ++runsEnded; };
    model.SetHooks(hooks);
    model.SetLog([this](std::string_view text) {
      std::lock_guard<std::mutex> hold(logLock);
      logged.emplace_back(text);
    });
  }

  // Port 0 lets the system choose a free port, and the port it chose is returned. A failed listen
  // is reported with its reason, but the test keeps going.
  uint16_t Listen() {
    const ListenStatus status = model.StartListening(0);
    EXPECT_TRUE(status.listening) << status.reason;
    return status.port;
  }
  std::vector<std::string> Logged() {
    std::lock_guard<std::mutex> hold(logLock);
    return logged;
  }

  QueueExecutor executor;
  std::atomic<uint32_t> now{1000};
  std::vector<std::string> clipboard;
  std::vector<std::string> progress;
  int runsEnded = 0;
  std::mutex logLock;
  std::vector<std::string> logged;
  TerminalsPageModel model;
};

TEST_F(PageFixture, AutoCopyPutsPrefixSerialNumberSuffixAndALineFeedOnTheClipboard) {
  model.SetClipboardAffixes("SN:", "<");
  model.SetAutoCopy(true);
  const uint16_t port = Listen();
  UdpSender withUuid("127.8.4.1");
  UdpSender withoutUuid("127.8.4.2");
  ASSERT_TRUE(withUuid.SendTo(port, R"({"uuid":"abcd1234ef567890ab12"})"));
  // The clipboard hook runs only when the executor runs a posted task, so RunUntil has to keep
  // pumping the queue until the copy shows up.
  ASSERT_TRUE(executor.RunUntil([&] { return !clipboard.empty(); }, 10s));
  // The serial is the UUID's last 16 characters in upper case: abcd1234ef567890ab12 gives
  // 1234EF567890AB12, placed between the prefix, the suffix and a line feed. Without a uuid, the
  // prefix and suffix still go out around an empty serial.
  EXPECT_EQ(clipboard, (std::vector<std::string>{"SN:1234EF567890AB12<\n"}));
  ASSERT_TRUE(withoutUuid.SendTo(port, R"({"mac":"m"})"));
  ASSERT_TRUE(executor.RunUntil([&] { return clipboard.size() == 2; }, 10s));
  EXPECT_EQ(clipboard.back(), "SN:<\n");
}

TEST_F(PageFixture, WithoutAutoCopyTheClipboardStaysAlone) {
  const uint16_t port = Listen();
  UdpSender sender("127.8.4.3");
  ASSERT_TRUE(sender.SendTo(port, R"({"uuid":"abc"})"));
  // WaitUntil runs nothing on the executor. RunPending then drains whatever was posted, so an
  // auto-copy, had one been queued, would have run before the check.
  ASSERT_TRUE(ovtest::WaitUntil([&] { return model.Table().Size() == 1; }));
  executor.RunPending();
  EXPECT_TRUE(clipboard.empty());
}

TEST_F(PageFixture, TheClipboardEndsWithTheLastTerminalHeardAndNeverGoesBack) {
  model.SetAutoCopy(true);
  const uint16_t port = Listen();
  std::vector<std::unique_ptr<UdpSender>> senders;
  for (int i = 1; i <= 50; ++i) {
    senders.push_back(std::make_unique<UdpSender>("127.8.5." + std::to_string(i)));
    char uuid[32];
    // The zero padding makes text order follow send order, so the ordering check below can compare
    // strings; sn0050 is copied as SN0050.
    snprintf(uuid, sizeof uuid, R"({"uuid":"sn%04d"})", i);
    ASSERT_TRUE(senders.back()->SendTo(port, uuid));
  }
  // Nothing runs on the owner thread meanwhile: the posts coalesce.
  ASSERT_TRUE(ovtest::WaitUntil([&] { return model.Table().Size() == 50; }));
  // The result is not asserted here; the checks that follow report what was reached. With all 50
  // announcements stored before the queue runs, at most two copies may happen, and each must come
  // later in order than the one before it.
  executor.RunUntil([&] { return !clipboard.empty() && clipboard.back() == "SN0050\n"; }, 10s);
  ASSERT_FALSE(clipboard.empty());
  EXPECT_EQ(clipboard.back(), "SN0050\n");
  EXPECT_LE(clipboard.size(), 2u);
  for (size_t i = 1; i < clipboard.size(); ++i)
    EXPECT_LT(clipboard[i - 1], clipboard[i]);
}

TEST_F(PageFixture, ARowClickLogsTheLastAnnouncementAndGivesTheAddressWithThePort) {
  const uint16_t port = Listen();
  UdpSender sender("127.8.4.4");
  ASSERT_TRUE(sender.SendTo(port, R"({"version":"first"})"));
  ASSERT_TRUE(ovtest::WaitUntil([&] { return model.Table().Size() == 1; }));
  model.RefreshTick();
  ASSERT_TRUE(sender.SendTo(port, R"({"version":"second"})"));
  ASSERT_TRUE(
      ovtest::WaitUntil([&] { return model.Table().Find("127.8.4.4")->version == "second"; }));
  // The address is joined with 13202, not with the port the page listens on. Only the latest raw
  // announcement is logged, and an empty or unknown address gives nullopt and logs nothing.
  EXPECT_EQ(model.ClickRow("127.8.4.4"), "127.8.4.4:13202");
  EXPECT_EQ(Logged(), (std::vector<std::string>{R"({"version":"second"})"}));
  EXPECT_EQ(model.ClickRow(""), std::nullopt);
  EXPECT_EQ(model.ClickRow("127.8.4.44"), std::nullopt);
  EXPECT_EQ(Logged().size(), 1u);
}

TEST_F(PageFixture, TheTickUsesThePagesClock) {
  // The row is stored at time 1000 while the clock also reads 1000. The first tick adds it with
  // five texts; the name "n" and the raw "{}" are not among them.
  model.Table().Store(DeviceInfo{1000, "127.8.4.5", "s", "v", "m", "n", "t", "{}"});
  RowChanges changes = model.RefreshTick();
  ASSERT_EQ(changes.added.size(), 1u);
  EXPECT_EQ(changes.added[0], (TerminalRowTexts{"127.8.4.5", "s", "v", "m", "t"}));
  // At 5999 the tick changes nothing, and at 6000 the row leaves both the view and the table. A
  // row therefore expires once 5000 has passed since it was stored, counting the boundary.
  now = 5999;
  EXPECT_TRUE(model.RefreshTick().Empty());
  now = 6000;
  changes = model.RefreshTick();
  EXPECT_EQ(changes.removed, (std::vector<std::string>{"127.8.4.5"}));
  EXPECT_TRUE(changes.added.empty());
  EXPECT_EQ(model.Table().Size(), 0u);
}

TEST_F(PageFixture, ASecondPressWhileRunningIsRefusedAndChangesNothing) {
  ovtest::SimProcess silent({"--listen", "127.8.4.6:0", "--unresponsive"});
  SaveToAllSettings settings;
  // The simulator never answers, so the short answer timeout lets the run end quickly with "set
  // config failed" between the connect and disconnect lines.
  settings.answerTimeout = 500ms;
  model.SetRunSettings(settings);
  EXPECT_EQ(model.PressSaveToAll("10.0.0.1", "80", false, {silent.Address()}), nullptr);
  EXPECT_TRUE(model.RunInProgress());
  EXPECT_STREQ(model.PressSaveToAll("10.0.0.2", "81", false, {"127.8.4.7"}),
               "save to all is running!");
  // The refused press took no sequence number: after one accepted press the next one is 1.
  EXPECT_EQ(model.NextBulkSeq(), 1);
  ASSERT_TRUE(executor.RunUntil([&] { return runsEnded == 1; }, 10s));
  EXPECT_FALSE(model.RunInProgress());
  EXPECT_EQ(Logged(), (std::vector<std::string>{
                          "\n[save to all]" + silent.Address() + " connect success\n",
                          "\n[save to all]" + silent.Address() + " set config failed\n",
                          "\n[save to all]" + silent.Address() + " disconnect success\n"}));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), "0 / 1");
  EXPECT_EQ(progress.back(), "1 / 1");
}

TEST_F(PageFixture, APressWithNoTickedRowRunsWithoutLinesAndMovesTheCounter) {
  // An empty selection still counts as a run. The end hook fires and the counter moves, but
  // nothing is logged; the port "0" is refused before the counter can move.
  EXPECT_EQ(model.PressSaveToAll("10.0.0.1", "80", true, {}), nullptr);
  ASSERT_TRUE(executor.RunUntil([&] { return runsEnded == 1; }, 10s));
  EXPECT_TRUE(Logged().empty());
  EXPECT_EQ(model.NextBulkSeq(), 1);
  EXPECT_STREQ(model.PressSaveToAll("10.0.0.1", "0", true, {}), "server port is invalid");
  EXPECT_EQ(model.NextBulkSeq(), 1);
}

TEST_F(PageFixture, ShutdownStopsARunAndNothingPostedAfterwardsRuns) {
  ovtest::SimProcess silent({"--listen", "127.8.4.8:0", "--unresponsive"});
  EXPECT_EQ(model.PressSaveToAll("10.0.0.1", "80", false, {silent.Address()}), nullptr);
  // The first log line shows the run has reached the silent terminal. Shutdown must then return
  // within 500 ms, and the runEnded task must not run afterwards, even when the queue is drained.
  ASSERT_TRUE(ovtest::WaitUntil([&] { return !Logged().empty(); }));
  const auto start = std::chrono::steady_clock::now();
  model.Shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  executor.RunPending();
  EXPECT_EQ(runsEnded, 0);
}

}  // namespace
