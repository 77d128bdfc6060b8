#include "support/ov_ipc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/log_capture.h"
#include "common/loopback.h"
#include "common/wait.h"

namespace {

using namespace std::chrono_literals;
using ovtest::LogCapture;
using ovtest::LoopbackListener;
using ovtest::PeerConnection;
using ovtest::ScopedEnvironment;
using ovtest::WaitUntil;

// One callback as the endpoint made it: nullopt stands for (no text, 0).
struct Delivery {
  std::optional<std::string> text;
  int length;
  bool operator==(const Delivery&) const = default;
};

void PrintTo(const Delivery& d, std::ostream* out) {
  if (!d.text) {
    *out << "(no text, " << d.length << ")";
  } else if (d.text->size() > 40) {
    *out << "(" << d.text->size() << " bytes, " << d.length << ")";
  } else {
    *out << "(\"" << *d.text << "\", " << d.length << ")";
  }
}

Delivery Text(const std::string& text) {
  return {text, static_cast<int>(text.size()) + 1};
}
const Delivery kLoss{std::nullopt, 0};

class Recorder {
 public:
  static void Callback(const char* text, int length, void* user) {
    auto* self = static_cast<Recorder*>(user);
    std::lock_guard<std::mutex> hold(self->lock_);
    if (text == nullptr) {
      self->deliveries_.push_back({std::nullopt, length});
    } else {
      // The text must be NUL-terminated exactly at length - 1.
      self->deliveries_.push_back({std::string(text, strlen(text)), length});
    }
  }
  std::vector<Delivery> Deliveries() const {
    std::lock_guard<std::mutex> hold(lock_);
    return deliveries_;
  }
  size_t Count() const {
    std::lock_guard<std::mutex> hold(lock_);
    return deliveries_.size();
  }
  bool WaitForCount(size_t count, std::chrono::milliseconds deadline = 10s) const {
    return WaitUntil([&] { return Count() >= count; }, deadline);
  }

 private:
  mutable std::mutex lock_;
  std::vector<Delivery> deliveries_;
};

// An endpoint connected to a listener the test controls, with its receive thread
// running and the IPC traces collected.
class ConnectedEndpoint : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(listener.Listening());
    endpoint = ov_ipc_create();
    ASSERT_NE(endpoint, nullptr);
    ASSERT_EQ(endpoint->Connect(listener.Url().c_str()), 0);
    peer = listener.Accept();
    ASSERT_TRUE(peer.Valid());
    ASSERT_EQ(endpoint->SetRecvCb(&Recorder::Callback, &recorder), 0);
  }
  void TearDown() override { endpoint.reset(); }

  // Waits until the receive thread has taken in n more bytes with one receive call.
  bool ReceivedSegment(int bytes, int occurrence = 1) {
    return log.WaitFor("]recv " + std::to_string(bytes) + " url " + listener.Url(), occurrence);
  }

  ScopedEnvironment environment{
      {"OV_IPC", "1"}, {"OV_LOG_CALLBACK", "1"}, {"OV_LOG_CONSOLE", nullptr}};
  LogCapture log;
  LoopbackListener listener;
  PeerConnection peer;
  Recorder recorder;
  std::unique_ptr<ov_ipc> endpoint;
};

TEST_F(ConnectedEndpoint, TwoMessagesInOneSegmentGiveTwoCallbacksFromOneReceive) {
  ASSERT_TRUE(peer.Send(std::string("A\0B\0", 4)));
  ASSERT_TRUE(recorder.WaitForCount(2));
  EXPECT_THAT(recorder.Deliveries(), testing::ElementsAre(Text("A"), Text("B")));
  EXPECT_EQ(log.Count("]recv "), 1);
  EXPECT_EQ(log.Count("]recv 4 url"), 1);
}

TEST_F(ConnectedEndpoint, MessageInThreeSegmentsIsDeliveredOnceItsNulArrives) {
  ASSERT_TRUE(peer.Send("HEL"));
  ASSERT_TRUE(ReceivedSegment(3));
  ASSERT_TRUE(peer.Send("LO WO"));
  ASSERT_TRUE(ReceivedSegment(5));
  EXPECT_EQ(recorder.Count(), 0u);
  ASSERT_TRUE(peer.Send(std::string("RLD\0", 4)));
  ASSERT_TRUE(recorder.WaitForCount(1));
  EXPECT_THAT(recorder.Deliveries(), testing::ElementsAre(Text("HELLO WORLD")));
}

