// The fault modes tests use to play a misbehaving terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "common/sim_process.h"
#include "common/wait.h"
#include "sim/sim_test_support.h"

namespace ovtest {
namespace {

using std::chrono::milliseconds;

const char kUnsupported[] = "unsupported request";

TEST(SimFaults, SilentTerminalReadsButNeverAnswers) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.0.0.1:0", "--silent", "--record", record});
  TerminalClient client(sim.Host(), sim.Port());
  const std::string requests = Framed(CommandRequest("readmac", 0)) + Framed("hello");
  client.Send(requests);

  ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(record) == requests; }));
  EXPECT_FALSE(client.AnythingArrivesWithin(milliseconds(300)));
}

TEST(SimFaults, CloseAfterRequestClosesEveryConnectionUnanswered) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.0.0.1:0", "--close-after-request", "--record", record});
  std::string expected_record;
  for (int seq = 0; seq < 2; ++seq) {
    SCOPED_TRACE(seq);
    TerminalClient client(sim.Host(), sim.Port());
    client.SendMessage(CommandRequest("readmac", seq));
    std::string before_close;
    ASSERT_TRUE(client.WaitForClose(&before_close));
    EXPECT_EQ(before_close, "");
    expected_record += Framed(CommandRequest("readmac", seq));
  }
  EXPECT_EQ(ReadFileBytes(record), expected_record);
}

TEST(SimFaults, DelayHoldsEveryAnswerAndKeepsTheirOrder) {
  SimProcess sim({"--listen", "127.0.0.1:0", "--delay-ms", "400"});
  TerminalClient client(sim.Host(), sim.Port());
  client.Send(Framed("first") + Framed(CommandRequest("readss_sn", 6)));

  // No answer can come before the delay; a slow machine only makes it later.
  EXPECT_FALSE(client.AnythingArrivesWithin(milliseconds(150)));
  EXPECT_EQ(client.ReceiveMessage(), kUnsupported);
  EXPECT_EQ(client.ReceiveMessage(),
            R"({"type":"set_config_rsp","seq":6,"code":0,"msg":"ok","ss_sn":"OVSS127000000001"})");
}

TEST(SimFaults, TrickleSendsAnswersInSmallPieces) {
  SimProcess sim({"--listen", "127.0.0.1:0", "--trickle", "5:250"});
  TerminalClient client(sim.Host(), sim.Port());
  client.SendMessage("x");

  // The second piece follows 250 ms after the first, so the first arrives alone.
  ASSERT_EQ(client.ReceiveChunk(), "unsup");
  std::string rest;
  while (rest.find('\0') == std::string::npos) {
    const std::string chunk = client.ReceiveChunk();
    ASSERT_FALSE(chunk.empty()) << "after " << rest;
    rest += chunk;
  }
  EXPECT_EQ(rest, Framed("ported request"));
}

TEST(SimFaults, TrickledAnswersFollowEachOtherWhole) {
  SimProcess sim({"--listen", "127.0.0.1:0", "--trickle", "7:1"});
  TerminalClient client(sim.Host(), sim.Port());
  client.Send(Framed("a") + Framed(CommandRequest("readmac", 4)) + Framed("b"));
  EXPECT_EQ(client.ReceiveMessage(), kUnsupported);
  EXPECT_EQ(client.ReceiveMessage(),
            R"({"type":"set_config_rsp","seq":4,"code":0,"msg":"ok","mac":"02:4F:56:00:00:01"})");
  EXPECT_EQ(client.ReceiveMessage(), kUnsupported);
}

}  // namespace
}  // namespace ovtest
