// Storing set-config members and the configuration dump, against the real simulator.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <string>

#include "common/sim_process.h"
#include "sim/sim_test_support.h"

namespace ovtest {
namespace {

const std::string kFactoryServer = R"([CFG_SERVER_IP]: {"server_host":"tcp://192.168.1.100:8080"})";
const std::string kFactorySys =
    R"([CFG_SYS]: {"dev_name":"OV Terminal 127.0.0.1","prevent_demolition":0,"fire_alarm":0,)"
    R"("set_lamp":1,"set_lamp_time":30})";
const std::string kFactoryConfig =
    R"([CFG_CONFIG]: {"cfg_autogetip":1,"cfg_ip":"127.0.0.1","cfg_netmask":"255.0.0.0",)"
    R"("cfg_gateway":"127.0.0.1","cfg_dns1":"127.0.0.53","cfg_dns2":"127.0.0.1",)"
    R"("pass_image_switch":1,"pass_record_switch":1,"recognition_switch":1,"ic_pass_record":1,)"
    R"("register_code_switch":0,"device_music_size":80,"ic_read_type":0,)"
    R"("name_display_keep_time":3000,"open_door_type":0,"stranger_switch":1,)"
    R"("camera_detect_type":0,"live_type":0,"upload_image_type":2,"mask_flag":0})";
// Sections are joined by single newlines with nothing after the last, in server, system, config
// order.
const std::string kFactoryDump = kFactoryServer + "\n" + kFactorySys + "\n" + kFactoryConfig;

// readconfig answers with the whole dump as one message.
std::string ReadDump(TerminalClient& client, int seq = 0) {
  return Exchange(client, CommandRequest("readconfig", seq));
}

// The set-config success answer for a given seq, built here since the seq differs per request.
std::string Saved(int seq) {
  return R"({"type":"set_config_rsp","seq":)" + std::to_string(seq) +
         R"(,"code":0,"msg":"config saved"})";
}

TEST(SimConfig, FreshTerminalDumpsTheFactoryConfiguration) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  TerminalClient client(sim.Host(), sim.Port());
  EXPECT_EQ(ReadDump(client), kFactoryDump);
}

TEST(SimConfig, SetConfigChangesWhatTheNextDumpShows) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  TerminalClient client(sim.Host(), sim.Port());

  // Every member the configuration page sends, in its order, with non-factory values.
  const char* config = R"({
    "server_port": 9001, "server_ip": "10.20.30.40", "3rd_record_url": "http://x/rec",
    "autogetip": 0, "ip": "127.0.0.9", "netmask": "255.255.0.0", "gateway": "127.0.0.254",
    "dns1": "127.0.0.2", "dns2": "127.0.0.3", "dev_name": "前台门禁 A",
    "fire_alarm": 1, "prevent_demolition": 1, "low_power": 0, "pass_image_switch": 0,
    "pass_record_switch": 0, "recognition_switch": 0, "ic_pass_record": 0,
    "register_code_switch": 1, "mask_flag": 2, "set_config_by_qr_switch": 1,
    "device_music_size": 55, "name_display_keep_time": 1500, "ic_read_type": 3,
    "low_power_trigger_time": 45, "open_door_type": 12, "temp_warning_value": 36.5,
    "camera_detect_type": 0, "live_type": 1, "stranger_switch": 0, "timezone": -3,
    "upload_image_type": 3})";
  // Members the dump never shows, such as timezone or temp_warning_value, are still accepted with
  // the usual success answer.
  EXPECT_EQ(Exchange(client, SetConfigRequest(config, 5)), Saved(5));

  // The dump renames some members: low_power shows as set_lamp and low_power_trigger_time as
  // set_lamp_time, server_ip and server_port join into server_host, and the dump keeps its own key
  // order, so ic_read_type comes before name_display_keep_time.
  EXPECT_EQ(ReadDump(client),
            R"([CFG_SERVER_IP]: {"server_host":"tcp://10.20.30.40:9001"})"
            "\n"
            R"([CFG_SYS]: {"dev_name":"前台门禁 A","prevent_demolition":1,"fire_alarm":1,)"
            R"("set_lamp":0,"set_lamp_time":45})"
            "\n"
            R"([CFG_CONFIG]: {"cfg_autogetip":0,"cfg_ip":"127.0.0.9","cfg_netmask":"255.255.0.0",)"
            R"("cfg_gateway":"127.0.0.254","cfg_dns1":"127.0.0.2","cfg_dns2":"127.0.0.3",)"
            R"("pass_image_switch":0,"pass_record_switch":0,"recognition_switch":0,)"
            R"("ic_pass_record":0,"register_code_switch":1,"device_music_size":55,)"
            R"("ic_read_type":3,"name_display_keep_time":1500,"open_door_type":12,)"
            R"("stranger_switch":0,"camera_detect_type":0,"live_type":1,"upload_image_type":3,)"
            R"("mask_flag":2})");
}