TEST_F(ConnectedEndpoint, EmptyMessagesAreDropped) {
  ASSERT_TRUE(peer.Send(std::string("\0\0A\0\0\0B\0", 8)));
  ASSERT_TRUE(ReceivedSegment(8));
  ASSERT_TRUE(peer.Send(std::string("\0C\0", 3)));
  ASSERT_TRUE(recorder.WaitForCount(3));
  EXPECT_THAT(recorder.Deliveries(), testing::ElementsAre(Text("A"), Text("B"), Text("C")));
}

TEST_F(ConnectedEndpoint, NulThatEndsAMessageCollectedOverSegmentsStillDelivers) {
  ASSERT_TRUE(peer.Send("XY"));
  ASSERT_TRUE(ReceivedSegment(2));
  ASSERT_TRUE(peer.Send(std::string("\0", 1)));
  ASSERT_TRUE(recorder.WaitForCount(1));
  EXPECT_THAT(recorder.Deliveries(), testing::ElementsAre(Text("XY")));
}

TEST_F(ConnectedEndpoint, OverlongMessageIsCutAtTheBufferAndTheRestStartsTheNext) {
  std::string big(3000000, '\0');
  for (size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<char>('a' + i % 26);
  ASSERT_TRUE(peer.Send(big + std::string("\0", 1)));
  ASSERT_TRUE(recorder.WaitForCount(2, 30s));
  auto got = recorder.Deliveries();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].length, 2097152);
  EXPECT_TRUE(got[0].text == big.substr(0, 2097151));
  EXPECT_EQ(got[1].length, 3000000 - 2097151 + 1);
  EXPECT_TRUE(got[1].text == big.substr(2097151));
}

TEST_F(ConnectedEndpoint, LossMidMessageDeliversWhatWasCollectedThenReconnects) {
  ASSERT_TRUE(peer.Send("ABC"));
  ASSERT_TRUE(ReceivedSegment(3));
  peer.Close();
  ASSERT_TRUE(recorder.WaitForCount(1));
  EXPECT_TRUE(log.WaitFor("[OV_INFO]: [ipc] recv 0 socket closed url " + listener.Url()));
  // The listener is still there, so the reconnect a second later succeeds.
  PeerConnection again = listener.Accept();
  ASSERT_TRUE(again.Valid());
  ASSERT_TRUE(log.WaitFor("Connect new socket"));
  EXPECT_EQ(endpoint->State(), OV_IPC_STATE_CONNECTED);
  ASSERT_TRUE(again.Send(std::string("after\0", 6)));
  ASSERT_TRUE(recorder.WaitForCount(2));
  EXPECT_THAT(recorder.Deliveries(), testing::ElementsAre(Text("ABC"), Text("after")));
}

TEST_F(ConnectedEndpoint, LossWithNothingCollectedGivesTheEmptyCallback) {
  peer.Close();
  ASSERT_TRUE(recorder.WaitForCount(1));
  EXPECT_THAT(recorder.Deliveries(), testing::ElementsAre(kLoss));
  EXPECT_EQ(endpoint->State(), OV_IPC_STATE_IDLE);
}

TEST_F(ConnectedEndpoint, EveryFailedReconnectGivesOneEmptyCallbackUntilThePeerReturns) {
  const int port = listener.Port();
  listener.Close();
  peer.Close();
  // The loss, then two failed attempts one second apart.
  ASSERT_TRUE(recorder.WaitForCount(3));
  EXPECT_THAT(recorder.Deliveries(), testing::Each(kLoss));
  EXPECT_GE(log.Count("Connect new socket"), 2);
  EXPECT_GE(log.Count("[ipc] recv -1 socket closed url tcp://127.0.0.1:" + std::to_string(port)),
            2);

  LoopbackListener back("127.0.0.1", port);
  ASSERT_TRUE(back.Listening());
  PeerConnection again = back.Accept();
  ASSERT_TRUE(again.Valid());
  ASSERT_TRUE(again.Send(std::string("back\0", 5)));
  ASSERT_TRUE(WaitUntil([&] { return recorder.Deliveries().back() == Text("back"); }));
}

TEST_F(ConnectedEndpoint, SendWritesExactlyTheGivenBytes) {
  const std::string request("{\n\t\"type\":\t\"x\"\n}\0", 17);
  EXPECT_EQ(endpoint->Send(request.data(), static_cast<int>(request.size())), 17);
  EXPECT_EQ(peer.ReadBytes(17), request);
  EXPECT_EQ(log.Count("[]ipc send start"), 1);
  EXPECT_EQ(log.Count("[]ipc send finish 17"), 1);
}

