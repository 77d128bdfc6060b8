// What the LAN terminals page needs from the simulator: the faults its bulk
// run must survive, and discovery at scale without a descriptor per terminal.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <set>
#include <string>

#include "common/sim_process.h"
#include "common/wait.h"
#include "sim/sim_test_support.h"

namespace ovtest {
namespace {

using namespace std::chrono_literals;

const char kSavedAnswer[] = R"({"type":"set_config_rsp","seq":0,"code":0,"msg":"config saved"})";

TEST(SimBulkFaults, SplitAnswersLeaveInTwoSegments) {
  SimProcess sim({"--listen", "127.9.1.1:0", "--split-answers"});
  TerminalClient client(sim.Host(), sim.Port());
  client.SendMessage(SetConfigRequest(R"({"server_port":81})", 0));
  const std::string answer = Framed(kSavedAnswer);
  const std::string first = client.ReceiveChunk();
  EXPECT_EQ(first, answer.substr(0, answer.size() / 2));
  EXPECT_EQ(client.ReceiveChunk(), answer.substr(answer.size() / 2));
}

TEST(SimBulkFaults, AnUnresponsiveTerminalAcceptsButNeverReadsNorAnswers) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.9.1.2:0", "--unresponsive", "--record", record});
  {
    TerminalClient client(sim.Host(), sim.Port());
    ASSERT_TRUE(client.Connected());
    client.SendMessage(CommandRequest("readmac", 0));
    EXPECT_FALSE(client.AnythingArrivesWithin(500ms));
  }
  EXPECT_EQ(ReadFileBytes(record), "");
  // A client that goes away takes its connection with it.
  ASSERT_TRUE(WaitUntil([&] { return OpenDescriptors(sim.Pid()) >= 0; }));
  const int settled = OpenDescriptors(sim.Pid());
  for (int i = 0; i < 20; ++i) {
    TerminalClient client(sim.Host(), sim.Port());
    client.SendMessage("x");
  }
  EXPECT_TRUE(WaitUntil([&] { return OpenDescriptors(sim.Pid()) <= settled; }));
}

TEST(SimBulkFaults, CloseOnRebootClosesInsteadOfAnsweringAndReboots) {
  SimProcess sim({"--listen", "127.9.1.3:0", "--close-on-reboot", "--reboot-ms", "300"});
  TerminalClient client(sim.Host(), sim.Port());
  EXPECT_EQ(Exchange(client, SetConfigRequest(R"({"server_port":81})", 0)), kSavedAnswer);
  client.SendMessage(R"({"type":"set_config_req","version":"1.0","seq":1,"cmd":"reboot"})");
  std::string before;
  ASSERT_TRUE(client.WaitForClose(&before));
  EXPECT_EQ(before, "");
  // Away for the reboot, then back.
  EXPECT_EQ(TryConnect(sim.Host(), sim.Port()), ECONNREFUSED);
  EXPECT_TRUE(WaitUntil([&] { return TryConnect(sim.Host(), sim.Port()) == 0; }));
}

// Collects announcements on a loopback UDP port: which senders were heard.
class Heard {
 public:
  Heard() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int size = 8 << 20;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port_ = ntohs(address.sin_port);
  }
  ~Heard() { close(fd_); }
  int Port() const { return port_; }

  void Collect() {
    pollfd waiting{fd_, POLLIN, 0};
    while (poll(&waiting, 1, 20) > 0) {
      char buffer[2048];
      sockaddr_in sender{};
      socklen_t length = sizeof sender;
      if (recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &length) <
          0)
        return;
      senders_.insert(ntohl(sender.sin_addr.s_addr));
    }
  }
  const std::set<uint32_t>& Senders() const { return senders_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::set<uint32_t> senders_;
};

TEST(SimBulkFaults, AnnounceOnlyRunsThousandsOfTerminalsOnAFewDescriptors) {
  Heard heard;
  SimProcess sim({"--listen", "127.9.2.1", "--count", "3000", "--announce-only", "--announce-to",
                  "127.0.0.1:" + std::to_string(heard.Port()), "--announce-every", "1000"});
  EXPECT_EQ(sim.Address(), "127.9.2.1-127.9.13.184");
  ASSERT_TRUE(WaitUntil([&] {
    heard.Collect();
    return heard.Senders().size() == 3000;
  })) << heard.Senders().size();
  EXPECT_EQ(*heard.Senders().begin(), 0x7F090201u);
  EXPECT_EQ(*heard.Senders().rbegin(), 0x7F090201u + 2999);
  EXPECT_LT(OpenDescriptors(sim.Pid()), 16);
  // No control port.
  EXPECT_EQ(TryConnect("127.9.2.1", 13202), ECONNREFUSED);
}

TEST(SimBulkFaults, OverAThousandTerminalsNeedAnnounceOnly) {
  for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--count", "1001"}, "option --count needs a whole number from 1 to 1000, not '1001'"},
           {{"--count", "100001", "--announce-only", "--announce-to", "127.0.0.1:9"},
            "option --count needs a whole number from 1 to 100000, not '100001'"},
           {{"--announce-only"}, "option --announce-only needs --announce-to"},
           {{"--unresponsive=1"}, "option --unresponsive takes no value"}}) {
    SCOPED_TRACE(message);
    CapturedSim sim(args);
    EXPECT_EQ(sim.Finish(), 2);
    EXPECT_EQ(sim.Err(), "ovterminal-sim: " + message + " (see --help)\n");
  }
}

}  // namespace
}  // namespace ovtest