// One member at a time: each request member lands under its dump key, and the
// other members keep their values.
TEST(SimConfig, EachMemberShowsUnderItsDumpKey) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  TerminalClient client(sim.Host(), sim.Port());

  // One member change and the section, key and printed value where the dump must show it.
  struct Case {
    const char* member;  // the set-config member, as JSON
    const char* section;
    const char* dump_key;
    const char* dump_value;  // printed JSON value
  };
  // Cases run in order on one terminal, so the server_ip row expects the port 7000 left by the row
  // before it.
  const Case cases[] = {
      {R"("low_power":0)", "[CFG_SYS]:", "set_lamp", "0"},
      {R"("low_power_trigger_time":120)", "[CFG_SYS]:", "set_lamp_time", "120"},
      {R"("fire_alarm":1)", "[CFG_SYS]:", "fire_alarm", "1"},
      {R"("prevent_demolition":1)", "[CFG_SYS]:", "prevent_demolition", "1"},
      {R"("dev_name":"Tür Ost")", "[CFG_SYS]:", "dev_name", R"("Tür Ost")"},
      {R"("autogetip":0)", "[CFG_CONFIG]:", "cfg_autogetip", "0"},
      {R"("ip":"127.0.0.77")", "[CFG_CONFIG]:", "cfg_ip", R"("127.0.0.77")"},
      {R"("netmask":"255.255.255.0")", "[CFG_CONFIG]:", "cfg_netmask", R"("255.255.255.0")"},
      {R"("gateway":"127.0.0.254")", "[CFG_CONFIG]:", "cfg_gateway", R"("127.0.0.254")"},
      {R"("dns1":"127.0.1.1")", "[CFG_CONFIG]:", "cfg_dns1", R"("127.0.1.1")"},
      {R"("dns2":"127.0.1.2")", "[CFG_CONFIG]:", "cfg_dns2", R"("127.0.1.2")"},
      {R"("pass_image_switch":0)", "[CFG_CONFIG]:", "pass_image_switch", "0"},
      {R"("pass_record_switch":0)", "[CFG_CONFIG]:", "pass_record_switch", "0"},
      {R"("recognition_switch":0)", "[CFG_CONFIG]:", "recognition_switch", "0"},
      {R"("ic_pass_record":0)", "[CFG_CONFIG]:", "ic_pass_record", "0"},
      {R"("register_code_switch":1)", "[CFG_CONFIG]:", "register_code_switch", "1"},
      {R"("device_music_size":5)", "[CFG_CONFIG]:", "device_music_size", "5"},
      {R"("ic_read_type":2)", "[CFG_CONFIG]:", "ic_read_type", "2"},
      {R"("name_display_keep_time":800)", "[CFG_CONFIG]:", "name_display_keep_time", "800"},
      {R"("open_door_type":7)", "[CFG_CONFIG]:", "open_door_type", "7"},
      {R"("stranger_switch":0)", "[CFG_CONFIG]:", "stranger_switch", "0"},
      {R"("camera_detect_type":1)", "[CFG_CONFIG]:", "camera_detect_type", "1"},
      {R"("live_type":4)", "[CFG_CONFIG]:", "live_type", "4"},
      {R"("upload_image_type":1)", "[CFG_CONFIG]:", "upload_image_type", "1"},
      {R"("mask_flag":2)", "[CFG_CONFIG]:", "mask_flag", "2"},
      {R"("server_port":7000)", "[CFG_SERVER_IP]:", "server_host", R"("tcp://192.168.1.100:7000")"},
      {R"("server_ip":"srv.example")", "[CFG_SERVER_IP]:", "server_host",
       R"("tcp://srv.example:7000")"},
  };
  int seq = 0;
  // The first dump is the baseline; each pass compares against the dump of the pass before.
  std::string previous = ReadDump(client);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    // Each case is sent alone as a one-member object with a fresh seq.
    const std::string config = std::string("{") + c.member + "}";
    ASSERT_EQ(Exchange(client, SetConfigRequest(config.c_str(), seq)), Saved(seq));
    ++seq;
    const std::string dump = ReadDump(client);

    // The dump is the previous one with exactly this key's value replaced.
    const size_t section = previous.find(c.section);
    ASSERT_NE(section, std::string::npos);
    const std::string key = std::string("\"") + c.dump_key + "\":";
    // The value begins right after the key's colon and ends at the next ',' or '}', so expected
    // values must hold neither; for example '"set_lamp":1,' gives the one-character value 1,
    // replaced by 0 in the first case.
    const size_t value_start = previous.find(key, section) + key.size();
    const size_t value_end = previous.find_first_of(",}", value_start + 1);
    ASSERT_NE(value_end, std::string::npos);
    std::string expected = previous;
    expected.replace(value_start, value_end - value_start, c.dump_value);
    // Equality with the edited copy shows both the new value and that nothing else in the dump
    // moved.
    EXPECT_EQ(dump, expected);
    previous = dump;
  }
}

