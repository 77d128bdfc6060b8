/*
 * Checks the UDP receiver. Bind takes an address (0 for any) and a port, where 0 lets the system
 * choose a port that Port then reports. RecvFrom waits up to a number of milliseconds, with -1
 * meaning no limit, and returns the byte count, OV_UDP_TIMED_OUT or OV_UDP_INTERRUPTED. Interrupt
 * ends a wait at once and makes every later RecvFrom report the interrupt, even when data is
 * queued. The ovtest senders send from a chosen loopback address so the reported sender can be
 * told apart.
 */
#include "support/ov_udp.h"

#include <unistd.h>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#endif

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "common/loopback.h"
#include "common/wait.h"
#include "support/socket_platform.h"

namespace {

using namespace std::chrono_literals;

TEST(OvUdp, ReceivesADatagramWithItsSendersAddress) {
  ov_udp udp;
  std::string error;
  ASSERT_EQ(udp.Bind(0, 0, &error), 0) << error;
  ASSERT_NE(udp.Port(), 0);
  ovtest::UdpSender sender("127.8.6.7");
  ASSERT_TRUE(sender.SendTo(udp.Port(), "hello"));
  char buffer[16];
  uint32_t from = 0;
  ASSERT_EQ(udp.RecvFrom(buffer, sizeof buffer, &from, 5000), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
#ifdef _WIN32
  // wine 8 sends a datagram from 127.0.0.1 whatever loopback address its
  // socket is bound to; Windows keeps the bound address, as Linux does.
  if (ovtest::RunningUnderWine()) {
    EXPECT_EQ(from, 0x7F000001u);
    return;
  }
#endif
  EXPECT_EQ(from, 0x7F080607u);
}

TEST(OvUdp, ALongDatagramIsCutAndAnEmptyOneCountsZero) {
  ov_udp udp;
  std::string error;
  ASSERT_EQ(udp.Bind(0x7F000001, 0, &error), 0) << error;
  ovtest::UdpSender sender("127.8.6.8");
  ASSERT_TRUE(sender.SendTo(udp.Port(), std::string(100, 'x')));
  ASSERT_TRUE(sender.SendTo(udp.Port(), ""));
  char buffer[10];
  uint32_t from = 0;
  // 100 bytes into a 10-byte buffer return 10. The next call then gets the empty datagram as 0,
  // not the other 90 bytes.
  EXPECT_EQ(udp.RecvFrom(buffer, sizeof buffer, &from, 5000), 10);
  EXPECT_EQ(udp.RecvFrom(buffer, sizeof buffer, &from, 5000), 0);
}

TEST(OvUdp, AWaitEndsAfterItsTimeOrAtOnceWhenInterrupted) {
  ov_udp udp;
  std::string error;
  ASSERT_EQ(udp.Bind(0x7F000001, 0, &error), 0) << error;
  char buffer[8];
  uint32_t from = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(udp.RecvFrom(buffer, sizeof buffer, &from, 150), OV_UDP_TIMED_OUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 140ms);

  std::atomic<int> result{0};
  std::atomic<pid_t> waiter{0};
  std::thread waiting([&] {
    waiter = gettid();
    result = udp.RecvFrom(buffer, sizeof buffer, &from, -1);
  });
  // The interrupt is sent only once the thread sleeps inside RecvFrom, so the test covers waking a
  // blocked wait.
  ASSERT_TRUE(ovtest::WaitUntil([&] { return waiter != 0 && ovtest::ThreadIsAsleep(waiter); }));
  start = std::chrono::steady_clock::now();
  udp.Interrupt();
  waiting.join();
  EXPECT_EQ(result, OV_UDP_INTERRUPTED);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  // The interrupt persists: a later wait with no limit returns at once instead of blocking.
  EXPECT_EQ(udp.RecvFrom(buffer, sizeof buffer, &from, -1), OV_UDP_INTERRUPTED);
}

// An interrupted socket stays interrupted even with a datagram waiting: the
// listener asked to stop must not handle one more announcement.
TEST(OvUdp, AnInterruptWinsOverAQueuedDatagram) {
  ov_udp udp;
  std::string error;
  ASSERT_EQ(udp.Bind(0x7F000001, 0, &error), 0) << error;
  ovtest::UdpSender sender("127.8.6.7");
  char buffer[16];
  uint32_t from = 0;
  ASSERT_TRUE(sender.SendTo(udp.Port(), "first"));
  ASSERT_EQ(udp.RecvFrom(buffer, sizeof buffer, &from, 5000), 5);
  ASSERT_TRUE(sender.SendTo(udp.Port(), "queued"));
  udp.Interrupt();
  EXPECT_EQ(udp.RecvFrom(buffer, sizeof buffer, &from, 5000), OV_UDP_INTERRUPTED);
  // Even a zero wait reports the interrupt rather than the queued "queued" datagram.
  EXPECT_EQ(udp.RecvFrom(buffer, sizeof buffer, &from, 0), OV_UDP_INTERRUPTED);
}

TEST(OvUdp, ATakenPortGivesTheSystemsReason) {
  ovtest::UdpPortHolder taken;
  ov_udp udp;
  std::string error;
  EXPECT_EQ(udp.Bind(0, static_cast<uint16_t>(taken.Port()), &error), -1);
  // The failed bind gives -1 and the system's reason in lower case, and Port stays 0.
  EXPECT_EQ(error, "address already in use");
  EXPECT_EQ(udp.Port(), 0);
}

TEST(OvErrorText, StartsLowerCase) {
  EXPECT_EQ(ov_error_text(EADDRINUSE), "address already in use");
  EXPECT_EQ(ov_error_text(EACCES), "permission denied");
}

// A program the tool starts must not hold the tool's sockets open (and a port
// with them). Windows hands sockets down unless told not to.
TEST(SocketPlatform, SocketsAreNotInheritedByChildProcesses) {
  for (ov_socket s : {ovsock::CreateTcp(), ovsock::CreateUdp()}) {
    ASSERT_NE(s, OV_INVALID_SOCKET);
#ifdef _WIN32
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(s), &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);
#else
    // FD_CLOEXEC closes the descriptor in any program started through exec.
    EXPECT_NE(fcntl(s, F_GETFD) & FD_CLOEXEC, 0);
#endif
    ovsock::Close(s);
  }
}

}  // namespace