// A message larger than both socket buffers hold: the send waits while the
// terminal reads, and every byte arrives in order.
TEST_F(ConnectedEndpoint, AMessageLargerThanTheSocketBuffersArrivesWhole) {
  std::string message;
  for (int index = 0; index < 32; ++index)
    message.append(size_t{1} << 20, static_cast<char>('a' + index % 26));
  int sent = 0;
  std::thread sender(
      [&] { sent = endpoint->Send(message.data(), static_cast<int>(message.size())); });
  const std::string received = peer.ReadBytes(message.size());
  sender.join();
  EXPECT_EQ(sent, static_cast<int>(message.size()));
  ASSERT_EQ(received.size(), message.size());
  EXPECT_TRUE(received == message);
  EXPECT_EQ(log.Count("[]ipc send finish " + std::to_string(message.size())), 1);
}

TEST_F(ConnectedEndpoint, ConnectWhileConnectedKeepsTheConnectionAndRemembersTheUrl) {
  EXPECT_EQ(endpoint->Connect("tcp://127.0.0.1:1"), 0);
  EXPECT_EQ(endpoint->Url(), "tcp://127.0.0.1:1");
  ASSERT_TRUE(peer.Send(std::string("still\0", 6)));
  ASSERT_TRUE(recorder.WaitForCount(1));
  EXPECT_THAT(recorder.Deliveries(), testing::ElementsAre(Text("still")));
}

TEST_F(ConnectedEndpoint, ThreadTracesStartAndStop) {
  ASSERT_TRUE(log.WaitFor("[OV_INFO]: [ipc] thread() start"));
  endpoint.reset();
  EXPECT_EQ(log.Count("[OV_INFO]: [ipc] thread() stop"), 1);
}

struct UrlCase {
  std::string url;
  std::string error;  // the OV_ERROR line's message, empty when none
};

class ConnectUrlTest : public testing::TestWithParam<UrlCase> {};

TEST_P(ConnectUrlTest, RefusesWithItsMessage) {
  ScopedEnvironment environment{{"OV_LOG_CONSOLE", "1"}, {"OV_LOG_MS", nullptr}};
  LogCapture log;
  auto endpoint = ov_ipc_create();
  ASSERT_NE(endpoint, nullptr);
  EXPECT_EQ(endpoint->Connect(GetParam().url.c_str()), -1);
  EXPECT_EQ(endpoint->State(), OV_IPC_STATE_IDLE);
  auto lines = log.Lines();
  if (GetParam().error.empty()) {
    EXPECT_THAT(lines, testing::IsEmpty());
  } else {
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(22), "[OV_ERROR]: " + GetParam().error + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Urls, ConnectUrlTest,
    testing::Values(UrlCase{"tcp://127.0.0.1", "url(tcp://127.0.0.1) without port\n"},
                    UrlCase{"127.0.0.1:13202", "url(127.0.0.1:13202) without ip\n"},
                    UrlCase{"", "url() without ip\n"},
                    // The whole host part is taken, however long. (A label of
                    // more than 63 bytes is no DNS name: it fails without a lookup.)
                    UrlCase{"tcp://" + std::string(70, 'h') + ":13202",
                            "get host by name failed (" + std::string(70, 'h') + ")"},
                    UrlCase{"tcp://" + std::string(300, 'h') + ":13202",
                            "url(tcp://" + std::string(300, 'h') + ":13202) too long\n"},
                    UrlCase{"tcp://:13202", "get host by name failed ()"},
                    UrlCase{"tcp://127.0.0.1:" + std::to_string(ovtest::UnusedPort()), ""},
                    UrlCase{"tcp://127.0.0.1:", ""}, UrlCase{"tcp://127.0.0.1:70000", ""}));

TEST(OvIpc, ConnectReadsTheLeadingDigitsOfThePort) {
  LoopbackListener listener;
  auto endpoint = ov_ipc_create();
  const std::string url = listener.Url() + "/path";
  ASSERT_EQ(endpoint->Connect(url.c_str()), 0);
  EXPECT_EQ(endpoint->Port(), listener.Port());
  EXPECT_EQ(endpoint->State(), OV_IPC_STATE_CONNECTED);
  EXPECT_TRUE(listener.Accept().Valid());
}

// A URL that does not fit is refused, not cut (a cut one could name another
// port), and nothing of it is kept for reconnects; a failed connect leaves a
// usable endpoint.
TEST(OvIpc, UrlOver255BytesIsRefusedNotCutAndAFailedConnectLeavesAUsableEndpoint) {
  auto endpoint = ov_ipc_create();
  LoopbackListener listener;
  const std::string longest =
      "tcp://127.0.0.1:" + std::to_string(listener.Port()) + "/" + std::string(255, 'p');
  EXPECT_EQ(endpoint->Connect(longest.substr(0, 256).c_str()), -1);
  EXPECT_EQ(endpoint->Url(), "");
  EXPECT_FALSE(listener.Accept(0ms).Valid());
  // 255 bytes are taken whole.
  ASSERT_EQ(endpoint->Connect(longest.substr(0, 255).c_str()), 0);
  EXPECT_EQ(endpoint->Url(), longest.substr(0, 255));
  EXPECT_TRUE(listener.Accept().Valid());
}

TEST_F(ConnectedEndpoint, TooLongUrlIsNotRememberedForReconnects) {
  const std::string longUrl = "tcp://127.0.0.1:1" + std::string(260, '0');
  EXPECT_EQ(endpoint->Connect(longUrl.c_str()), 0);
  EXPECT_EQ(endpoint->Url(), "");
}

// The address cut after 31 bytes of host text: "00000000000000177.050.0.02"
// (127.40.0.2 in the classic notation) takes 26, the colon one, and only four
// of the port's five digits were left.
struct TwoPorts {
  std::unique_ptr<LoopbackListener> right, wrong;
};

// A listener on a free five-digit port of host and one on that port / 10.
TwoPorts ListenOnAPortAndItsPrefix(const std::string& host) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    TwoPorts ports;
    ports.right = std::make_unique<LoopbackListener>(host);
    if (!ports.right->Listening() || ports.right->Port() < 10240)
      continue;
    ports.wrong = std::make_unique<LoopbackListener>(host, ports.right->Port() / 10);
    if (ports.wrong->Listening())
      return ports;
  }
  return {};
}

