// The fault modes tests use to play a misbehaving terminal.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include <chrono>
#include <string>

#include "common/sim_process.h"
#include "common/wait.h"
#include "sim/sim_test_support.h"

namespace ovtest {
namespace {

using std::chrono::milliseconds;

// The reply to anything the simulator cannot handle, framed like any other answer.
const char kUnsupported[] = "unsupported request";

TEST(SimFaults, SilentTerminalReadsButNeverAnswers) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.0.0.1:0", "--silent", "--record", record});
  TerminalClient client(sim.Host(), sim.Port());
  const std::string requests = Framed(CommandRequest("readmac", 0)) + Framed("hello");
  client.Send(requests);

  // Waiting until the record holds both requests proves they were read. Without this, the silence
  // below could just mean nothing had been read yet.
  ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(record) == requests; }));
  EXPECT_FALSE(client.AnythingArrivesWithin(milliseconds(300)));
}

TEST(SimFaults, CloseAfterRequestClosesEveryConnectionUnanswered) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.0.0.1:0", "--close-after-request", "--record", record});
  std::string expected_record;
  // Two connections in a row. The second shows the terminal still accepts after closing the first,
  // and the record keeps growing across connections.
  for (int seq = 0; seq < 2; ++seq) {
    SCOPED_TRACE(seq);
    TerminalClient client(sim.Host(), sim.Port());
    client.SendMessage(CommandRequest("readmac", seq));
    std::string before_close;
    ASSERT_TRUE(client.WaitForClose(&before_close));
    // The connection closes with no bytes sent first.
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
  // "first" is not a request, so it gets the unsupported answer. Answers come in request order
  // even though both are delayed.
  EXPECT_EQ(client.ReceiveMessage(), kUnsupported);
  EXPECT_EQ(client.ReceiveMessage(),
            R"({"type":"set_config_rsp","seq":6,"code":0,"msg":"ok","ss_sn":"OVSS127000000001"})");
}

TEST(SimFaults, TrickleSendsAnswersInSmallPieces) {
  // 5:250 means pieces of five bytes sent 250 ms apart. "unsup" is the first five bytes of the
  // unsupported answer.
  SimProcess sim({"--listen", "127.0.0.1:0", "--trickle", "5:250"});
  TerminalClient client(sim.Host(), sim.Port());
  client.SendMessage("x");

  // The second piece follows 250 ms after the first, so the first arrives alone.
  ASSERT_EQ(client.ReceiveChunk(), "unsup");
  std::string rest;
  // Keep reading pieces until the terminating NUL has arrived; an empty chunk means nothing more
  // came.
  while (rest.find('\0') == std::string::npos) {
    const std::string chunk = client.ReceiveChunk();
    ASSERT_FALSE(chunk.empty()) << "after " << rest;
    rest += chunk;
  }
  EXPECT_EQ(rest, Framed("ported request"));
}

TEST(SimFaults, TrickledAnswersFollowEachOtherWhole) {
  // 7:1 means seven-byte pieces 1 ms apart. Each answer is finished before the next begins, so
  // messages never interleave.
  SimProcess sim({"--listen", "127.0.0.1:0", "--trickle", "7:1"});
  TerminalClient client(sim.Host(), sim.Port());
  client.Send(Framed("a") + Framed(CommandRequest("readmac", 4)) + Framed("b"));
  EXPECT_EQ(client.ReceiveMessage(), kUnsupported);
  EXPECT_EQ(client.ReceiveMessage(),
            R"({"type":"set_config_rsp","seq":4,"code":0,"msg":"ok","mac":"02:4F:56:00:00:01"})");
  EXPECT_EQ(client.ReceiveMessage(), kUnsupported);
}

TEST(SimFaults, ResetAfterRequestResetsTheConnectionUnanswered) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.0.0.1:0", "--reset-after-request", "--record", record});
  TerminalClient client(sim.Host(), sim.Port());
  client.SendMessage(CommandRequest("readmac", 1));
  ASSERT_TRUE(
      WaitUntil([&] { return ReadFileBytes(record) == Framed(CommandRequest("readmac", 1)); }));
  // A reset, not an orderly close: the next read fails with ECONNRESET.
  std::string before_close;
  ASSERT_TRUE(client.WaitForClose(&before_close));
  EXPECT_EQ(before_close, "");
  // The listener still accepts a new connection after the reset.
  EXPECT_EQ(TryConnect(sim.Host(), sim.Port()), 0);  // the terminal itself stays up
}

