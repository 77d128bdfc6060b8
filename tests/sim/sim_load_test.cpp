// The simulator under load and abuse: huge requests, peers that never read, no
// descriptors left, texts without a NUL, and a stop signal in the middle of it.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/sim_process.h"
#include "common/wait.h"
#include "sim/sim_test_support.h"

namespace ovtest {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A set-config request with `members` numbered members, named m0 to m<names - 1> over
// and over (a terminal stores at most 10,000 names), and then "DEV_NAME":dev_name,
// printed compactly so 100,000 members fit one message (about 1.2 MB).
std::string HugeSetConfig(int members, int names, const std::string& dev_name, int seq) {
  std::string text = R"({"type":"set_config_req","version":"1.0","seq":)" + std::to_string(seq) +
                     R"(,"data":{"config":{)";
  for (int i = 0; i < members; ++i)
    text += "\"m" + std::to_string(i % names) + "\":" + std::to_string(i) + ",";
  return text + R"("DEV_NAME":")" + dev_name + R"("}}})";
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Storing is linear in the request's members: a 100,000-member request took most of
// a minute when every member was looked up in a list of all stored ones, and the
// process served nobody meanwhile.
TEST(SimLoad, AHundredThousandMembersAreStoredWhileOthersAreServed) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.0.0.1:0", "--record", record});
  TerminalClient big(sim.Host(), sim.Port());
  TerminalClient other(sim.Host(), sim.Port());
  // The factory name comes first in the store, a member in another case last.
  const std::string request = HugeSetConfig(100000, 9000, "after 100000 members", 1);
  ASSERT_LT(request.size(), 2097151u);
  big.SendMessage(request);

  // The whole request is in: the terminal is storing it, or has stored it.
  ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(record).size() == request.size() + 1; }));
  const auto start = Clock::now();
  other.SendMessage(CommandRequest("readmac", 2));
  EXPECT_EQ(other.ReceiveMessage(seconds(30)), MacAnswer(2));
  EXPECT_LT(SecondsSince(start), 15.0) << "readmac waited behind the store";

  EXPECT_EQ(big.ReceiveMessage(seconds(30)),
            R"({"type":"set_config_rsp","seq":1,"code":0,"msg":"config saved"})");
  const std::string dump = Exchange(other, CommandRequest("readconfig", 3));
  EXPECT_NE(dump.find(R"([CFG_SYS]: {"dev_name":"after 100000 members",)"), std::string::npos)
      << dump.substr(0, 300);
}

// A peer that sends requests and never reads the answers is not read from while its
// answers pile up; other peers are served, and the answers all arrive, in order,
// once it reads.
TEST(SimLoad, APeerThatDoesNotReadIsHeldBackWhileOthersAreServed) {
  const std::unique_ptr<SimProcess> started = StartWithoutQuarantine({"--listen", "127.0.0.1:0"});
  SimProcess& sim = *started;
  TerminalClient flood(sim.Host(), sim.Port());
  TerminalClient other(sim.Host(), sim.Port());

  // A 256 KiB name makes every dump that big.
  const std::string name(256 * 1024, 'n');
  ASSERT_EQ(Exchange(flood, SetConfigRequest(("{\"dev_name\":\"" + name + "\"}").c_str(), 0)),
            R"({"type":"set_config_rsp","seq":0,"code":0,"msg":"config saved"})");
  const std::string dump = Exchange(flood, CommandRequest("readconfig", 0));
  ASSERT_GT(dump.size(), name.size());
  ASSERT_EQ(Exchange(other, CommandRequest("readmac", 0)), MacAnswer(0));
  const long peak_before = MemoryKib(sim.Pid(), "VmHWM");
  ASSERT_GT(peak_before, 0);

  // 600 requests ask for about 150 MB of answers; all of them fit the socket buffers.
  constexpr int kRequests = 600;
  std::string requests;
  for (int seq = 1; seq <= kRequests; ++seq) {
    requests +=
        Framed(seq % 10 == 0 ? CommandRequest("readmac", seq) : CommandRequest("readconfig", seq));
  }
  flood.Send(requests);

  EXPECT_EQ(Exchange(other, CommandRequest("readmac", 1)), MacAnswer(1));
  const long peak_growth_kib = MemoryKib(sim.Pid(), "VmHWM") - peak_before;
  EXPECT_LT(peak_growth_kib, 32 * 1024) << "the unread answers were all queued";

  // Nothing was lost or reordered by holding the peer back.
  for (int seq = 1; seq <= kRequests; ++seq) {
    const std::optional<std::string> answer = flood.ReceiveMessage();
    ASSERT_TRUE(answer.has_value()) << "answer " << seq;
    if (seq % 10 == 0)
      ASSERT_EQ(*answer, MacAnswer(seq));
    else
      ASSERT_TRUE(*answer == dump) << "answer " << seq << " is " << answer->substr(0, 80);
  }
  EXPECT_EQ(Exchange(flood, CommandRequest("readmac", 999)), MacAnswer(999));
}

