// Several terminals in one process, and their announcements.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "common/sim_process.h"
#include "common/wait.h"
#include "sim/sim_test_support.h"

namespace ovtest {
namespace {

TEST(SimTerminals, CountRunsTerminalsOnConsecutiveAddressesWithTheirOwnIdentity) {
  SimProcess sim({"--listen", "127.0.0.2:0", "--count", "3"}, 3);

  struct Expected {
    const char* host;
    const char* mac;
    const char* uuid;
    const char* ss_sn;
  };
  const Expected terminals[] = {
      {"127.0.0.2", "02:4F:56:00:00:02", "4f56534d00000000000000007f000002", "OVSS127000000002"},
      {"127.0.0.3", "02:4F:56:00:00:03", "4f56534d00000000000000007f000003", "OVSS127000000003"},
      {"127.0.0.4", "02:4F:56:00:00:04", "4f56534d00000000000000007f000004", "OVSS127000000004"},
  };
  for (int i = 0; i < 3; ++i) {
    const Expected& e = terminals[i];
    SCOPED_TRACE(e.host);
    ASSERT_EQ(sim.Host(i), e.host);
    TerminalClient client(sim.Host(i), sim.Port(i));
    EXPECT_EQ(Exchange(client, CommandRequest("readmac", i)),
              R"({"type":"set_config_rsp","seq":)" + std::to_string(i) +
                  R"(,"code":0,"msg":"ok","mac":")" + e.mac + R"("})");
    EXPECT_EQ(Exchange(client, CommandRequest("readuuid", i)),
              R"({"type":"set_config_rsp","seq":)" + std::to_string(i) +
                  R"(,"code":0,"msg":"ok","uuid":")" + e.uuid + R"("})");
    EXPECT_EQ(Exchange(client, CommandRequest("readss_sn", i)),
              R"({"type":"set_config_rsp","seq":)" + std::to_string(i) +
                  R"(,"code":0,"msg":"ok","ss_sn":")" + e.ss_sn + R"("})");
  }
}

// Settings stored through one terminal must not leak into another terminal in the same process.
TEST(SimTerminals, EachTerminalKeepsItsOwnConfiguration) {
  SimProcess sim({"--listen", "127.0.0.6:0", "--count", "2"}, 2);
  TerminalClient first(sim.Host(0), sim.Port(0));
  TerminalClient second(sim.Host(1), sim.Port(1));
  ASSERT_EQ(Exchange(first, SetConfigRequest(R"({"dev_name":"first"})", 0)),
            R"({"type":"set_config_rsp","seq":0,"code":0,"msg":"config saved"})");

  const std::string dump = Exchange(second, CommandRequest("readconfig", 0));
  const size_t sys = dump.find("[CFG_SYS]:");
  ASSERT_NE(sys, std::string::npos);
  EXPECT_EQ(dump.substr(sys, dump.find('\n', sys) - sys),
            R"([CFG_SYS]: {"dev_name":"OV Terminal 127.0.0.7","prevent_demolition":0,)"
            R"("fire_alarm":0,"set_lamp":1,"set_lamp_time":30})");
  EXPECT_NE(dump.find(R"("cfg_ip":"127.0.0.7")"), std::string::npos) << dump;
}

// Version and type are fixed here, so only the server URL, MAC and uuid vary between terminals.
std::string Announcement(const char* host_url, const char* mac, const char* uuid) {
  return std::string(R"({"host":")") + host_url + R"(","version":"1.0.0-sim","type":"OV-SIM",)" +
         R"("mac":")" + mac + R"(","uuid":")" + uuid + R"("})";
}

TEST(SimTerminals, AnnouncementsComeFromEachTerminalsOwnAddress) {
  AnnouncementCatcher catcher;
  SimProcess sim({"--listen", "127.0.0.9:0", "--count", "2", "--announce-to",
                  "127.0.0.1:" + std::to_string(catcher.Port()), "--announce-every", "50"},
                 2);

  // Collect gathers the datagrams that have arrived, and Last gives the newest one per sending
  // address. The loop waits until both terminals have been heard from their own addresses.
  ASSERT_TRUE(WaitUntil([&] {
    catcher.Collect();
    return !catcher.Last("127.0.0.9").empty() && !catcher.Last("127.0.0.10").empty();
  }));
  EXPECT_EQ(catcher.Last("127.0.0.9"), Announcement("tcp://192.168.1.100:8080", "02:4F:56:00:00:09",
                                                    "4f56534d00000000000000007f000009"));
  EXPECT_EQ(catcher.Last("127.0.0.10"),
            Announcement("tcp://192.168.1.100:8080", "02:4F:56:00:00:0A",
                         "4f56534d00000000000000007f00000a"));

  // The announced server follows the stored configuration.
  TerminalClient client(sim.Host(0), sim.Port(0));
  ASSERT_EQ(
      Exchange(client, SetConfigRequest(R"({"server_ip":"127.0.0.200","server_port":81})", 0)),
      R"({"type":"set_config_rsp","seq":0,"code":0,"msg":"config saved"})");
  const std::string updated =
      Announcement("tcp://127.0.0.200:81", "02:4F:56:00:00:09", "4f56534d00000000000000007f000009");
  // The check waits instead of testing once, since an announcement sent every 50 ms before the
  // change may still be the newest.
  EXPECT_TRUE(WaitUntil([&] {
    catcher.Collect();
    return catcher.Last("127.0.0.9") == updated;
  })) << catcher.Last("127.0.0.9");
}

}  // namespace
}  // namespace ovtest
