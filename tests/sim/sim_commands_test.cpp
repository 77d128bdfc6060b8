// Identity queries, reboot and unsupported requests, against the real simulator.
#include <gtest/gtest.h>

#include <cerrno>

#include "common/sim_process.h"
#include "common/wait.h"
#include "sim/sim_test_support.h"

namespace ovtest {
namespace {

TEST(SimCommands, IdentityQueriesAnswerWithTheTerminalsIdentity) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  TerminalClient client(sim.Host(), sim.Port());

  struct Case {
    const char* cmd;
    int seq;
    const char* answer;
  };
  const Case cases[] = {
      {"readmac", 0,
       R"({"type":"set_config_rsp","seq":0,"code":0,"msg":"ok","mac":"02:4F:56:00:00:01"})"},
      {"readuuid", 7,
       R"({"type":"set_config_rsp","seq":7,"code":0,"msg":"ok","uuid":"4f56534d00000000000000007f000001"})"},
      {"readss_sn", 12,
       R"({"type":"set_config_rsp","seq":12,"code":0,"msg":"ok","ss_sn":"OVSS127000000001"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmd);
    EXPECT_EQ(Exchange(client, CommandRequest(c.cmd, c.seq)), c.answer);
  }
}

TEST(SimCommands, OtherRequestsGetAShortTextAndTheConnectionStaysUsable) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  TerminalClient client(sim.Host(), sim.Port());

  // Each request fails in one way: not JSON, not an object, no type, an unknown type, type in
  // another case, unknown or non-string cmd, no cmd, or a data member instead; all get the bare
  // text 'unsupported request' rather than a JSON answer.
  const char* requests[] = {
      "hello",
      "[1,2,3]",
      R"({"version":"1.0","seq":0,"cmd":"readmac"})",
      R"({"type":"set_language_x","version":"1.0","seq":0})",
      R"({"type":"SET_CONFIG_REQ","version":"1.0","seq":0,"cmd":"readmac"})",
      R"({"type":"set_config_req","version":"1.0","seq":0,"cmd":"readfoo"})",
      R"({"type":"set_config_req","version":"1.0","seq":0,"cmd":7})",
      R"({"type":"set_config_req","version":"1.0","seq":0})",
      R"({"type":"set_config_req","version":"1.0","seq":0,"data":{"config":[1]}})",
  };
  for (const char* request : requests) {
    SCOPED_TRACE(request);
    EXPECT_EQ(Exchange(client, request), "unsupported request");
  }
  // This readmac exchange shows none of the refusals closed or upset the connection.
  EXPECT_EQ(Exchange(client, CommandRequest("readmac", 3)),
            R"({"type":"set_config_rsp","seq":3,"code":0,"msg":"ok","mac":"02:4F:56:00:00:01"})");
}

TEST(SimCommands, EmptyMessagesAreNotAnswered) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  TerminalClient client(sim.Host(), sim.Port());

  // Every message ends in a zero byte, so the leading pair and the extra zero after the first
  // request are empty messages; the stream holds two requests among three empty messages.
  std::string bytes("\0\0", 2);
  bytes += CommandRequest("readmac", 1);
  bytes.push_back('\0');
  bytes.push_back('\0');
  bytes += CommandRequest("readss_sn", 2);
  bytes.push_back('\0');
  client.Send(bytes);

  // Two answers, in order: nothing for the empty messages in between.
  EXPECT_EQ(client.ReceiveMessage(),
            R"({"type":"set_config_rsp","seq":1,"code":0,"msg":"ok","mac":"02:4F:56:00:00:01"})");
  EXPECT_EQ(client.ReceiveMessage(),
            R"({"type":"set_config_rsp","seq":2,"code":0,"msg":"ok","ss_sn":"OVSS127000000001"})");
}

TEST(SimCommands, RebootAnswersClosesStaysAwayAndComesBackWithItsConfiguration) {
  // A 2500 ms reboot keeps the port shut long enough for the refused-connection check after the
  // closes.
  SimProcess sim({"--listen", "127.0.0.1:0", "--reboot-ms", "2500"});
  TerminalClient client(sim.Host(), sim.Port());
  // The bystander never asks for the reboot; its close shows that the other open connections are
  // dropped too, with no bytes sent to them.
  TerminalClient bystander(sim.Host(), sim.Port());
  ASSERT_EQ(Exchange(bystander, CommandRequest("readmac", 0)),
            R"({"type":"set_config_rsp","seq":0,"code":0,"msg":"ok","mac":"02:4F:56:00:00:01"})");
  ASSERT_EQ(Exchange(client, SetConfigRequest(R"({"server_port":9100})", 1)),
            R"({"type":"set_config_rsp","seq":1,"code":0,"msg":"config saved"})");

  client.SendMessage(CommandRequest("reboot", 4));
  std::string before_close;
  ASSERT_TRUE(client.WaitForClose(&before_close));
  // The answer arrives with its terminating zero byte before the close.
  EXPECT_EQ(before_close,
            std::string(R"({"type":"set_config_rsp","seq":4,"code":0,"msg":"rebooting"})") + '\0');
  std::string bystander_bytes;
  EXPECT_TRUE(bystander.WaitForClose(&bystander_bytes));
  EXPECT_EQ(bystander_bytes, "");

  // The port was shut before the connection closed.
  EXPECT_EQ(TryConnect(sim.Host(), sim.Port()), ECONNREFUSED);

  ASSERT_TRUE(WaitUntil([&] { return TryConnect(sim.Host(), sim.Port()) == 0; }));
  TerminalClient after(sim.Host(), sim.Port());
  after.SendMessage(CommandRequest("readconfig", 5));
  const std::string dump = after.ReceiveMessage().value_or("");
  // Only the first line of the dump is compared: the server port 9100 stored before the reboot is
  // still there, and Running shows the same process served both sides of it.
  EXPECT_EQ(dump.substr(0, dump.find('\n')),
            R"([CFG_SERVER_IP]: {"server_host":"tcp://192.168.1.100:9100"})");
  EXPECT_TRUE(sim.Running());
}

}  // namespace
}  // namespace ovtest