// Trickled answers are many tiny pieces; what they take to keep counts against the
// bound as well as their bytes.
TEST(SimLoad, TrickledAnswersToAPeerThatDoesNotReadStayBounded) {
  const std::unique_ptr<SimProcess> started =
      StartWithoutQuarantine({"--listen", "127.0.0.1:0", "--trickle", "1:0"});
  SimProcess& sim = *started;
  TerminalClient flood(sim.Host(), sim.Port());
  TerminalClient other(sim.Host(), sim.Port());
  const std::string name(64 * 1024, 'n');
  flood.SendMessage(SetConfigRequest(("{\"dev_name\":\"" + name + "\"}").c_str(), 0));
  const std::optional<std::string> saved = flood.ReceiveMessage();
  ASSERT_EQ(saved, R"({"type":"set_config_rsp","seq":0,"code":0,"msg":"config saved"})");
  ASSERT_EQ(Exchange(other, CommandRequest("readmac", 0)), MacAnswer(0));
  const long peak_before = MemoryKib(sim.Pid(), "VmHWM");

  // 200 dumps of 64 KiB each, 13 MB in pieces of one byte.
  std::string requests;
  for (int seq = 1; seq <= 200; ++seq)
    requests += Framed(CommandRequest("readconfig", seq));
  flood.Send(requests);
  EXPECT_EQ(Exchange(other, CommandRequest("readmac", 1)), MacAnswer(1));
  EXPECT_LT(MemoryKib(sim.Pid(), "VmHWM") - peak_before, 32 * 1024);
}

// Bytes without a NUL are taken in messages of the tool's longest, 2,097,151 bytes,
// as the tool's own receive path takes them: memory stays bounded and the
// connection stays usable.
TEST(SimLoad, ATextWithoutANulIsTakenInPiecesOfTheLongestMessage) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  const std::unique_ptr<SimProcess> started =
      StartWithoutQuarantine({"--listen", "127.0.0.1:0", "--record", record});
  SimProcess& sim = *started;
  TerminalClient client(sim.Host(), sim.Port());
  const long peak_before = MemoryKib(sim.Pid(), "VmHWM");

  // 40 MB and never a NUL: each piece of the longest message is a request of its
  // own, and what is left waits for the NUL.
  constexpr size_t kLongest = 2097151;
  constexpr size_t kTotal = 40000000;
  constexpr int kPieces = static_cast<int>(kTotal / kLongest);
  const std::string megabyte(1000000, 'z');
  for (size_t sent = 0; sent < kTotal; sent += megabyte.size())
    ASSERT_NO_FATAL_FAILURE(client.Send(megabyte));
  for (int i = 0; i < kPieces; ++i)
    ASSERT_EQ(client.ReceiveMessage(), "unsupported request") << "piece " << i;
  EXPECT_LT(MemoryKib(sim.Pid(), "VmHWM") - peak_before, 16 * 1024);

  // The end of the text, then a request on the same connection.
  client.Send(std::string(1, '\0'));
  ASSERT_EQ(client.ReceiveMessage(), "unsupported request");
  EXPECT_EQ(Exchange(client, CommandRequest("readmac", 4)), MacAnswer(4));

  std::string expected;
  for (int i = 0; i < kPieces; ++i)
    expected += Framed(std::string(kLongest, 'z'));
  expected += Framed(std::string(kTotal - kPieces * kLongest, 'z'));
  expected += Framed(CommandRequest("readmac", 4));
  const std::string recorded = ReadFileBytes(record);
  EXPECT_TRUE(recorded == expected)
      << recorded.size() << " bytes recorded, " << expected.size() << " expected";
}

