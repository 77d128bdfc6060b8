// Texts the terminal would not get as typed: ovconfigctl refuses them before it
// connects, with exit 2 and the character named, and the terminal receives
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "common/run_program.h"
#include "common/sim_process.h"

namespace {

using ovtest::CtlPath;
using ovtest::ProgramResult;
using ovtest::RunProgram;
using ovtest::SimProcess;
using ovtest::TempDir;

// Shared by the emoji cases whose error names the character: each expectation puts the argument's
// name in front of it, such as "LINE: " or "TAG: ", and a newline after it.
constexpr const char* kEmojiNotInCodePage =
    "\"\xF0\x9F\x98\x80\" (U+1F600) cannot be written in the terminal's code page.";

// One refused text: the command as typed, the exact standard error expected, and an optional form
// file for set-config.
struct RefusedTextCase {
  const char* name;
  // "TERMINAL" is replaced with the address under test and "FORM" with the path of the written
  // form file; every other word is passed unchanged.
  std::vector<std::string> commandLine;  // after --terminal ADDRESS; "TERMINAL" stands for it
  std::string err;
  // Empty for each command that takes no form. Only a non-empty value is written to disk, so the
  // form file exists only for the set-config cases.
  std::string form;  // the contents of FORM.json, when the command line names it
};

// Lets gtest show a failing parameter by its name rather than by its fields, several of which hold
// raw non-ASCII bytes.
void PrintTo(const RefusedTextCase& c, std::ostream* out) {
  *out << c.name;
}

class CtlRefusedTextTest : public testing::TestWithParam<RefusedTextCase> {};

// The same command is run twice and must fail the same way both times, so the refusal cannot
// depend on whether a connection succeeds.
TEST_P(CtlRefusedTextTest, ExitsTwoNamingTheCharacterAndSendsNothing) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  const std::string formPath = dir.File("form.json");
  if (!GetParam().form.empty())
    ovtest::WriteFileBytes(formPath, GetParam().form);
  // --record makes the simulator write each byte it receives to this file, which must still be
  // empty after both runs.
  SimProcess sim({"--listen", "127.0.0.1:0", "--record", record});
  // Against the terminal, and against an address where nothing listens: the
  // refusal needs no connection.
  for (const std::string& terminal : {sim.Address(), std::string("127.0.0.9:1")}) {
    // Tags each failed expectation with the address it came from, since the loop body runs once
    // per address.
    SCOPED_TRACE(terminal);
    std::vector<std::string> args = {"--terminal", terminal, "--wait", "300"};
    // The command's own words follow the common options, with placeholders substituted.
    for (const std::string& word : GetParam().commandLine)
      args.push_back(word == "TERMINAL" ? terminal : word == "FORM" ? formPath : word);
    const ProgramResult result = RunProgram(CtlPath(), args);
    EXPECT_EQ(result.exitStatus, 2);
    std::string err = GetParam().err;
    // Only the set-config messages contain "FORM:". Replacing its four letters keeps the colon, so
    // "ovconfigctl: FORM: edit_server_ip: ..." becomes "ovconfigctl: <path of form.json>:
    // edit_server_ip: ...". Argument names such as LINE or TAG are left as they stand.
    if (const size_t form = err.find("FORM:"); form != std::string::npos)
      err.replace(form, 4, formPath);
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(result.out, "");
  }
  // Checked after both runs: no byte of any refused request reached the simulator.
  EXPECT_EQ(ovtest::ReadFileBytes(record), "");
}

// The two set-config cases give a field a byte that is not UTF-8. The message shows it as U+FFFD,
// and the complaint differs between the server address (code page) and the device name (UTF-8).
// The invalid shell line is named by its first word and the bad byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, CtlRefusedTextTest,
    testing::Values(
        RefusedTextCase{"ShellPipeTrailByte",
                        {"shell", "echo \xE6\x9D\xB1reboot"},
                        "ovconfigctl: LINE: \"\xE6\x9D\xB1\" (U+6771) ends in the byte 0x7C \"|\" "
                        "in the terminal's code page, which the terminal's shell would read as a "
                        "command character.\n",
                        ""},
        RefusedTextCase{"ShellBackslashTrailByte",
                        {"shell", "ls \xE6\xB7\xBA"},
                        "ovconfigctl: LINE: \"\xE6\xB7\xBA\" (U+6DFA) ends in the byte 0x5C \"\\\" "
                        "in the terminal's code page, which the terminal's shell would read as a "
                        "command character.\n",
                        ""},
        RefusedTextCase{"ShellBackquoteTrailByte",
                        {"shell", "x \xE5\x98\xB8"},
                        "ovconfigctl: LINE: \"\xE5\x98\xB8\" (U+5638) ends in the byte 0x60 \"`\" "
                        "in the terminal's code page, which the terminal's shell would read as a "
                        "command character.\n",
                        ""},
        RefusedTextCase{"ShellEmoji",
                        {"shell", "echo \xF0\x9F\x98\x80"},
                        std::string("ovconfigctl: LINE: ") + kEmojiNotInCodePage + "\n",
                        ""},
        RefusedTextCase{"ShellInvalidUtf8",
                        {"shell", "echo \xFF\xFE"},
                        "ovconfigctl: \"echo ...\": byte 0xFF is not UTF-8 text and cannot be "
                        "written in the terminal's code page\n",
                        ""},
        RefusedTextCase{"TagEmoji",
                        {"tag", "open", "FT\xF0\x9F\x98\x80", "--core"},
                        std::string("ovconfigctl: TAG: ") + kEmojiNotInCodePage + "\n",
                        ""},
        RefusedTextCase{"WifiEmojiInTheName",
                        {"wifi", "caf\xC3\xA9\xF0\x9F\x98\x80", "WPA", "\xC3\xB1\xE2\x82\xAC"},
                        std::string("ovconfigctl: SSID: ") + kEmojiNotInCodePage + "\n",
                        ""},
        RefusedTextCase{"WifiNTildeInThePassword",
                        {"wifi", "caf\xC3\xA9", "WPA", "\xC3\xB1\xE2\x82\xAC"},
                        "ovconfigctl: PASSWORD: \"\xC3\xB1\" (U+00F1) cannot be written in the "
                        "terminal's code page.\n",
                        ""},
        RefusedTextCase{
            "SaveServerEmoji",
            {"save-server", "--server", "10.0.0.\xF0\x9F\x98\x80", "--port", "80", "TERMINAL"},
            std::string("ovconfigctl: --server: ") + kEmojiNotInCodePage + "\n",
            ""},
        RefusedTextCase{"SetConfigUnreadableServer",
                        {"set-config", "FORM"},
                        "ovconfigctl: FORM: edit_server_ip: \"\xEF\xBF\xBD\" (U+FFFD) cannot be "
                        "written in the terminal's code page.\n",
                        "{\"edit_server_port\": \"80\", \"checkbox_auto_ip\": 1, "
                        "\"edit_server_ip\": \"10.0.0.\xFF\", \"edit_device_name\": \"Gate\"}"},
        RefusedTextCase{"SetConfigUnreadableName",
                        {"set-config", "FORM"},
                        "ovconfigctl: FORM: edit_device_name: \"\xEF\xBF\xBD\" (U+FFFD) cannot be "
                        "sent faithfully in UTF-8.\n",
                        "{\"edit_server_port\": \"80\", \"checkbox_auto_ip\": 1, "
                        "\"edit_device_name\": \"Gate\xFF\"}"}),
    [](const testing::TestParamInfo<RefusedTextCase>& info) { return info.param.name; });

}  // namespace