TEST(SimFaults, ResetAfterRequestSendsAResetNotAFin) {
  SimProcess sim({"--listen", "127.0.0.1:0", "--reset-after-request"});
  // A raw socket is used so the error from recv can be seen directly.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(sim.Port()));
  inet_pton(AF_INET, sim.Host().c_str(), &address.sin_addr);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string request = Framed(CommandRequest("readmac", 1));
  // MSG_NOSIGNAL keeps a send to a vanished peer from raising SIGPIPE in the test.
  ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(request.size()));
  char byte = 0;
  // Cleared so the check below sees the value recv sets.
  errno = 0;
  pollfd wait{fd, POLLIN, 0};
  // A reset makes the socket readable; this waits up to ten seconds for it.
  ASSERT_EQ(poll(&wait, 1, 10000), 1);
  // An orderly close would make recv return 0; a reset makes it return -1 with ECONNRESET.
  EXPECT_EQ(recv(fd, &byte, 1, 0), -1);
  EXPECT_EQ(errno, ECONNRESET);
  close(fd);
}

TEST(SimFaults, UnterminatedSendsThatManyBytesWithoutANulAndKeepsTheConnection) {
  SimProcess sim({"--listen", "127.0.0.1:0", "--unterminated", "3145728"});
  TerminalClient client(sim.Host(), sim.Port());
  client.SendMessage(CommandRequest("readmac", 1));
  std::string received;
  // 3145728 is 3 × 1024 × 1024. Chunks are collected until that many bytes arrived; an empty chunk
  // means the stream ended early.
  while (received.size() < 3145728) {
    const std::string chunk = client.ReceiveChunk();
    ASSERT_FALSE(chunk.empty()) << "after " << received.size() << " bytes";
    received += chunk;
  }
  EXPECT_EQ(received, std::string(3145728, 'x'));
  // Nothing more, and no close: the peer is left waiting for a NUL.
  EXPECT_FALSE(client.AnythingArrivesWithin(milliseconds(200)));
}

TEST(SimFaults, FloodSendsTinyMessagesBeforeEveryAnswer) {
  SimProcess sim({"--listen", "127.0.0.1:0", "--flood", "3000"});
  TerminalClient client(sim.Host(), sim.Port());
  for (int seq = 0; seq < 2; ++seq) {
    SCOPED_TRACE(seq);
    client.SendMessage(CommandRequest("readmac", seq));
    // --flood 3000 puts 3000 "flood" messages ahead of each answer, for every request, not just
    // the first.
    for (int i = 0; i < 3000; ++i)
      ASSERT_EQ(client.ReceiveMessage(), "flood") << i;
    EXPECT_EQ(client.ReceiveMessage(), MacAnswer(seq));
  }
}

TEST(SimFaults, RebootMidAnswerSendsHalfTheAnswerThenIsAwayForTheRebootTime) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.0.0.1:0", "--reboot-mid-answer", "--reboot-ms", "2000",
                  "--record", record});
  TerminalClient client(sim.Host(), sim.Port());
  client.SendMessage(CommandRequest("readmac", 1));
  std::string before_close;
  ASSERT_TRUE(client.WaitForClose(&before_close));
  const std::string whole = Framed(MacAnswer(1));
  // The connection drops after exactly the first half (rounded down) of the framed answer.
  EXPECT_EQ(before_close, whole.substr(0, whole.size() / 2));
  // Away, then back on the same address; the request was carried out.
  EXPECT_EQ(TryConnect(sim.Host(), sim.Port()), ECONNREFUSED);
  EXPECT_TRUE(WaitUntil([&] { return TryConnect(sim.Host(), sim.Port()) == 0; }));
  // The request appears once in the record, so it was received before the drop.
  EXPECT_EQ(ReadFileBytes(record), Framed(CommandRequest("readmac", 1)));
}

}  // namespace
}  // namespace ovtest
