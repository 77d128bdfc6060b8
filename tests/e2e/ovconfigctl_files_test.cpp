// ovconfigctl with files and addresses that are not what they seem: a form
// file that is a FIFO or too large, an output that is a device, a FIFO or the
// program's own standard output, an address with a long host part.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/fifo.h"
#include "common/file_helpers.h"
#include "common/loopback.h"
#include "common/run_program.h"
#include "common/sim_process.h"
#include "common/wire_text.h"

namespace {

using namespace std::chrono_literals;
using ovtest::CtlPath;
using ovtest::LinkTarget;
using ovtest::ProgramResult;
using ovtest::RunProgram;
using ovtest::SimProcess;
using ovtest::TempDir;
using ovtest::WriteFileBytes;

// lstat is used instead of stat so that a symbolic link reports S_IFLNK rather than the type of
// what it points at; on failure the expectation fails and the zeroed info yields type 0.
mode_t TypeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & S_IFMT;
}

// --- set-config FORM: each unreadable form said as it is -------------------

struct FormFileCase {
  const char* name;
  // Makes what stands at the path in dir and returns the path.
  std::function<std::string(const TempDir&)> make;
  std::string reason;  // after "ovconfigctl: PATH: "
};

// Lets GoogleTest print only the case name for a failing parameter, since the std::function member
// has no readable form.
void PrintTo(const FormFileCase& c, std::ostream* out) {
  *out << c.name;
}

class SetConfigFormFileTest : public testing::TestWithParam<FormFileCase> {};

TEST_P(SetConfigFormFileTest, ExitsTwoWithTheTrueReasonAndSendsNothing) {
  // The simulator records every byte it receives into record, so an empty file afterwards proves
  // nothing was sent.
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.0.0.1:0", "--record", record});
  const std::string path = GetParam().make(dir);
  // The 10 s limit together with the timedOut check below turns a program that blocks on the path
  // into a failed test rather than a hung one.
  const ProgramResult result =
      RunProgram(CtlPath(), {"--terminal", sim.Address(), "set-config", path}, 10s);
  EXPECT_FALSE(result.timedOut) << "waited on " << path;
  EXPECT_EQ(result.exitStatus, 2);
  // The whole of stderr must be this single line, so any extra warning or a different wording
  // fails the case.
  EXPECT_EQ(result.err, "ovconfigctl: " + path + ": " + GetParam().reason + "\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ovtest::ReadFileBytes(record), "");
}

// A valid form padded to size bytes.
std::string FormOfSize(size_t size) {
  // The last two characters are the closing quote of the pad value and the brace, so padding is
  // inserted inside the pad string and the JSON stays valid. Precondition: size is at least
  // frame.size(), and the result is then exactly size bytes long.
  const std::string frame =
      R"({"edit_server_port": "80", "checkbox_auto_ip": 1, "edit_device_name": "Gate", "pad": ""})";
  std::string text = frame;
  text.insert(text.size() - 2, std::string(size - frame.size(), ' '));
  return text;
}

// Three of the five cases share one reason even though they create different file types; the size
// case and the JSON case each have a reason of their own.
INSTANTIATE_TEST_SUITE_P(
    Forms, SetConfigFormFileTest,
    testing::Values(FormFileCase{"Fifo",
                                 [](const TempDir& d) {
                                   const std::string path = d.File("form.json");
                                   ovtest::MakeFifo(path);
                                   return path;
                                 },
                                 "not a regular file"},
                    FormFileCase{"Folder",
                                 [](const TempDir& d) {
                                   const std::string path = d.File("form.json");
                                   EXPECT_EQ(mkdir(path.c_str(), 0755), 0);
                                   return path;
                                 },
                                 "not a regular file"},
                    FormFileCase{"Device", [](const TempDir&) { return std::string("/dev/zero"); },
                                 "not a regular file"},
                    FormFileCase{"OverOneMebibyte",
                                 [](const TempDir& d) {
                                   const std::string path = d.File("form.json");
                                   // One byte more than the 1048576-byte limit named in the
                                   // expected reason.
                                   WriteFileBytes(path, FormOfSize(1048577));
                                   return path;
                                 },
                                 "too large (more than 1048576 bytes)"},
                    FormFileCase{"TrailingComma",
                                 [](const TempDir& d) {
                                   const std::string path = d.File("form.json");
                                   // The comma before the closing brace makes this text invalid
                                   // JSON.
                                   WriteFileBytes(path, R"({"edit_server_port": "80",})");
                                   return path;
                                 },
                                 "holds no JSON object"}),
    [](const testing::TestParamInfo<FormFileCase>& info) { return info.param.name; });

TEST(SetConfigFormFile, FormOfExactlyOneMebibyteIsSent) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.0.0.1:0", "--record", record});
  // The exact limit must still be accepted, which pins the size check to "more than" and not "at
  // least".
  WriteFileBytes(dir.File("form.json"), FormOfSize(1048576));
  const ProgramResult result = RunProgram(
      CtlPath(), {"--terminal", sim.Address(), "set-config", dir.File("form.json")}, 10s);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // The form's edit_device_name reaches the wire as dev_name, with a tab after the colon.
  EXPECT_NE(ovtest::ReadFileBytes(record).find("\"dev_name\":\t\"Gate\""), std::string::npos);
}

