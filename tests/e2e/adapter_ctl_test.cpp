// ovconfigctl's protocol adapter and language commands against ovterminal-sim:
// the bytes that reach the terminal, what is printed, and the refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/ctl_case.h"
#include "common/fifo.h"
#include "common/file_helpers.h"
#include "common/run_program.h"
#include "common/sim_process.h"
#include "common/wire_text.h"

namespace {

using namespace std::chrono_literals;
using ovtest::CtlCase;
using ovtest::CtlPath;
using ovtest::ProgramResult;
using ovtest::RunProgram;
using ovtest::SimProcess;
using ovtest::StringMember;
using ovtest::TempDir;
using ovtest::WriteFileBytes;

std::string Nul() {
  return std::string(1, '\0');
}

std::string Request(const std::string& type, const std::vector<std::string>& members) {
  return ovtest::RequestWire(type, 0, members) + Nul();
}

// Every byte value, in a pattern that repeats only every 64 KiB.
std::string PackageBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>(i * 7 + i / 256);
  return bytes;
}

// zlib.crc32 of PackageBytes(1048575).
constexpr const char* kLargestCrc = "b4e961fd";

class AdapterCtlTest : public testing::TestWithParam<CtlCase> {};

TEST_P(AdapterCtlTest, SendsWhatThePageSendsAndPrintsTheAnswer) {
  const ovtest::RecordedCtlRun run = ovtest::RunCtlAgainstRecordingSim({}, GetParam().commandLine);
  const ProgramResult& result = run.result;
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, GetParam().printed);
  EXPECT_EQ(run.received, GetParam().received);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, AdapterCtlTest,
    testing::Values(
        CtlCase{
            "protocol_by_index",
            {"set-proto", "--protocol", "3"},
            Request("set_adaptation_proto_req", {StringMember("proto_name", "proto_zaviza_bimawen"),
                                                 StringMember("3rd_name", "3rd_default")}),
            "{\"type\":\"set_adaptation_proto_rsp\",\"seq\":0,\"code\":0,\"proto_name\":"
            "\"proto_zaviza_bimawen\",\"3rd_name\":\"3rd_default\"}\n"},
        CtlCase{"protocol_by_name",
                {"set-proto", "--protocol=proto_3rd_public"},
                Request("set_adaptation_proto_req", {StringMember("proto_name", "proto_3rd_public"),
                                                     StringMember("3rd_name", "3rd_public")}),
                "{\"type\":\"set_adaptation_proto_rsp\",\"seq\":0,\"code\":0,\"proto_name\":"
                "\"proto_3rd_public\",\"3rd_name\":\"3rd_public\"}\n"},
        // Given twice, the last one counts, as for every option.
        CtlCase{"protocol_given_twice",
                {"set-proto", "--protocol", "3", "--protocol", "4"},
                Request("set_adaptation_proto_req", {StringMember("proto_name", "proto_zaza_f800"),
                                                     StringMember("3rd_name", "3rd_default")}),
                "{\"type\":\"set_adaptation_proto_rsp\",\"seq\":0,\"code\":0,\"proto_name\":"
                "\"proto_zaza_f800\",\"3rd_name\":\"3rd_default\"}\n"},
        CtlCase{
            "wiegand",
            {"set-proto", "--wiegand"},
            Request("set_adaptation_proto_req", {StringMember("proto_name", "proto_orvane_master"),
                                                 StringMember("3rd_name", "3rd_weigen")}),
            "{\"type\":\"set_adaptation_proto_rsp\",\"seq\":0,\"code\":0,\"proto_name\":"
            "\"proto_orvane_master\",\"3rd_name\":\"3rd_weigen\"}\n"},
        CtlCase{"language_by_index",
                {"set-language", "1"},
                Request("set_language_req", {StringMember("language_name", "language_english")}),
                "{\"type\":\"set_language_rsp\",\"seq\":0,\"code\":0,\"language_name\":"
                "\"language_english\"}\n"},
        CtlCase{"language_by_name",
                {"set-language", "language_3rd"},
                Request("set_language_req", {StringMember("language_name", "language_3rd")}),
                "{\"type\":\"set_language_rsp\",\"seq\":0,\"code\":0,\"language_name\":"
                "\"language_3rd\"}\n"},
        CtlCase{
            "wifi_plain",
            {"wifi", "office-5G", "WPA2PSK", "s3cret"},
            Request("shell_cmd",
                    {StringMember("cmd", "/customer/start_wifi3.sh office-5G WPA2PSK s3cret&")}),
            "/customer/start_wifi3.sh office-5G WPA2PSK s3cret&\n"
            "{\"type\":\"shell_cmd_rsp\",\"seq\":0,\"code\":0,\"words\":[\"/customer/"
            "start_wifi3.sh\",\"office-5G\",\"WPA2PSK\",\"s3cret\"],\"background\":true}\n"},
        // Typed in UTF-8, sent in the code page, shown again in UTF-8.
        CtlCase{"wifi_quoted",
                {"wifi", "咖啡店; reboot", "", "it's"},
                Request("shell_cmd", {StringMember("cmd",
                                                   "/customer/start_wifi3.sh "
                                                   "'\xBF\xA7\xB7\xC8\xB5\xEA; reboot' '' "
                                                   "'it'\\\\''s'&")}),
                "/customer/start_wifi3.sh '咖啡店; reboot' '' 'it'\\''s'&\n"
                "{\"type\":\"shell_cmd_rsp\",\"seq\":0,\"code\":0,\"words\":[\"/customer/"
                "start_wifi3.sh\",\"咖啡店; reboot\",\"\",\"it's\"],\"background\":true}\n"}),
    [](const testing::TestParamInfo<CtlCase>& info) { return info.param.name; });

