// The configuration round trip through ovconfigctl against ovterminal-sim:
// get-config, an edit of the file, set-config, and get-config again.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "common/file_helpers.h"
#include "common/run_program.h"
#include "common/sim_factory.h"
#include "common/sim_process.h"
#include "common/wire_text.h"

namespace {

using ovtest::CtlPath;
using ovtest::ProgramResult;
using ovtest::RunProgram;
using ovtest::SimProcess;
using ovtest::TempDir;
using ovtest::WriteFileBytes;

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

// What set-config sends for that form with the server address and the volume changed.
std::string EditedRequest(const std::string& last) {
  return ovtest::SetConfigWire(0, ovtest::FactoryConfigMembers(last, "10.1.2.3", 55)) +
         std::string(1, '\0');
}

std::string ReadConfigRequest() {
  return ovtest::CommandWire("readconfig", 0) + std::string(1, '\0');
}

void RoundTrip(const SimProcess& sim, int terminal, const std::string& record,
               const std::string& last) {
  TempDir dir;
  const std::string form = dir.File("f.json");
  const std::string address = sim.Address(terminal);

  ProgramResult got = RunProgram(CtlPath(), {"--terminal", address, "get-config", "--out", form});
  ASSERT_EQ(got.exitStatus, 0) << got.err;
  EXPECT_EQ(got.out, "");
  ASSERT_EQ(ovtest::ReadFileBytes(form), ovtest::FactoryDefaultsForm("127.0.0." + last));

  std::string edited = Replace(ovtest::ReadFileBytes(form), "\"192.168.1.100\"", "\"10.1.2.3\"");
  edited =
      Replace(edited, "\"edit_device_music_size\":\t\"80\"", "\"edit_device_music_size\":\t\"55\"");
  WriteFileBytes(form, edited);

  ProgramResult set = RunProgram(CtlPath(), {"--terminal", address, "set-config", form});
  ASSERT_EQ(set.exitStatus, 0) << set.err;
  EXPECT_EQ(set.out,
            "{\n\t\"type\":\t\"set_config_rsp\",\n\t\"seq\":\t0,\n\t\"code\":\t0,\n\t\"msg\":"
            "\t\"success\"\n}\n");
  EXPECT_EQ(ovtest::ReadFileBytes(record), ReadConfigRequest() + EditedRequest(last));

  // The terminal now reports what was sent.
  ProgramResult again = RunProgram(CtlPath(), {"--terminal", address, "get-config"});
  ASSERT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_EQ(again.out, edited);
}

TEST(ConfigRoundTrip, GetEditSetGetAgainstOneTerminal) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.0.0.1:0", "--record", record});
  RoundTrip(sim, 0, record, "1");
}

TEST(ConfigRoundTrip, GetEditSetGetAgainstTheSecondOfThree) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.0.0.21:0", "--count", "3", "--record", record, "--split-dump"},
                 3);
  RoundTrip(sim, 1, record, "22");
}

struct RefusedForm {
  const char* name;
  std::string json;
  std::string message;
};

void PrintTo(const RefusedForm& c, std::ostream* out) {
  *out << c.name;
}

class SetConfigRefusalTest : public testing::TestWithParam<RefusedForm> {};

TEST_P(SetConfigRefusalTest, RefusedFormIsNotSent) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.0.0.1:0", "--record", record});
  WriteFileBytes(dir.File("f.json"), GetParam().json);
  ProgramResult result =
      RunProgram(CtlPath(), {"--terminal", sim.Address(), "set-config", dir.File("f.json")});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.err, GetParam().message);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ovtest::ReadFileBytes(record), "");
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SetConfigRefusalTest,
    testing::Values(
        RefusedForm{"NoPort", R"({"edit_device_name": "x"})", "server port is invalid\n"},
        RefusedForm{
            "BadStaticAddress",
            R"({"edit_server_port": "80", "checkbox_static_ip": 1, "edit_device_ip": "10.0.0.256",
                                    "edit_device_name": "x"})",
            "device ip is invalid\n"},
        RefusedForm{"NameTooLong",
                    R"({"edit_server_port": "80", "checkbox_auto_ip": 1,
                "edit_device_name": "abcdefghijklmnopqrstuvwxyz012345"})",
                    "device name is invalid\n"},
        // Neither address box ticked: the address goes out, so it is checked.
        RefusedForm{"NoAddressModeAndNoAddress",
                    R"({"edit_server_port": "80", "edit_device_name": "Gate"})",
                    "device ip is invalid\n"}),
    [](const testing::TestParamInfo<RefusedForm>& info) { return info.param.name; });

TEST(SetConfig, FileThatIsNotJsonIsBadUsage) {
  TempDir dir;
  WriteFileBytes(dir.File("f.json"), "port = 80");
  ProgramResult result = RunProgram(CtlPath(), {"set-config", dir.File("f.json")});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.err, "ovconfigctl: " + dir.File("f.json") + ": holds no JSON object\n");
}

TEST(SetConfig, AnswerWithAnotherCodeExitsOne) {
  TempDir dir;
  SimProcess sim({"--listen", "127.0.0.1:0", "--fail-code", "4"});
  WriteFileBytes(
      dir.File("f.json"),
      R"({"edit_server_port": "80", "checkbox_auto_ip": 1, "edit_device_name": "Gate"})");
  ProgramResult result =
      RunProgram(CtlPath(), {"--terminal", sim.Address(), "set-config", dir.File("f.json")});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out,
            "{\n\t\"type\":\t\"set_config_rsp\",\n\t\"seq\":\t0,\n\t\"code\":\t4,\n\t\"msg\":"
            "\t\"failed\"\n}\n");
}

TEST(SetConfig, NoAnswerWithinTheWaitExitsOne) {
  TempDir dir;
  SimProcess sim({"--listen", "127.0.0.1:0", "--silent"});
  WriteFileBytes(
      dir.File("f.json"),
      R"({"edit_server_port": "80", "checkbox_auto_ip": 1, "edit_device_name": "Gate"})");
  ProgramResult result = RunProgram(
      CtlPath(), {"--terminal", sim.Address(), "--wait", "300", "set-config", dir.File("f.json")});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "ovconfigctl: no answer within 300 ms\n");
}

TEST(SetConfig, MissingFileIsBadUsage) {
  ProgramResult result = RunProgram(CtlPath(), {"set-config", "/nonexistent/f.json"});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.err, "ovconfigctl: /nonexistent/f.json: No such file or directory\n");
}

TEST(GetConfig, NoDumpExitsOneAndWritesNothing) {
  TempDir dir;
  SimProcess sim({"--listen", "127.0.0.1:0", "--silent"});
  ProgramResult result = RunProgram(CtlPath(), {"--terminal", sim.Address(), "--wait", "300",
                                                "get-config", "--out", dir.File("f.json")});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "ovconfigctl: no configuration dump came within 300 ms\n");
  EXPECT_EQ(ovtest::ReadFileBytes(dir.File("f.json")), "");
}

TEST(GetConfig, ExistingOutputFileIsReplacedWhole) {
  TempDir dir;
  SimProcess sim({"--listen", "127.0.0.1:0"});
  WriteFileBytes(dir.File("f.json"), std::string(10000, 'x'));
  ProgramResult result = RunProgram(
      CtlPath(), {"--terminal", sim.Address(), "get-config", "--out=" + dir.File("f.json")});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(ovtest::ReadFileBytes(dir.File("f.json")), ovtest::FactoryDefaultsForm("127.0.0.1"));
}

}  // namespace
