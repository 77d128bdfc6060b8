// Connections, framing and --record, against the real simulator.
#include <gtest/gtest.h>

#include <string>

#include "common/sim_process.h"
#include "common/wait.h"
#include "sim/sim_test_support.h"

namespace ovtest {
namespace {

TEST(SimConnections, RequestsInOneSegmentAreAnsweredInOrder) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  TerminalClient client(sim.Host(), sim.Port());
  client.Send(Framed(CommandRequest("readmac", 1)) + Framed(CommandRequest("readuuid", 2)) +
              Framed(CommandRequest("readmac", 3)));
  EXPECT_EQ(client.ReceiveMessage(), MacAnswer(1));
  EXPECT_EQ(
      client.ReceiveMessage(),
      R"({"type":"set_config_rsp","seq":2,"code":0,"msg":"ok","uuid":"4f56534d00000000000000007f000001"})");
  EXPECT_EQ(client.ReceiveMessage(), MacAnswer(3));
}

TEST(SimConnections, ConnectionsAtTheSameTimeShareOneTerminal) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  TerminalClient window(sim.Host(), sim.Port());
  TerminalClient worker(sim.Host(), sim.Port());

  // The later connection is served while the earlier one sits idle, and the other
  // way round.
  EXPECT_EQ(Exchange(worker, CommandRequest("readmac", 1)), MacAnswer(1));
  EXPECT_EQ(Exchange(window, CommandRequest("readmac", 2)), MacAnswer(2));

  // A change made over one connection shows over the other.
  EXPECT_EQ(
      Exchange(worker, SetConfigRequest(R"({"server_port":9300,"server_ip":"127.0.0.8"})", 3)),
      R"({"type":"set_config_rsp","seq":3,"code":0,"msg":"config saved"})");
  window.SendMessage(CommandRequest("readconfig", 4));
  const std::string dump = window.ReceiveMessage().value_or("");
  EXPECT_EQ(dump.substr(0, dump.find('\n')),
            R"([CFG_SERVER_IP]: {"server_host":"tcp://127.0.0.8:9300"})");
}

TEST(SimConnections, ManyShortLivedConnectionsBesideALongOneLeaveNoDescriptorBehind) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  TerminalClient window(sim.Host(), sim.Port());
  ASSERT_EQ(Exchange(window, CommandRequest("readmac", 0)), MacAnswer(0));
  const int descriptors = OpenDescriptors(sim.Pid());
  ASSERT_GT(descriptors, 0);

  for (int seq = 1; seq <= 20; ++seq) {
    TerminalClient visit(sim.Host(), sim.Port());
    ASSERT_EQ(Exchange(visit, CommandRequest("readmac", seq)), MacAnswer(seq));
  }
  EXPECT_EQ(Exchange(window, CommandRequest("readmac", 99)), MacAnswer(99));
  // Each visit's socket is closed once the terminal sees the visitor go.
  EXPECT_TRUE(WaitUntil([&] { return OpenDescriptors(sim.Pid()) == descriptors; }))
      << OpenDescriptors(sim.Pid()) << " descriptors open, " << descriptors << " before";
}

TEST(SimConnections, RecordKeepsEveryMessageByteForByte) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.0.0.1:0", "--record", record});
  TerminalClient client(sim.Host(), sim.Port());

  // The tool's layout (tabs, newlines), UTF-8 and GBK bytes, an empty message.
  const std::string first = CommandRequest("readmac", 1);
  const std::string second =
      SetConfigRequest(R"({"dev_name":"前台","3rd_record_url":"\u0001"})", 2) + "\xB7\xFE";
  const std::string third = "not json \x80\xFF";

  // First message whole plus the start of the second in one segment ...
  const size_t cut = second.size() / 2;
  client.Send(Framed(first) + second.substr(0, cut));
  ASSERT_EQ(client.ReceiveMessage(), MacAnswer(1));
  // ... then the rest of the second, an empty message and the third in another.
  client.Send(Framed(second.substr(cut)) + std::string(1, '\0') + Framed(third));
  ASSERT_EQ(client.ReceiveMessage(),
            R"({"type":"set_config_rsp","seq":2,"code":0,"msg":"config saved"})");
  ASSERT_EQ(client.ReceiveMessage(), "unsupported request");

  // Written before the answers left, so it is complete now.
  EXPECT_EQ(ReadFileBytes(record),
            Framed(first) + Framed(second) + std::string(1, '\0') + Framed(third));
}

TEST(SimConnections, RecordAppendsToWhatTheFileHeld) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  {
    SimProcess first({"--listen", "127.0.0.1:0", "--record", record});
    TerminalClient client(first.Host(), first.Port());
    ASSERT_EQ(Exchange(client, CommandRequest("readmac", 1)), MacAnswer(1));
  }
  SimProcess second({"--listen", "127.0.0.1:0", "--record", record});
  TerminalClient client(second.Host(), second.Port());
  ASSERT_EQ(Exchange(client, CommandRequest("readmac", 2)), MacAnswer(2));
  EXPECT_EQ(ReadFileBytes(record),
            Framed(CommandRequest("readmac", 1)) + Framed(CommandRequest("readmac", 2)));
}

TEST(SimConnections, APeerThatStopsSendingStillGetsItsAnswers) {
  SimProcess sim({"--listen", "127.0.0.1:0", "--delay-ms", "200"});
  TerminalClient client(sim.Host(), sim.Port());
  client.Send(Framed(CommandRequest("readmac", 1)) + Framed(CommandRequest("readmac", 2)));
  client.ShutdownSending();
  std::string received;
  ASSERT_TRUE(client.WaitForClose(&received));
  EXPECT_EQ(received, Framed(MacAnswer(1)) + Framed(MacAnswer(2)));
}

}  // namespace
}  // namespace ovtest