// The simplified mode sends the server and the network only: a form without a
// name, or with offline numbers out of range, is no reason to refuse it.
TEST(SetConfigFormFile, SimplifiedFormIsCheckedOnlyForWhatItSends) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  SimProcess sim({"--listen", "127.0.0.1:0", "--record", record});
  WriteFileBytes(dir.File("form.json"),
                 R"({"simple_model": 1, "edit_server_ip": "10.0.0.1", "edit_server_port": "80",
                "checkbox_auto_ip": 1, "edit_device_music_size": "400"})");
  const ProgramResult result = RunProgram(
      CtlPath(), {"--terminal", sim.Address(), "set-config", dir.File("form.json")}, 10s);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // Sequence 0 and a trailing NUL end the request; edit_device_music_size is absent from the
  // expected members even though it was in the form.
  EXPECT_EQ(ovtest::ReadFileBytes(record), ovtest::SetConfigWire(0,
                                                                 {
                                                                     "\"server_port\":\t80",
                                                                     "\"server_ip\":\t\"10.0.0.1\"",
                                                                     "\"3rd_record_url\":\t\"\"",
                                                                     "\"autogetip\":\t1",
                                                                 }) +
                                               std::string(1, '\0'));
}

// --- get-config --out: written through, never replaced ---------------------

TEST(GetConfigOut, OwnStandardOutputGetsTheSameTextAsWithoutOut) {
  SimProcess sim({"--listen", "127.0.0.1:0"});
  // Without --out, the configuration text goes to stdout, which RunProgram captures; it must be
  // non-empty for the comparison below to mean anything.
  const ProgramResult plain = RunProgram(CtlPath(), {"--terminal", sim.Address(), "get-config"});
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  ASSERT_NE(plain.out, "");
  const ProgramResult through = RunProgram(
      CtlPath(), {"--terminal", sim.Address(), "get-config", "--out", "/proc/self/fd/1"});
  EXPECT_EQ(through.exitStatus, 0) << through.err;
  EXPECT_EQ(through.out, plain.out);
}

// Devices are reached through links in the test's folder: should a device
// ever be replaced, it is the link that goes, never the machine's /dev entry.
TEST(GetConfigOut, DeviceBehindALinkIsWrittenThroughAndTheLinkStays) {
  struct Case {
    const char* device;
    int exitStatus;
    std::string error;  // after "ovconfigctl: cannot write LINK: "
  };
  for (const Case& c :
       {Case{"/dev/null", 0, ""}, Case{"/dev/full", 1, "No space left on device"}}) {
    TempDir dir;
    SimProcess sim({"--listen", "127.0.0.1:0"});
    const std::string link = dir.File("out.json");
    ASSERT_EQ(symlink(c.device, link.c_str()), 0);
    const ProgramResult result =
        RunProgram(CtlPath(), {"--terminal", sim.Address(), "get-config", "--out", link});
    EXPECT_EQ(result.exitStatus, c.exitStatus) << c.device;
    EXPECT_EQ(result.err, c.error.empty()
                              ? std::string()
                              : "ovconfigctl: cannot write " + link + ": " + c.error + "\n")
        << c.device;
    // After the run the link must still be a link with the same target, whether the write
    // succeeded or failed.
    EXPECT_EQ(TypeOf(link), static_cast<mode_t>(S_IFLNK)) << c.device;
    EXPECT_EQ(LinkTarget(link), c.device);
  }
}

TEST(GetConfigOut, FifoWithoutAReaderFailsAtOnceAndStaysAFifo) {
  TempDir dir;
  SimProcess sim({"--listen", "127.0.0.1:0"});
  const std::string path = dir.File("pipe.json");
  ASSERT_TRUE(ovtest::MakeFifo(path));
  // Nothing ever opens the FIFO for reading, so a program that waits for a reader would run into
  // the 10 s limit.
  const ProgramResult result =
      RunProgram(CtlPath(), {"--terminal", sim.Address(), "get-config", "--out", path}, 10s);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "ovconfigctl: cannot write " + path + ": no process reads from this FIFO\n");
  // The FIFO must not have been removed or turned into a regular file.
  EXPECT_EQ(TypeOf(path), static_cast<mode_t>(S_IFIFO));
}

// --- --terminal with a long host part ---------------------------------------

// "00000000000000177.050.0.03" is 127.40.0.3 in the classic notation, 26
// bytes long: with only 31 bytes of host text read, the port lost its last
// digit and the request went to port / 10.
TEST(LongAddress, ReachesItsOwnPortNotAShorterOne) {
  TempDir dir;
  const std::string record = dir.File("received.bin");
  // The listen port is picked by the system and can be too small or have a busy port / 10, so up
  // to 20 simulators are tried before giving up.
  for (int attempt = 0; attempt < 20; ++attempt) {
    SimProcess sim({"--listen", "127.40.0.3:0", "--record", record});
    // A port of at least 10240 keeps port / 10 at 1024 or more, above the range that needs
    // privileges to bind.
    if (sim.Port(0) < 10240)
      continue;
    // This listener sits on the port that a truncated address would reach, for example 10240 →
    // 1024, so a misdirected connection becomes visible.
    ovtest::LoopbackListener wrong("127.40.0.3", sim.Port(0) / 10);
    if (!wrong.Listening())
      continue;
    const std::string address = "00000000000000177.050.0.03:" + std::to_string(sim.Port(0));
    const ProgramResult result =
        RunProgram(CtlPath(), {"--terminal", address, "--wait", "300", "readmac"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(ovtest::ReadFileBytes(record), ovtest::CommandWire("readmac", 0) + '\0');
    // Accept with 0 ms only checks for a connection that is already queued, without waiting.
    EXPECT_FALSE(wrong.Accept(0ms).Valid()) << "a connection reached port " << wrong.Port();
    return;
  }
  FAIL() << "no pair of free ports on 127.40.0.3";
}

}  // namespace