TEST(OvIpc, LongHostTextKeepsEveryDigitOfThePort) {
  TwoPorts ports = ListenOnAPortAndItsPrefix("127.40.0.2");
  ASSERT_NE(ports.right, nullptr) << "no pair of free ports on 127.40.0.2";
  const std::string url = "tcp://00000000000000177.050.0.02:" + std::to_string(ports.right->Port());
  auto endpoint = ov_ipc_create();
  ASSERT_EQ(endpoint->Connect(url.c_str()), 0);
  EXPECT_EQ(endpoint->Port(), ports.right->Port());
  EXPECT_TRUE(ports.right->Accept().Valid());
  // The connect has completed, so a connection to the other port would be queued by now.
  EXPECT_FALSE(ports.wrong->Accept(0ms).Valid());
}

// The same with the terminal port itself, where the cut left port 13. Binding
// port 13 needs root; elsewhere the test above stands for it.
TEST(OvIpc, LongHostTextReachesTheTerminalPortNotPort13) {
  LoopbackListener right("127.40.0.2", 13202);
  LoopbackListener wrong("127.40.0.2", 13);
  if (!right.Listening() || !wrong.Listening())
    GTEST_SKIP() << "ports 13202 and 13 of 127.40.0.2 cannot both be bound here";
  auto endpoint = ov_ipc_create();
  ASSERT_EQ(endpoint->Connect("tcp://0000000000000000177.050.0.02:13202"), 0);
  EXPECT_EQ(endpoint->Port(), 13202);
  EXPECT_TRUE(right.Accept().Valid());
  EXPECT_FALSE(wrong.Accept(0ms).Valid());
}

TEST(OvIpc, ConnectToAPeerThatNeverCompletesTheHandshakeGivesUpAfterThreeSeconds) {
  // With a backlog of 0 and one connection waiting, the kernel drops further SYNs.
  LoopbackListener listener("127.0.0.1", 0, 0);
  auto filler = ov_ipc_create();
  ASSERT_EQ(filler->Connect(listener.Url().c_str()), 0);
  auto endpoint = ov_ipc_create();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(endpoint->Connect(listener.Url().c_str()), -1);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 2900ms);
  EXPECT_LT(took, 8s);
  EXPECT_EQ(endpoint->State(), OV_IPC_STATE_IDLE);
}