TEST(SimConfig, MembersTheDumpDoesNotReportStayOutOfIt) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  TerminalClient client(sim.Host(), sim.Port());
  // Known members the dump does not show, plus an unknown one, are accepted and leave the dump at
  // its factory values.
  const char* config = R"({"timezone":-3,"temp_warning_value":36.5,"3rd_record_url":"http://a/b",)"
                       R"("set_config_by_qr_switch":1,"something_new":4})";
  ASSERT_EQ(Exchange(client, SetConfigRequest(config, 0)), Saved(0));
  EXPECT_EQ(ReadDump(client), kFactoryDump);
}

// A port far beyond any real one shows every digit the terminal holds, not
// the first 31 of them (a different number).
TEST(SimConfig, AHugeServerPortShowsEveryDigit) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  TerminalClient client(sim.Host(), sim.Port());
  // 1e40 as a JSON number is a double, whose exact value is the 41-digit integer expected below.
  ASSERT_EQ(Exchange(client, SetConfigRequest(R"({"server_port":1e40})", 0)), Saved(0));
  const std::string server =
      R"([CFG_SERVER_IP]: {"server_host":"tcp://192.168.1.100:10000000000000000303786028427003666890752"})";
  EXPECT_EQ(ReadDump(client), server + "\n" + kFactorySys + "\n" + kFactoryConfig);
}

// Names are matched without regard to case, and a later member wins over an earlier one.
TEST(SimConfig, AMemberInAnyCaseReplacesTheStoredOneAndTheLastOneWins) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  TerminalClient client(sim.Host(), sim.Port());
  // Both spellings of dev_name sit in one request and the later 'second' is stored; the next
  // request's 'third' and fire_ALARM 0 then replace those, and LOW_POWER 0 sets set_lamp.
  ASSERT_EQ(Exchange(client, SetConfigRequest(R"({"Dev_Name":"first","DEV_NAME":"second",)"
                                              R"("Fire_Alarm":1})",
                                              0)),
            Saved(0));
  ASSERT_EQ(Exchange(client, SetConfigRequest(R"({"fire_ALARM":0,"dev_name":"third"})", 1)),
            Saved(1));
  ASSERT_EQ(Exchange(client, SetConfigRequest(R"({"LOW_POWER":0})", 2)), Saved(2));
  EXPECT_EQ(ReadDump(client),
            kFactoryServer + "\n" +
                R"([CFG_SYS]: {"dev_name":"third","prevent_demolition":0,"fire_alarm":0,)"
                R"("set_lamp":0,"set_lamp_time":30})" +
                "\n" + kFactoryConfig);
}

