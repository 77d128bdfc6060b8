// What the LAN terminals page needs from the simulator: the faults its bulk
// run must survive, and discovery at scale without a descriptor per terminal.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "common/sim_process.h"
#include "common/wait.h"
#include "sim/sim_test_support.h"

namespace ovtest {
namespace {

using namespace std::chrono_literals;

// The success answer of a set_config_req with seq 0, shared by the tests that check it whole or in
// halves.
const char kSavedAnswer[] = R"({"type":"set_config_rsp","seq":0,"code":0,"msg":"config saved"})";

TEST(SimBulkFaults, SplitAnswersLeaveInTwoSegments) {
  SimProcess sim({"--listen", "127.9.1.1:0", "--split-answers"});
  TerminalClient client(sim.Host(), sim.Port());
  client.SendMessage(SetConfigRequest(R"({"server_port":81})", 0));
  const std::string answer = Framed(kSavedAnswer);
  const std::string first = client.ReceiveChunk();
  // With an odd length the integer division puts the extra byte in the second chunk; the two
  // chunks together must be exactly the framed answer.
  EXPECT_EQ(first, answer.substr(0, answer.size() / 2));
  EXPECT_EQ(client.ReceiveChunk(), answer.substr(answer.size() / 2));
}

TEST(SimBulkFaults, AnUnresponsiveTerminalAcceptsButNeverReadsNorAnswers) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  // The record file captures what the terminal reads, so it staying empty shows the request was
  // never read.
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
  // The count is sampled only once it can be read; 20 connections are then opened and dropped, and
  // the count returning to at most this sample shows each dropped client's connection was closed.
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
  // A normal exchange first shows the terminal answers before the reboot request.
  EXPECT_EQ(Exchange(client, SetConfigRequest(R"({"server_port":81})", 0)), kSavedAnswer);
  client.SendMessage(R"({"type":"set_config_req","version":"1.0","seq":1,"cmd":"reboot"})");
  std::string before;
  ASSERT_TRUE(client.WaitForClose(&before));
  // With --close-on-reboot the connection closes with no bytes, where a plain reboot first sends
  // its rebooting answer.
  EXPECT_EQ(before, "");
  // Away for the reboot, then back.
  EXPECT_EQ(TryConnect(sim.Host(), sim.Port()), ECONNREFUSED);
  EXPECT_TRUE(WaitUntil([&] { return TryConnect(sim.Host(), sim.Port()) == 0; }));
}

TEST(SimBulkFaults, AnnounceOnlyRunsThousandsOfTerminalsOnAFewDescriptors) {
  AnnouncementCatcher heard;
  SimProcess sim({"--listen", "127.9.2.1", "--count", "3000", "--announce-only", "--announce-to",
                  "127.0.0.1:" + std::to_string(heard.Port()), "--announce-every", "1000"});
  EXPECT_EQ(sim.Address(), "127.9.2.1-127.9.13.184");
  ASSERT_TRUE(WaitUntil([&] {
    heard.Collect();
    return heard.Senders() == 3000;
  })) << heard.Senders();
  EXPECT_EQ(heard.FirstSender(), "127.9.2.1");
  EXPECT_EQ(heard.LastSender(), "127.9.13.184");
  EXPECT_EQ(heard.Last("127.9.2.1"),
            R"({"host":"tcp://192.168.1.100:8080","version":"1.0.0-sim","type":"OV-SIM",)"
            R"("mac":"02:4F:56:09:02:01","uuid":"4f56534d00000000000000007f090201"})");
  // Fewer than 16 descriptors for 3000 terminals, so announcing holds none per terminal.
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
    // Each invalid command line ends the process with status 2 and a single error line naming the
    // option.
    EXPECT_EQ(sim.Finish(), 2);
    EXPECT_EQ(sim.Err(), "ovterminal-sim: " + message + " (see --help)\n");
  }
}

}  // namespace
}  // namespace ovtest