TEST(OvIpc, WithoutReceiveThreadRecvReadsAndALossTakesTheSocket) {
  LoopbackListener listener;
  auto endpoint = ov_ipc_create();
  ASSERT_EQ(endpoint->Connect(listener.Url().c_str()), 0);
  PeerConnection peer = listener.Accept();
  ASSERT_TRUE(peer.Send(std::string("{\"code\":0}\0", 11)));
  char buffer[256];
  int got = endpoint->Recv(buffer, 255);
  ASSERT_EQ(got, 11);
  EXPECT_EQ(std::string(buffer, 11), std::string("{\"code\":0}\0", 11));
  peer.Close();
  EXPECT_EQ(endpoint->Recv(buffer, 255), 0);
  EXPECT_EQ(endpoint->Send("x", 2), -1);
  // Without a receive thread nobody notices the loss: the state stays connected.
  EXPECT_EQ(endpoint->State(), OV_IPC_STATE_CONNECTED);
}

TEST(OvIpc, DestroyingLeavesNoSocketOpen) {
  const int before = ovtest::OpenFileDescriptorCount();
  { auto idle = ov_ipc_create(); }
  {
    LoopbackListener listener;
    auto connected = ov_ipc_create();
    ASSERT_EQ(connected->Connect(listener.Url().c_str()), 0);
    Recorder recorder;
    ASSERT_EQ(connected->SetRecvCb(&Recorder::Callback, &recorder), 0);
  }
  EXPECT_EQ(ovtest::OpenFileDescriptorCount(), before);
}

// Destroys endpoints at random moments: while receiving, while delivering,
// while waiting to reconnect and while reconnecting. Under the sanitizers this
// shows no use after free, and the descriptor count shows no socket left open
// (a socket closed twice would also show up: it would close someone else's).
TEST(OvIpc, DestroyAtRandomMomentsIsSafe) {
  std::mt19937 random(12345);
  LoopbackListener listener;
  ASSERT_TRUE(listener.Listening());
  const int before = ovtest::OpenFileDescriptorCount();
  std::atomic<bool> destroyed{false};
  std::atomic<int> lateCalls{0};
  struct Guard {
    std::atomic<bool>* destroyed;
    std::atomic<int>* lateCalls;
  } guard{&destroyed, &lateCalls};
  auto callback = [](const char*, int, void* user) {
    auto* g = static_cast<Guard*>(user);
    if (g->destroyed->load())
      ++*g->lateCalls;
    std::this_thread::yield();
  };

  for (int round = 0; round < 400; ++round) {
    destroyed = false;
    auto endpoint = ov_ipc_create();
    ASSERT_EQ(endpoint->Connect(listener.Url().c_str()), 0);
    PeerConnection peer = listener.Accept();
    endpoint->SetRecvCb(callback, &guard);
    switch (round % 4) {
      case 0:  // a stream of messages being delivered
        peer.Send(std::string(20000, 'm') + std::string("\0x\0y\0", 5));
        break;
      case 1:  // the peer goes away: the thread starts its reconnect wait
        peer.Close();
        break;
      case 2:  // a half message, then the loss
        peer.Send("half");
        peer.Close();
        break;
      default:
        break;  // idle in a blocking receive
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
    endpoint.reset();
    destroyed = true;
    // Reconnects that reached the listener are accepted and dropped.
    while (listener.Accept(0ms).Valid()) {
    }
  }
  EXPECT_EQ(lateCalls.load(), 0);
  EXPECT_EQ(ovtest::OpenFileDescriptorCount(), before);
}

// A reconnect that is under way when the endpoint goes: the thread is inside the
// one-second wait or the connect itself, and destruction must not wait it out.
TEST(OvIpc, DestroyDuringReconnectAttempts) {
  const int before = ovtest::OpenFileDescriptorCount();
  Recorder recorder;
  {
    ScopedEnvironment environment{{"OV_LOG_CALLBACK", "1"}};
    LogCapture log;
    auto listener = std::make_unique<LoopbackListener>();
    auto endpoint = ov_ipc_create();
    ASSERT_EQ(endpoint->Connect(listener->Url().c_str()), 0);
    PeerConnection peer = listener->Accept();
    endpoint->SetRecvCb(&Recorder::Callback, &recorder);
    listener.reset();
    peer.Close();
    ASSERT_TRUE(log.WaitFor("Connect new socket"));
    endpoint.reset();
    EXPECT_EQ(log.Count("[ipc] thread() stop"), 1);
  }
  EXPECT_EQ(ovtest::OpenFileDescriptorCount(), before);
}

}  // namespace

