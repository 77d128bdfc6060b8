// The discovery listener on a loopback UDP port: what it stores, how it
// fails, how fast it stops.
#include "models/terminals/discovery_listener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "common/loopback.h"
#include "common/wait.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using ovtest::UdpSender;
using ovtest::WaitUntil;

TEST(DiscoveryListener, StoresAnnouncementsUnderTheSendersAddressAtTheClocksTime) {
  DeviceTable table;
  // The injected clock always returns 123456, so every record this listener stores carries exactly
  // that arrivalTime. Start(0) lets the system pick the port, which is then reported in
  // status.port.
  DiscoveryListener listener(table, [] { return 123456u; });
  const ListenStatus status = listener.Start(0);
  ASSERT_TRUE(status.listening) << status.reason;
  ASSERT_NE(status.port, 0);

  // Two loopback senders whose addresses share a prefix (.1 and .10). Records are keyed by the
  // sender's address, so the two must stay apart.
  UdpSender first("127.8.3.1");
  UdpSender tenth("127.8.3.10");
  ASSERT_TRUE(first.SendTo(status.port, R"({"host":"tcp://10.0.0.5:9000","uuid":"abc"})"));
  ASSERT_TRUE(tenth.SendTo(status.port, "hello"));
  // The listener stores records on its own thread, so the test polls until both datagrams have
  // been handled before reading the table.
  ASSERT_TRUE(WaitUntil([&] { return table.Size() == 2; }));

  const std::optional<DeviceInfo> one = table.Find("127.8.3.1");
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->serverAddress, "10.0.0.5:9000");
  EXPECT_EQ(one->serialNumber, "ABC");
  EXPECT_EQ(one->arrivalTime, 123456u);
  EXPECT_EQ(one->announcementText, R"({"host":"tcp://10.0.0.5:9000","uuid":"abc"})");
  const std::optional<DeviceInfo> ten = table.Find("127.8.3.10");
  ASSERT_TRUE(ten.has_value());
  // Text that is not JSON still gives a full record: address, time and raw text are filled, and
  // every parsed field is empty.
  EXPECT_EQ(*ten, (DeviceInfo{123456u, "127.8.3.10", "", "", "", "", "", "hello"}));
}

TEST(DiscoveryListener, EmptyTextsAreIgnoredAndALongDatagramIsCut) {
  DeviceTable table;
  std::mutex lock;
  std::vector<std::string> heard;
  DiscoveryListener listener(table);
  // The callback passed to Start is shared with the test through the heard vector, so both sides
  // take the same mutex around it.
  const ListenStatus status = listener.Start(0, [&](const DeviceInfo& info) {
    std::lock_guard<std::mutex> hold(lock);
    heard.push_back(info.deviceIp + " " + std::to_string(info.announcementText.size()));
  });
  ASSERT_TRUE(status.listening);
  UdpSender sender("127.8.3.2");
  ASSERT_TRUE(sender.SendTo(status.port, ""));
  ASSERT_TRUE(sender.SendTo(status.port, "\0{\"mac\":\"m\"}"s));
  ASSERT_TRUE(sender.SendTo(status.port, std::string(5000, 'x')));
  // Stored() counts records stored, not datagrams received. Its reaching 1 means the 5000-byte
  // datagram was stored and the two empty texts were dropped.
  ASSERT_TRUE(WaitUntil([&] { return listener.Stored() == 1; }));
  // The last datagram was handled after the first two, which stored nothing.
  std::lock_guard<std::mutex> hold(lock);
  // The stored text length of 1023 shows that the long datagram was cut to the limit
  // AnnouncementText applies.
  EXPECT_EQ(heard, (std::vector<std::string>{"127.8.3.2 1023"}));
}

TEST(DiscoveryListener, ABindFailureSaysWhy) {
  // UdpPortHolder keeps a UDP port bound, so binding that port again must fail.
  ovtest::UdpPortHolder taken;
  DeviceTable table;
  DiscoveryListener listener(table);
  const ListenStatus status = listener.Start(static_cast<uint16_t>(taken.Port()));
  EXPECT_FALSE(status.listening);
  // On failure the status still reports the port that was asked for, together with a readable
  // reason.
  EXPECT_EQ(status.port, taken.Port());
  EXPECT_EQ(status.reason, "address already in use");
  EXPECT_FALSE(listener.Listening());
  listener.Stop();  // nothing to stop, nothing hangs
}

// Stop must end a blocking receive quickly even when no datagram arrives to wake it. A second Stop
// after the first must do nothing.
TEST(DiscoveryListener, StopsWithinAFractionOfASecond) {
  DeviceTable table;
  DiscoveryListener listener(table);
  ASSERT_TRUE(listener.Start(0).listening);
  ASSERT_TRUE(listener.Listening());
  const auto start = std::chrono::steady_clock::now();
  listener.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 250ms);
  EXPECT_FALSE(listener.Listening());
  listener.Stop();
}

TEST(DiscoveryListener, StopsUnderAFloodOfDatagrams) {
  DeviceTable table;
  DiscoveryListener listener(table);
  const ListenStatus status = listener.Start(0);
  ASSERT_TRUE(status.listening);
  std::atomic<bool> flooding{true};
  // The flood keeps sending until Stop has returned, so the listener is stopped while datagrams
  // are still arriving.
  std::thread flood([&] {
    UdpSender sender("127.8.3.3");
    while (flooding.load())
      sender.SendTo(status.port, R"({"mac":"m"})");
  });
  ASSERT_TRUE(WaitUntil([&] { return listener.Stored() > 100; }));
  const auto start = std::chrono::steady_clock::now();
  listener.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 250ms);
  flooding = false;
  flood.join();
  // Every flooded datagram comes from one address, so however many were stored, the table holds
  // one record.
  EXPECT_EQ(table.Size(), 1u);
}

}  // namespace
