// The window's executor and the bound on what the receive thread may queue:
// Qt's queued invocations count as outstanding until they run or are dropped.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <memory>

#include "app/qt_executor.h"
#include "common/loopback.h"
#include "common/pane_recorder.h"
#include "common/wait.h"
#include "session/device_session.h"

namespace {

TEST(QtExecutor, RunningQueuedWorkReleasesTheBound) {
  QObject context;
  QtExecutor executor(&context);
  auto limit = std::make_shared<PostedWorkLimit>(4, 1000);
  int ran = 0;
  for (int i = 0; i < 3; ++i) {
    PostedWorkLimit::Ticket ticket = PostedWorkLimit::Acquire(limit, 1);
    executor.Post([ticket, &ran] { ++ran; });
  }
  EXPECT_EQ(limit->OutstandingUnits(), 3u);
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, 3);
  EXPECT_EQ(limit->OutstandingUnits(), 0u);
}

TEST(QtExecutor, WorkDroppedWithItsContextReleasesTheBound) {
  auto context = std::make_unique<QObject>();
  QtExecutor executor(context.get());
  auto limit = std::make_shared<PostedWorkLimit>(4, 1000);
  int ran = 0;
  for (int i = 0; i < 3; ++i) {
    PostedWorkLimit::Ticket ticket = PostedWorkLimit::Acquire(limit, 1);
    executor.Post([ticket, &ran] { ++ran; });
  }
  context.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(limit->OutstandingUnits(), 0u);
}

// A flood against a window that is busy: the receive thread stops at the bound
// and goes on as the event loop runs; every text arrives in order.
TEST(QtExecutor, FloodWaitsForTheEventLoopAndLosesNothing) {
  constexpr size_t kTexts = 8;
  QObject context;
  QtExecutor executor(&context);
  DeviceSession session(executor, DeliveryLimits{kTexts, 1u << 20});
  ovtest::PaneRecorder pane;
  size_t mostOutstanding = 0;
  DeviceSession::Hooks hooks;
  hooks.appendToPane = [&](const PaneUnit& unit) {
    pane.Append(unit);
    mostOutstanding = std::max(mostOutstanding, session.OutstandingDeliveries());
  };
  session.SetHooks(hooks);
  ovtest::LoopbackListener listener;
  const std::string address = "127.0.0.1:" + std::to_string(listener.Port());
  ASSERT_EQ(session.ToggleConnection(std::u16string(address.begin(), address.end())),
            ConnectCaption::Disconnect);
  ovtest::PeerConnection peer = listener.Accept();
  ASSERT_TRUE(peer.Valid());
  QCoreApplication::processEvents();
  pane.Clear();

  std::string texts;
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    texts += "t" + std::to_string(i) + '\0';
    expected += "t" + std::to_string(i);
  }
  ASSERT_TRUE(peer.Send(texts));
  ASSERT_TRUE(ovtest::WaitUntil([&] { return session.OutstandingDeliveries() == kTexts; }));
  ASSERT_TRUE(ovtest::WaitUntil([&] {
    QCoreApplication::processEvents();
    return pane.Text() == expected;
  }));
  EXPECT_LE(mostOutstanding, kTexts);
  // Disconnecting never waits for the event loop.
  ASSERT_TRUE(peer.Send(texts));
  ASSERT_TRUE(ovtest::WaitUntil([&] { return session.OutstandingDeliveries() == kTexts; }));
  EXPECT_EQ(session.ToggleConnection(u""), ConnectCaption::Connect);
}

}  // namespace