TEST(AdapterCtl, UploadsReachTheTerminalByteForByte) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.0.0.1:0", "--record", record});
  const std::string largest = PackageBytes(1048575);
  WriteFileBytes(dir.File("app.zip"), largest);
  WriteFileBytes(dir.File("ui.zip"), "");
  ASSERT_EQ(chmod(dir.File("app.zip").c_str(), 0444), 0);

  ProgramResult app = RunProgram(CtlPath(), {"--terminal", sim.Address(), "--wait", "2000",
                                             "upload-app", dir.File("app.zip")});
  EXPECT_EQ(app.exitStatus, 0) << app.err;
  EXPECT_EQ(app.err, "");
  // zlib.crc32 of the bytes above.
  EXPECT_EQ(app.out,
            "{\"type\":\"update_3rd_app_rsp\",\"seq\":0,\"code\":0,\"size\":1048575,"
            "\"crc32\":\"" +
                std::string(kLargestCrc) + "\"}\n");
  ProgramResult ui = RunProgram(
      CtlPath(), {"--terminal", sim.Address(), "--wait", "500", "upload-ui", dir.File("ui.zip")});
  EXPECT_EQ(ui.exitStatus, 0) << ui.err;
  EXPECT_EQ(ui.out,
            "{\"type\":\"update_ui_res_rsp\",\"seq\":0,\"code\":0,\"size\":0,"
            "\"crc32\":\"00000000\"}\n");

  const std::string received = ovtest::ReadFileBytes(record);
  const std::string uiRequest = Request("update_ui_res", {StringMember("data", "")});
  ASSERT_GT(received.size(), uiRequest.size());
  EXPECT_EQ(received.substr(received.size() - uiRequest.size()), uiRequest);
  // The request around the file's 1,398,100 Base64 characters; the terminal's
  // size and checksum above show that they are the file's.
  const std::string appRequest = received.substr(0, received.size() - uiRequest.size());
  const std::string emptyApp = Request("update_3rd_app", {StringMember("data", "")});
  const std::string head = emptyApp.substr(0, emptyApp.size() - 4);  // up to the data's quote
  const std::string tail = emptyApp.substr(emptyApp.size() - 4);     // "\"\n}" and the NUL
  EXPECT_EQ(appRequest.size(), emptyApp.size() + 1398100);
  EXPECT_EQ(appRequest.substr(0, head.size()), head);
  EXPECT_EQ(appRequest.substr(appRequest.size() - tail.size()), tail);
}

