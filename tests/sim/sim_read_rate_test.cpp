// --read-rate: connections read no faster than a slow link, against the real
// simulator, and the option's values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/sim_process.h"
#include "sim/package_check.h"
#include "sim/sim_options.h"
#include "sim/sim_test_support.h"
#include "support/text_encoding.h"

namespace ovtest {
namespace {

TEST(SimReadRate, IsBytesASecondOrBitsASecondWithAUnit) {
  struct Case {
    std::vector<std::string> args;
    long long bytesPerSecond;
  };
  const Case cases[] = {
      {{}, 0},
      {{"--read-rate", "1"}, 1},
      {{"--read-rate", "12500000"}, 12500000},
      {{"--read-rate", "100Mbit"}, 12500000},
      {{"--read-rate=100Mbit"}, 12500000},
      {{"--read-rate", "1kbit"}, 125},
      {{"--read-rate", "80Gbit"}, 10000000000},
      {{"--read-rate", "10000000000"}, 10000000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no option" : c.args.back());
    const ovsim::ParsedCommandLine parsed = ovsim::ParseCommandLine(c.args);
    EXPECT_EQ(parsed.action, ovsim::ParsedCommandLine::Action::kRun) << parsed.error;
    EXPECT_EQ(parsed.options.read_rate, c.bytesPerSecond);
  }
}

// An upload request of n package bytes, and the answer it gets.
std::string UploadRequest(int seq, const std::string& package) {
  return R"({"type":"update_3rd_app","version":"1.0","seq":)" + std::to_string(seq) +
         R"(,"data":")" + Base64Encode(package.data(), static_cast<int32_t>(package.size())) +
         R"("})";
}
std::string UploadAnswer(int seq, const std::string& package) {
  return R"({"type":"update_3rd_app_rsp","seq":)" + std::to_string(seq) + R"(,"code":0,"size":)" +
         std::to_string(package.size()) + R"(,"crc32":")" + ovsim::Crc32Hex(package) + R"("})";
}

std::string PackageBytes(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 2024;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

// The largest package's request at a rate that spreads it over a few hundred
// reads and pauses, and a short one at a rate that lets one byte in at a time:
// the terminal reads every byte as sent (its record holds exactly the requests)
// and answers each upload with the size and checksum of the whole package.
TEST(SimReadRate, APacedConnectionGetsTheWholeRequestByteForByte) {
  struct Case {
    const char* rate;
    size_t packageBytes;
  };
  const Case cases[] = {{"4000000", 1048575}, {"1kbit", 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    TempDir dir;
    const std::string record = dir.File("received.bin");
    SimProcess sim({"--listen", "127.0.0.1:0", "--read-rate", c.rate, "--record", record});
    TerminalClient client(sim.Host(), sim.Port());
    const std::string package = PackageBytes(c.packageBytes);
    const std::string first = UploadRequest(1, package);
    const std::string second = UploadRequest(2, package.substr(0, 7));
    // Both requests in one send: the terminal cuts them apart as it reads.
    client.Send(Framed(first) + Framed(second));
    EXPECT_EQ(client.ReceiveMessage(std::chrono::seconds(30)), UploadAnswer(1, package));
    EXPECT_EQ(client.ReceiveMessage(), UploadAnswer(2, package.substr(0, 7)));
    const std::string recorded = ReadFileBytes(record);
    EXPECT_EQ(recorded.size(), first.size() + second.size() + 2);
    EXPECT_TRUE(recorded == Framed(first) + Framed(second));
  }
}

// A paced connection never holds the others up: while a long request trickles
// in at a thousand bytes a second (about a minute for all of it), another
// connection's requests are answered, and the long one still is not.
TEST(SimReadRate, AConnectionWaitingForItsRateDoesNotHoldUpTheOthers) {
  SimProcess sim({"--listen", "127.0.0.1:0", "--read-rate", "1000"});
  TerminalClient slow(sim.Host(), sim.Port());
  slow.SendMessage(UploadRequest(1, PackageBytes(45000)));
  TerminalClient other(sim.Host(), sim.Port());
  for (int seq = 2; seq <= 4; ++seq)
    EXPECT_EQ(Exchange(other, CommandRequest("readmac", seq)), MacAnswer(seq));
  EXPECT_FALSE(slow.AnythingArrivesWithin(std::chrono::milliseconds(0)));
}

}  // namespace
}  // namespace ovtest