TEST(SimConfig, FactoryResetRestoresTheFactoryConfigurationBeforeTheOtherMembers) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  TerminalClient client(sim.Host(), sim.Port());
  // Moves dev_name and mask_flag off their factory values so the reset has something to undo.
  ASSERT_EQ(Exchange(client, SetConfigRequest(R"({"dev_name":"x","mask_flag":2})", 0)), Saved(0));
  // dev_reset restores the factory sections before server_port 7001 is applied, so only the port
  // differs from the factory dump.
  ASSERT_EQ(Exchange(client, SetConfigRequest(R"({"dev_reset":1,"server_port":7001})", 1)),
            Saved(1));
  EXPECT_EQ(ReadDump(client), R"([CFG_SERVER_IP]: {"server_host":"tcp://192.168.1.100:7001"})"
                              "\n" +
                                  kFactorySys + "\n" + kFactoryConfig);
}

TEST(SimConfig, SplitDumpSendsThreeMessagesWithTheServerSectionLast) {
  SimProcess sim({"--listen", "127.0.0.1:0", "--split-dump"});
  TerminalClient client(sim.Host(), sim.Port());
  // Each section arrives as its own message, system and config first, so a reader must collect all
  // three before it has the whole dump.
  client.SendMessage(CommandRequest("readconfig", 0));
  EXPECT_EQ(client.ReceiveMessage(), kFactorySys);
  EXPECT_EQ(client.ReceiveMessage(), kFactoryConfig);
  EXPECT_EQ(client.ReceiveMessage(), kFactoryServer);
  // Nothing else belongs to that answer: the next message answers the next request.
  EXPECT_EQ(Exchange(client, CommandRequest("readss_sn", 1)),
            R"({"type":"set_config_rsp","seq":1,"code":0,"msg":"ok","ss_sn":"OVSS127000000001"})");
}

TEST(SimConfig, FailCodeRefusesSetConfigAndStoresNothing) {
  // --fail-code 3 makes the set_config_req answer carry code 3 with 'config not saved'.
  SimProcess sim({"--listen", "127.0.0.1:0", "--fail-code", "3"});
  TerminalClient client(sim.Host(), sim.Port());
  EXPECT_EQ(Exchange(client, SetConfigRequest(R"({"server_port":9000,"server_ip":"1.2.3.4"})", 8)),
            R"({"type":"set_config_rsp","seq":8,"code":3,"msg":"config not saved"})");
  // The dump is unchanged: neither server_port nor server_ip was stored.
  EXPECT_EQ(ReadDump(client), kFactoryDump);
  // Queries are not set-config answers: they still succeed.
  EXPECT_EQ(Exchange(client, CommandRequest("readmac", 9)),
            R"({"type":"set_config_rsp","seq":9,"code":0,"msg":"ok","mac":"02:4F:56:00:00:01"})");
}

// The bulk worker reads the set-config answer with one receive of at most 255 bytes.
TEST(SimConfig, SetConfigAnswerFitsTheBulkWorkersSingleReceive) {
  // The most negative int code and the largest int seq make both numbers as long as they get,
  // together with the longer failure message.
  SimProcess sim({"--listen", "127.0.0.1:0", "--fail-code", "-2147483648"});
  TerminalClient client(sim.Host(), sim.Port());
  const std::string answer =
      Exchange(client, SetConfigRequest(R"({"server_port":9000})", 2147483647));
  EXPECT_EQ(
      answer,
      R"({"type":"set_config_rsp","seq":2147483647,"code":-2147483648,"msg":"config not saved"})");
  // The +1 counts the zero byte that ends each message, so the answer and its terminator fit in
  // 255 bytes.
  EXPECT_LT(answer.size() + 1, 256u);
}

}  // namespace
}  // namespace ovtest