namespace {

// The reconnect is inside its connect, which the peer never answers: destruction
// cuts the three-second wait short.
TEST(OvIpc, DestroyDuringAConnectThatHangs) {
  const int before = ovtest::OpenFileDescriptorCount();
  {
    LoopbackListener listener("127.0.0.1", 0, 0);
    Recorder recorder;
    auto endpoint = ov_ipc_create();
    ASSERT_EQ(endpoint->Connect(listener.Url().c_str()), 0);
    PeerConnection peer = listener.Accept();
    ASSERT_EQ(endpoint->SetRecvCb(&Recorder::Callback, &recorder), 0);
    // Fill the accept queue so the kernel drops the reconnect's SYNs.
    auto filler = ov_ipc_create();
    ASSERT_EQ(filler->Connect(listener.Url().c_str()), 0);
    peer.Close();
    ASSERT_TRUE(recorder.WaitForCount(1));
    ASSERT_TRUE(WaitUntil([&] { return ovtest::HasConnectInProgressTo(listener.Port()); }));
    const auto start = std::chrono::steady_clock::now();
    endpoint.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  }
  EXPECT_EQ(ovtest::OpenFileDescriptorCount(), before);
}

}  // namespace

namespace {

// ---- bounded receives and interrupting a short-lived endpoint ----------------------

TEST(OvIpcRecvWithin, ReturnsWhatArrivesAndKeepsTheSocketAfterATimeOut) {
  LoopbackListener listener;
  auto endpoint = ov_ipc_create();
  ASSERT_EQ(endpoint->Connect(listener.Url().c_str()), 0);
  PeerConnection peer = listener.Accept();
  char buffer[64];
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(endpoint->RecvWithin(buffer, sizeof buffer, 200), OV_IPC_RECV_TIMED_OUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 190ms);
  ASSERT_TRUE(peer.Send("late"));
  ASSERT_EQ(endpoint->RecvWithin(buffer, sizeof buffer, 5000), 4);
  EXPECT_EQ(std::string(buffer, 4), "late");
  peer.Close();
  EXPECT_EQ(endpoint->RecvWithin(buffer, sizeof buffer, 5000), 0);
  // The closed connection took the socket, as with Recv.
  EXPECT_EQ(endpoint->Send("x", 2), -1);
  EXPECT_EQ(endpoint->RecvWithin(buffer, sizeof buffer, 5000), -1);
}

TEST(OvIpcInterrupt, EndsAWaitingReceiveAtOnceAndEveryLaterOne) {
  LoopbackListener listener;
  auto endpoint = ov_ipc_create();
  ASSERT_EQ(endpoint->Connect(listener.Url().c_str()), 0);
  PeerConnection peer = listener.Accept();
  std::atomic<pid_t> receiver{0};
  std::atomic<int> result{0};
  std::chrono::steady_clock::duration took{};
  std::thread receiving([&] {
    receiver = gettid();
    char buffer[16];
    const auto start = std::chrono::steady_clock::now();
    result = endpoint->RecvWithin(buffer, sizeof buffer, 10000);
    took = std::chrono::steady_clock::now() - start;
  });
  ASSERT_TRUE(WaitUntil([&] { return receiver != 0 && ovtest::ThreadIsAsleep(receiver); }));
  endpoint->Interrupt();
  receiving.join();
  EXPECT_EQ(result, OV_IPC_RECV_TIMED_OUT);
  EXPECT_LT(took, 2s);
  ASSERT_TRUE(peer.Send("x"));
  char buffer[16];
  EXPECT_EQ(endpoint->RecvWithin(buffer, sizeof buffer, 10000), OV_IPC_RECV_TIMED_OUT);
}

TEST(OvIpcInterrupt, EndsAConnectThatHangsAndEveryLaterOne) {
  LoopbackListener listener("127.0.0.1", 0, 0);
  auto filler = ov_ipc_create();
  ASSERT_EQ(filler->Connect(listener.Url().c_str()), 0);
  auto endpoint = ov_ipc_create();
  std::thread stopper([&] {
    ASSERT_TRUE(WaitUntil([&] { return ovtest::HasConnectInProgressTo(listener.Port()); }));
    endpoint->Interrupt();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(endpoint->Connect(listener.Url().c_str()), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  stopper.join();
  LoopbackListener open;
  EXPECT_EQ(endpoint->Connect(open.Url().c_str()), -1);
  EXPECT_FALSE(open.Accept(200ms).Valid());
}

}  // namespace