struct RefusalCase {
  const char* name;
  std::vector<std::string> commandLine;  // after --terminal
  std::string err;                       // "DIR" stands for the test's folder
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.name;
}

class AdapterCtlRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(AdapterCtlRefusalTest, ExitsTwoWithTheMessageAndSendsNothing) {
  TempDir dir;
  WriteFileBytes(dir.File("big.zip"), std::string(1048576, 'x'));
  ASSERT_TRUE(ovtest::MakeFifo(dir.File("pipe.zip")));
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.0.0.1:0", "--record", record});
  std::vector<std::string> args = {"--terminal", sim.Address()};
  for (std::string argument : GetParam().commandLine) {
    if (argument.rfind("DIR", 0) == 0)
      argument = dir.Path() + argument.substr(3);
    args.push_back(argument);
  }
  ProgramResult result = RunProgram(CtlPath(), args, 10s);
  std::string err = GetParam().err;
  if (const size_t at = err.find("DIR"); at != std::string::npos)
    err.replace(at, 3, dir.Path());
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.err, err);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ovtest::ReadFileBytes(record), "");
}

INSTANTIATE_TEST_SUITE_P(
    Refused, AdapterCtlRefusalTest,
    testing::Values(
        RefusalCase{
            "missing_package",
            {"upload-app", "DIR/missing.zip"},
            "ovconfigctl: DIR/missing.zip: res file open failed (No such file or directory)\n"},
        RefusalCase{"package_of_one_mebibyte",
                    {"upload-ui", "DIR/big.zip"},
                    "ovconfigctl: DIR/big.zip: res file is more than 1MB\n"},
        RefusalCase{"fifo_as_package",
                    {"upload-app", "DIR/pipe.zip"},
                    "ovconfigctl: DIR/pipe.zip: res file open failed (not a regular file)\n"},
        RefusalCase{"folder_as_package",
                    {"upload-ui", "DIR"},
                    "ovconfigctl: DIR: res file open failed (not a regular file)\n"},
        RefusalCase{"wifi_name_of_64_bytes",
                    {"wifi", std::string(64, 'n'), "WPA", "pw"},
                    "ovconfigctl: wifi network name is more than 63 bytes, nothing sent\n"},
        RefusalCase{"wifi_encryption_of_16_bytes",
                    {"wifi", "n", std::string(16, 'e'), "pw"},
                    "ovconfigctl: wifi encryption type is more than 15 bytes, nothing sent\n"},
        // 32 characters of two bytes each in the code page.
        RefusalCase{"wifi_password_of_64_code_page_bytes",
                    {"wifi", "n", "WPA",
                     "密码密码密码密码密码密码密码密码密码密码密码密码密码密码密码密码"},
                    "ovconfigctl: wifi password is more than 63 bytes, nothing sent\n"},
        RefusalCase{"protocol_out_of_range",
                    {"set-proto", "--protocol", "6"},
                    "ovconfigctl: '--protocol' takes 0 to 5 or a protocol name such as "
                    "proto_green_server, not '6' (see ovconfigctl --help)\n"},
        RefusalCase{"protocol_without_value",
                    {"set-proto", "--protocol"},
                    "ovconfigctl: option '--protocol' needs a value (see ovconfigctl --help)\n"},
        RefusalCase{"protocol_unknown_option",
                    {"set-proto", "--wiegand", "--fast"},
                    "ovconfigctl: unknown option '--fast' (see ovconfigctl --help)\n"},
        RefusalCase{"protocol_and_wiegand",
                    {"set-proto", "--protocol", "4", "--wiegand"},
                    "ovconfigctl: options '--protocol' and '--wiegand' cannot go together (see "
                    "ovconfigctl --help)\n"},
        RefusalCase{"protocol_nothing_chosen",
                    {"set-proto"},
                    "ovconfigctl: usage: ovconfigctl [options] set-proto [--protocol N|NAME] "
                    "[--wiegand] (see ovconfigctl --help)\n"},
        RefusalCase{"language_unknown",
                    {"set-language", "english"},
                    "ovconfigctl: set-language takes 0 to 2 or a language name such as "
                    "language_chinese, not 'english' (see ovconfigctl --help)\n"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