// No descriptor left for a new connection: the simulator rests instead of retrying
// accept() in a busy loop, says so once, and takes the connection once it can.
TEST(SimLoad, OutOfDescriptorsItRestsAndLogsOnce) {
  CapturedSim sim({"--listen", "127.0.0.1:0"});
  ASSERT_TRUE(sim.WaitForStdoutLines(1)) << sim.Err();
  {
    TerminalClient first(sim.Host(), sim.Port());
    ASSERT_EQ(Exchange(first, CommandRequest("readmac", 1)), MacAnswer(1));

    // From now on the simulator cannot open another descriptor.
    const int lowest_free = LowestFreeDescriptor(sim.Pid());
    ASSERT_GT(lowest_free, 0);
    rlimit limit{};
    ASSERT_EQ(prlimit(sim.Pid(), RLIMIT_NOFILE, nullptr, &limit), 0);
    limit.rlim_cur = static_cast<rlim_t>(lowest_free);
    ASSERT_EQ(prlimit(sim.Pid(), RLIMIT_NOFILE, &limit, nullptr), 0);

    // The connection is made by the kernel and waits to be accepted.
    TerminalClient waiting(sim.Host(), sim.Port());
    waiting.SendMessage(CommandRequest("readmac", 2));
    ASSERT_TRUE(sim.WaitForStderr("accept failed"));
    const double cpu_before = CpuSeconds(sim.Pid());
    EXPECT_FALSE(waiting.AnythingArrivesWithin(milliseconds(1500)));
    const double cpu_used = CpuSeconds(sim.Pid()) - cpu_before;
    EXPECT_LT(cpu_used, 0.3) << "the simulator kept trying to accept";

    // A descriptor comes free when the first connection goes: the waiting one is taken.
    first.ShutdownSending();
    EXPECT_EQ(waiting.ReceiveMessage(), MacAnswer(2));
  }
  ASSERT_EQ(kill(sim.Pid(), SIGTERM), 0);
  EXPECT_EQ(sim.Finish(), 0);
  const std::string address = sim.Host() + ":" + std::to_string(sim.Port());
  const std::string failed = "ovterminal-sim: " + address +
                             ": accept failed: Too many open files; retrying every 100 to 1000 ms "
                             "until it succeeds\n";
  const size_t first_line = sim.Err().find(failed);
  EXPECT_NE(first_line, std::string::npos) << sim.Err().substr(0, 2000);
  EXPECT_EQ(sim.Err().find("accept failed", first_line + failed.size()), std::string::npos)
      << "logged more than once";
  EXPECT_NE(sim.Err().find("ovterminal-sim: " + address + ": accepting connections again after "),
            std::string::npos)
      << sim.Err().substr(0, 2000);
}

// A terminal that finds its address taken when it comes back from a reboot keeps
// trying, says so once, and listens again once the address is free.
TEST(SimLoad, AnAddressTakenAfterARebootIsRetriedAndLoggedOnce) {
  CapturedSim sim({"--listen", "127.0.0.1:0", "--reboot-ms", "1000"});
  ASSERT_TRUE(sim.WaitForStdoutLines(1)) << sim.Err();
  const std::string address = sim.Host() + ":" + std::to_string(sim.Port());
  {
    TerminalClient client(sim.Host(), sim.Port());
    client.SendMessage(CommandRequest("reboot", 1));
    std::string before_close;
    ASSERT_TRUE(client.WaitForClose(&before_close));
  }
  {
    // Another simulator takes the address while the first one is away.
    SimProcess thief({"--listen", address});
    ASSERT_TRUE(sim.WaitForStderr("cannot listen on " + address));
    // Ten retries or so, while the address stays taken.
    TerminalClient client(sim.Host(), sim.Port());
    EXPECT_EQ(
        Exchange(client, CommandRequest("readss_sn", 2)),
        R"({"type":"set_config_rsp","seq":2,"code":0,"msg":"ok","ss_sn":"OVSS127000000001"})");
    EXPECT_FALSE(client.AnythingArrivesWithin(milliseconds(1000)));
  }
  ASSERT_TRUE(sim.WaitForStderr(address + ": back after the reboot, "));
  TerminalClient client(sim.Host(), sim.Port());
  EXPECT_EQ(Exchange(client, CommandRequest("readmac", 3)), MacAnswer(3));

  ASSERT_EQ(kill(sim.Pid(), SIGTERM), 0);
  EXPECT_EQ(sim.Finish(), 0);
  const std::string failed = "ovterminal-sim: cannot listen on " + address +
                             ": Address already in use; trying again every 100 ms\n";
  const size_t first_line = sim.Err().find(failed);
  EXPECT_NE(first_line, std::string::npos) << sim.Err();
  EXPECT_EQ(sim.Err().find("cannot listen", first_line + failed.size()), std::string::npos)
      << sim.Err();
}

// SIGTERM ends the simulator promptly even while it works through huge requests
// on several connections.
TEST(SimLoad, StopSignalIsServedPromptlyUnderLoad) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.0.0.1:0", "--record", record});
  const std::string request = HugeSetConfig(100000, 9000, "busy", 1);
  std::vector<std::unique_ptr<TerminalClient>> clients;
  for (int i = 0; i < 4; ++i) {
    clients.push_back(std::make_unique<TerminalClient>(sim.Host(), sim.Port()));
    clients.back()->SendMessage(request);
  }
  // The first request is in and being stored.
  ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(record).size() >= request.size() + 1; }));
  const auto start = Clock::now();
  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_LT(SecondsSince(start), 5.0);
}

}  // namespace
}  // namespace ovtest
