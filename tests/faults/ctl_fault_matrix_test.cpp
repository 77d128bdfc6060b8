// The fault matrix of ovconfigctl: every command that talks to a terminal
// against every way a terminal can misbehave, each cell with its exit status,
// its output and an upper bound on its duration.
//
// One simulator process per fault runs one terminal per command (--count, each
// on its own 127.x address, port 0); the commands of a fault run at the same
// time, each against its own terminal, so a fault costs about one --wait.
//
// How a cell's expectation is made (see Expected below): a command row holds
// what the command shows when the terminal answers, what it shows when nothing
// comes, and the exceptions where a fault makes it behave otherwise.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "common/run_program.h"
#include "common/sim_factory.h"
#include "common/sim_process.h"

namespace {

using namespace std::chrono_literals;
using ovtest::CtlPath;
using ovtest::ProgramResult;
using ovtest::RunProgram;
using ovtest::SimProcess;
using ovtest::TempDir;

// --wait of every cell; calibrate waits as long for the success.
constexpr int kWaitMs = 2000;
constexpr int kRebootMs = 300;
constexpr int kFloodMessages = 1000;
constexpr int kUnterminatedBytes = 3 << 20;
// The longest message the tool takes; a longer text without a NUL is cut here.
constexpr size_t kLongestMessage = 2097151;
// The log pane cuts a piece of text to this many bytes, its line break counted.
constexpr size_t kPanePieceShown = 4095;
// Added to every cell's expected duration: the bound only catches a hang.
constexpr std::chrono::milliseconds kSlack = 10s;

enum class Fault {
  kNone,
  kSilence,
  kCloseAfterRequest,
  kReset,
  kTrickle,
  kUnterminated,
  kFlood,
  kRebootMidAnswer,
  kDelay,
};

struct FaultMode {
  Fault fault;
  const char* name;
  std::vector<std::string> simArgs;
  int octet;  // the simulator's terminals listen on 127.61.OCTET.x
};

void PrintTo(const FaultMode& mode, std::ostream* out) {
  *out << mode.name;
}

const std::vector<FaultMode>& FaultModes() {
  static const std::vector<FaultMode> modes = {
      {Fault::kNone, "none", {}, 1},
      {Fault::kSilence, "silence", {"--silent"}, 2},
      {Fault::kCloseAfterRequest, "close_after_request", {"--close-after-request"}, 3},
      {Fault::kReset, "reset", {"--reset-after-request"}, 4},
      {Fault::kTrickle, "one_byte_pieces", {"--trickle", "1:1"}, 5},
      {Fault::kUnterminated,
       "three_megabytes_without_nul",
       {"--unterminated", std::to_string(kUnterminatedBytes)},
       6},
      {Fault::kFlood, "flood_of_tiny_messages", {"--flood", std::to_string(kFloodMessages)}, 7},
      {Fault::kRebootMidAnswer, "reboot_mid_answer", {"--reboot-mid-answer"}, 8},
      {Fault::kDelay, "delay_50_ms", {"--delay-ms", "50"}, 9},
  };
  return modes;
}

struct Cell {
  int exitStatus = 0;
  std::string out;
  std::string err;
};

// One command. Texts may hold placeholders, replaced per cell: {IP} the
// terminal's address, {T} address and port, {MAC} {UUID} {SN} its identity,
// {FORM} {PKG} the files, {W} the --wait milliseconds; in `half`, {HALF} is the
// first half of `answer` (what a terminal that reboots halfway sends).
struct CommandRow {
  const char* name = "";
  std::vector<std::string> args;
  // The terminal's first answer on the wire, without its NUL.
  std::string answer;
  // Shown when the terminal answers as it should.
  std::string shown;
  // Silence, a close or a reset right after the request.
  Cell unanswered;
  // Texts that reach a terminal that answers: each brings --unterminated bytes
  // and --flood messages.
  int requests = 1;
  // What the command prints before any answer (its own lines).
  std::string before;
  // Shown when the terminal reboots halfway through its answer.
  Cell half{0, "{HALF}\n", ""};
  // Waits for the terminal's answer: a terminal that closes or resets the
  // connection right after the request makes it exit 3 with kLostErr. The
  // others are done once the request arrived.
  bool awaitsAnswer = false;
  // Cells that follow no rule above.
  std::map<Fault, Cell> exceptions;
  // The streamed log lines of logcat come at their own pace: they are checked
  // for their numbering and left out of the comparison.
  bool streamsLogLines = false;
  // How long the command takes at most with a well-behaved terminal and with
  // a silent one (before the slack).
  std::chrono::milliseconds expected{kWaitMs};
};

CommandRow Row(const char* name, std::vector<std::string> args, std::string answer,
               std::string shown, Cell unanswered) {
  CommandRow row;
  row.name = name;
  row.args = std::move(args);
  row.answer = std::move(answer);
  row.shown = std::move(shown);
  row.unanswered = std::move(unanswered);
  return row;
}

// How a set_config_rsp shows on the pane: one member per line, "msg" judged.
std::string ShownAnswer(const std::string& msg, const std::string& more = "") {
  return "{\n\t\"type\":\t\"set_config_rsp\",\n\t\"seq\":\t0,\n\t\"code\":\t0,\n\t\"msg\":\t\"" +
         msg + "\"" + more + "\n}\n";
}

const char kNoAnswerErr[] = "ovconfigctl: no answer within {W} ms\n";
const char kLostErr[] = "ovconfigctl: connection lost before an answer\n";
const char kNoDumpErr[] = "ovconfigctl: no configuration dump came within {W} ms\n";
const char kNoCalibrationErr[] =
    "ovconfigctl: the terminal reported no calibration success within {W} ms\n";

const char kDump[] =
    "[CFG_SERVER_IP]: {\"server_host\":\"tcp://192.168.1.100:8080\"}\n"
    "[CFG_SYS]: {\"dev_name\":\"OV Terminal "
    "{IP}\",\"prevent_demolition\":0,\"fire_alarm\":0,\"set_lamp\":1,\"set_lamp_time\":30}\n"
    "[CFG_CONFIG]: "
    "{\"cfg_autogetip\":1,\"cfg_ip\":\"{IP}\",\"cfg_netmask\":\"255.0.0.0\",\"cfg_gateway\":\"127."
    "0.0.1\",\"cfg_dns1\":\"127.0.0.53\",\"cfg_dns2\":\"127.0.0.1\",\"pass_image_switch\":1,\"pass_"
    "record_switch\":1,\"recognition_switch\":1,\"ic_pass_record\":1,\"register_code_switch\":0,"
    "\"device_music_size\":80,\"ic_read_type\":0,\"name_display_keep_time\":3000,\"open_door_"
    "type\":0,\"stranger_switch\":1,\"camera_detect_type\":0,\"live_type\":0,\"upload_image_"
    "type\":2,\"mask_flag\":0}";

// The device name holds the terminal's address, filled in per cell.
const std::string kForm = ovtest::FactoryDefaultsForm("{IP}");

const char kSaveServerLines[] =
    "[save to all]{T} connect success\n"
    "[save to all]{T} set config {RESULT}\n"
    "[save to all]{T} disconnect success\n";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string SaveServerLines(const char* result) {
  return Replace(kSaveServerLines, "{RESULT}", result);
}

std::string SaveServerSummary(int success, int failed, int noAnswer) {
  return "save-server: 1 terminals: " + std::to_string(success) + " success, " +
         std::to_string(failed) + " failed, " + std::to_string(noAnswer) +
         " no answer, 0 connect failed\n";
}

const std::vector<CommandRow>& CommandRows() {
  static const std::vector<CommandRow> rows = [] {
    const std::string shellAnswer = R"({"type":"shell_cmd_rsp","seq":0,"code":0,)";
    const std::string wifiWords =
        R"("words":["/customer/start_wifi3.sh","MyNet","WPA2","secret12"],"background":true})";
    const std::string wifiLine = "/customer/start_wifi3.sh MyNet WPA2 secret12&\n";
    const std::string protoAnswer =
        R"({"type":"set_adaptation_proto_rsp","seq":0,"code":0,"proto_name":"proto_orvane_server",)"
        R"("3rd_name":"3rd_default"})";
    const std::string appAnswer =
        R"({"type":"update_3rd_app_rsp","seq":0,"code":0,"size":3,"crc32":"68c8b55f"})";
    const std::string uiAnswer =
        R"({"type":"update_ui_res_rsp","seq":0,"code":0,"size":3,"crc32":"68c8b55f"})";
    const std::string languageAnswer =
        R"({"type":"set_language_rsp","seq":0,"code":0,"language_name":"language_english"})";
    const std::string tagAnswer =
        R"({"type":"core_debug_rsp","seq":0,"code":0,"cmd":"set_tag","tag":"MYTAG","switch":1})"
        "\n";
    const std::string saved = R"({"type":"set_config_rsp","seq":0,"code":0,"msg":"config saved"})";
    const std::string calibrationOn =
        R"({"type":"core_debug_rsp","seq":0,"code":0,"cmd":"set_tag","tag":"CALIBRATION_TAG",)"
        R"("switch":1})"
        "\n";
    const std::string calibrationOff =
        R"({"type":"core_debug_rsp","seq":0,"code":0,"cmd":"set_tag","tag":"CALIBRATION_TAG",)"
        R"("switch":0})"
        "\n";
    const std::string calibrated =
        R"({"type":"core_debug_rsp","seq":0,"code":0,"cmd":"of_temp_calibrate"})"
        "\n"
        // "校准成功" in UTF-8: the terminal's GBK, converted for the console.
        "[CALIBRATION_TAG] temperature calibrated to 36.5: \xe6\xa0\xa1\xe5\x87\x86\xe6\x88\x90"
        "\xe5\x8a\x9f\n";
    const Cell quiet{0, "", ""};

    std::vector<CommandRow> r;
    r.push_back(Row("readmac", {"readmac"},
                    R"({"type":"set_config_rsp","seq":0,"code":0,"msg":"ok","mac":"{MAC}"})",
                    ShownAnswer("success", ",\n\t\"mac\":\t\"{MAC}\""), quiet));
    r.push_back(Row("readuuid", {"readuuid"},
                    R"({"type":"set_config_rsp","seq":0,"code":0,"msg":"ok","uuid":"{UUID}"})",
                    ShownAnswer("success", ",\n\t\"uuid\":\t\"{UUID}\""), quiet));
    r.push_back(Row("readss_sn", {"readss_sn"},
                    R"({"type":"set_config_rsp","seq":0,"code":0,"msg":"ok","ss_sn":"{SN}"})",
                    ShownAnswer("success", ",\n\t\"ss_sn\":\t\"{SN}\""), quiet));
    r.push_back(Row("reboot", {"reboot"},
                    R"({"type":"set_config_rsp","seq":0,"code":0,"msg":"rebooting"})",
                    ShownAnswer("success"), quiet));
    r.push_back(Row("readconfig", {"readconfig"}, kDump, std::string(kDump) + "\n", quiet));
    r.push_back(Row("send_raw", {"send-raw", "hello"}, "unsupported request",
                    "unsupported request\n", quiet));
    {
      CommandRow get = Row("get_config", {"get-config"}, kDump, kForm, {1, "", kNoDumpErr});
      get.half = {1, "",
                  "ovconfigctl: the terminal's configuration dump was cut short: its [CFG_CONFIG] "
                  "section cannot be read\n"};
      get.exceptions[Fault::kUnterminated] = {1, "", kNoDumpErr};
      get.exceptions[Fault::kFlood] = {0, kForm, ""};
      r.push_back(get);
    }
    {
      CommandRow set = Row("set_config", {"set-config", "{FORM}"}, saved, ShownAnswer("success"),
                           {1, "", kNoAnswerErr});
      // Half an answer is no success.
      set.half = {1, "{HALF}\n", ""};
      r.push_back(set);
    }
    {
      CommandRow each = Row("set_config_each", {"set-config", "{FORM}", "{T}"}, saved,
                            "{T} success\n", {1, "{T} no answer\n", ""});
      // The first text after the request is the answer: anything but success fails.
      each.half = {1, "{T} failed\n", ""};
      each.exceptions[Fault::kUnterminated] = each.half;
      each.exceptions[Fault::kFlood] = each.half;
      // The connection lost before the answer: the terminal was not reached whole.
      each.exceptions[Fault::kCloseAfterRequest] = {
          3, "{T} connection lost: closed by the terminal\n", ""};
      each.exceptions[Fault::kReset] = {3, "{T} connection lost: Connection reset by peer\n", ""};
      r.push_back(each);
    }
    r.push_back(
        Row("set_proto", {"set-proto", "--protocol", "1"}, protoAnswer, protoAnswer + "\n", quiet));
    {
      // The page logs the command line it sends before the terminal's answer.
      CommandRow wifi = Row("wifi", {"wifi", "MyNet", "WPA2", "secret12"}, shellAnswer + wifiWords,
                            wifiLine + shellAnswer + wifiWords + "\n", {0, wifiLine, ""});
      wifi.before = wifiLine;
      r.push_back(wifi);
    }
    r.push_back(Row("upload_app", {"upload-app", "{PKG}"}, appAnswer, appAnswer + "\n", quiet));
    r.push_back(Row("upload_ui", {"upload-ui", "{PKG}"}, uiAnswer, uiAnswer + "\n", quiet));
    r.push_back(
        Row("set_language", {"set-language", "1"}, languageAnswer, languageAnswer + "\n", quiet));
    {
      CommandRow save = Row(
          "save_server", {"save-server", "--server", "127.0.0.9", "--port", "8080", "{T}"}, saved,
          SaveServerLines("success"), {1, SaveServerLines("failed"), SaveServerSummary(0, 0, 1)});
      save.half = {1, SaveServerLines("failed"), SaveServerSummary(0, 1, 0)};
      const Cell succeeded{0, SaveServerLines("success"), SaveServerSummary(1, 0, 0)};
      save.exceptions[Fault::kNone] = succeeded;
      save.exceptions[Fault::kTrickle] = succeeded;
      save.exceptions[Fault::kDelay] = succeeded;
      save.exceptions[Fault::kUnterminated] = save.half;
      save.exceptions[Fault::kFlood] = save.half;
      // A terminal that closes or resets instead of answering was not reached whole.
      save.exceptions[Fault::kCloseAfterRequest] = {3, SaveServerLines("failed"),
                                                    SaveServerSummary(0, 0, 1)};
      save.exceptions[Fault::kReset] = save.exceptions[Fault::kCloseAfterRequest];
      // The bulk run waits 3 s for an answer.
      save.expected = 3500ms;
      r.push_back(save);
    }
    {
      const std::string open = R"({"type":"core_debug_rsp","seq":0,"code":0,"cmd":"open_logcat"})"
                               "\n";
      const std::string close = R"({"type":"core_debug_rsp","seq":0,"code":0,"cmd":"close_logcat"})"
                                "\n";
      const std::string adapterClose =
          R"({"type":"adapter_debug_rsp","seq":0,"code":0,"cmd":"close_logcat"})"
          "\n";
      CommandRow logcat = Row("logcat", {"logcat", "--core", "--seconds", "2"}, open,
                              open + adapterClose + close + adapterClose, quiet);
      logcat.requests = 4;
      // Away at the start; back (the session reconnects after a second) for the switch-off.
      logcat.half = {0, "{HALF}{HALF}\n", ""};
      logcat.streamsLogLines = true;
      logcat.expected = 2000ms + std::chrono::milliseconds(kWaitMs);
      r.push_back(logcat);
    }
    r.push_back(Row("tag", {"tag", "open", "MYTAG", "--core"}, tagAnswer, tagAnswer, quiet));
    r.push_back(Row("shell", {"shell", "ls"}, shellAnswer + R"("words":["ls"],"background":false})",
                    shellAnswer + R"("words":["ls"],"background":false})" + "\n", quiet));
    {
      CommandRow calibrate =
          Row("calibrate", {"calibrate", "36.5", "--wait", "{W}"}, calibrationOn,
              calibrationOn + calibrated + calibrationOff, {1, "", kNoCalibrationErr});
      calibrate.requests = 3;
      // Away at the start; back for the switch-off.
      calibrate.half = {1, "{HALF}{HALF}\n", kNoCalibrationErr};
      calibrate.expected = std::chrono::milliseconds(2 * kWaitMs);
      r.push_back(calibrate);
    }
    for (CommandRow& row : r) {
      for (const char* waiting :
           {"readmac", "readuuid", "readss_sn", "readconfig", "get_config", "set_config",
            "set_proto", "set_language", "tag", "shell", "calibrate"}) {
        row.awaitsAnswer |= std::string(row.name) == waiting;
      }
    }
    return r;
  }();
  return rows;
}

// The terminal's identity as the simulator makes it from its address.
struct Identity {
  std::string mac, uuid, sn;
};

Identity IdentityOf(const std::string& ip) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  sscanf(ip.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
  char mac[32], uuid[64], sn[32];
  snprintf(mac, sizeof mac, "02:4F:56:%02X:%02X:%02X", b, c, d);
  snprintf(uuid, sizeof uuid, "4f56534d0000000000000000%02x%02x%02x%02x", a, b, c, d);
  snprintf(sn, sizeof sn, "OVSS%03u%03u%03u%03u", a, b, c, d);
  return {mac, uuid, sn};
}

struct Placeholders {
  std::string ip, address, form, package;
};

std::string Fill(std::string text, const Placeholders& p) {
  const Identity identity = IdentityOf(p.ip);
  text = Replace(text, "{T}", p.address);
  text = Replace(text, "{IP}", p.ip);
  text = Replace(text, "{MAC}", identity.mac);
  text = Replace(text, "{UUID}", identity.uuid);
  text = Replace(text, "{SN}", identity.sn);
  text = Replace(text, "{FORM}", p.form);
  text = Replace(text, "{PKG}", p.package);
  return Replace(text, "{W}", std::to_string(kWaitMs));
}

// What the cell must give: the row's rule for the fault, or its exception.
Cell Expected(const CommandRow& row, Fault fault, const Placeholders& p) {
  Cell cell;
  if (auto found = row.exceptions.find(fault); found != row.exceptions.end()) {
    cell = found->second;
  } else {
    switch (fault) {
      case Fault::kNone:
      case Fault::kTrickle:
      case Fault::kDelay:
      case Fault::kFlood:  // the flood is taken out of the output before comparing
        cell = {0, row.shown, ""};
        break;
      case Fault::kSilence:
        cell = row.unanswered;
        break;
      case Fault::kCloseAfterRequest:
      case Fault::kReset:
        cell = row.awaitsAnswer ? Cell{3, row.before, kLostErr} : row.unanswered;
        break;
      case Fault::kUnterminated: {
        // Each request brings 3 MiB without a NUL: the tool cuts whole messages
        // of its longest size out of them, and the pane shows each cut short,
        // all on one line.
        const size_t texts =
            row.requests * static_cast<size_t>(kUnterminatedBytes) / kLongestMessage;
        cell = {row.unanswered.exitStatus,
                row.before + std::string(texts * kPanePieceShown, 'x') + "\n", row.unanswered.err};
        break;
      }
      case Fault::kRebootMidAnswer:
        cell = row.half;
        break;
    }
  }
  cell.out = Fill(cell.out, p);
  cell.err = Fill(cell.err, p);
  if (cell.out.find("{HALF}") != std::string::npos) {
    const std::string framed = Fill(row.answer, p) + std::string(1, '\0');
    cell.out = row.before + Replace(cell.out, "{HALF}", framed.substr(0, framed.size() / 2));
  }
  return cell;
}

std::string WithoutFlood(const std::string& out, int* floods) {
  const std::string flood = "flood";
  std::string rest;
  *floods = 0;
  size_t at = 0;
  for (size_t found = out.find(flood); found != std::string::npos; found = out.find(flood, at)) {
    rest.append(out, at, found - at);
    at = found + flood.size();
    ++*floods;
  }
  return rest + out.substr(at);
}

// Takes logcat's streamed lines out of out; they must be numbered 1, 2, 3, ...
std::string WithoutLogLines(const std::string& out, std::string* problem) {
  static const std::regex line(
      R"(core (\d{6}): \[FSM_OVSDK\] face track update, score 0\.97, temperature 36\.5)");
  std::string rest;
  int next = 1;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    end = end == std::string::npos ? out.size() : end + 1;
    const std::string text = out.substr(start, end - start);
    std::smatch match;
    const std::string bare = text.back() == '\n' ? text.substr(0, text.size() - 1) : text;
    if (std::regex_match(bare, match, line)) {
      if (std::stoi(match[1].str()) != next)
        *problem = "log line " + match[1].str() + " where " + std::to_string(next) + " was due";
      ++next;
    } else {
      rest += text;
    }
    start = end;
  }
  return rest;
}

// A shortened view of a long output for failure messages.
std::string Excerpt(const std::string& text) {
  if (text.size() <= 600)
    return text;
  return text.substr(0, 300) + "\n[... " + std::to_string(text.size() - 600) + " bytes ...]\n" +
         text.substr(text.size() - 300);
}

class CtlFaultMatrixTest : public testing::TestWithParam<FaultMode> {};

TEST_P(CtlFaultMatrixTest, EveryCommandEndsInTimeWithItsExitStatusAndOutput) {
  const FaultMode& mode = GetParam();
  const std::vector<CommandRow>& rows = CommandRows();
  TempDir dir;
  const std::string form = dir.File("form.json");
  const std::string package = dir.File("package.bin");
  {
    FILE* file = fopen(form.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs(R"({"edit_server_port": "80", "edit_device_name": "Gate", "checkbox_auto_ip": 1})", file);
    fclose(file);
    file = fopen(package.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("PKG", file);
    fclose(file);
  }

  std::vector<std::string> simArgs = {
      "--listen",    "127.61." + std::to_string(mode.octet) + ".1:0",
      "--count",     std::to_string(rows.size()),
      "--reboot-ms", std::to_string(kRebootMs)};
  simArgs.insert(simArgs.end(), mode.simArgs.begin(), mode.simArgs.end());
  SimProcess sim(simArgs, static_cast<int>(rows.size()));
  ASSERT_TRUE(sim.Running());

  // Every command against its own terminal, all at once.
  std::vector<Placeholders> places;
  std::vector<std::future<ProgramResult>> runs;
  for (size_t i = 0; i < rows.size(); ++i) {
    places.push_back(
        {sim.Host(static_cast<int>(i)), sim.Address(static_cast<int>(i)), form, package});
    std::vector<std::string> args = {"--terminal", sim.Address(static_cast<int>(i)), "--wait",
                                     std::to_string(kWaitMs)};
    for (const std::string& arg : rows[i].args)
      args.push_back(Fill(arg, places.back()));
    runs.push_back(std::async(std::launch::async, [args] {
      return RunProgram(CtlPath(), args, std::chrono::seconds(60));
    }));
  }

  for (size_t i = 0; i < rows.size(); ++i) {
    const CommandRow& row = rows[i];
    SCOPED_TRACE(std::string(row.name) + " against " + mode.name + " (" + places[i].address + ")");
    const ProgramResult result = runs[i].get();
    const Cell expected = Expected(row, mode.fault, places[i]);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, expected.exitStatus) << result.err;
    EXPECT_EQ(result.err, expected.err);
    EXPECT_LT(result.took, row.expected + kSlack);

    std::string out = result.out;
    if (mode.fault == Fault::kFlood && row.exceptions.count(Fault::kFlood) == 0) {
      int floods = 0;
      out = WithoutFlood(out, &floods);
      // Every tiny message is shown.
      EXPECT_EQ(floods, kFloodMessages * row.requests);
    }
    if (row.streamsLogLines) {
      std::string problem;
      out = WithoutLogLines(out, &problem);
      EXPECT_EQ(problem, "");
    }
    EXPECT_EQ(out, expected.out) << "output:\n" << Excerpt(result.out);
  }
  EXPECT_TRUE(sim.Running()) << "the simulator itself must survive every fault";
}

INSTANTIATE_TEST_SUITE_P(Faults, CtlFaultMatrixTest, testing::ValuesIn(FaultModes()),
                         [](const testing::TestParamInfo<FaultMode>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

namespace {

// A dump cut short by a reboot leaves the user's file as it was.
TEST(CtlFaultMatrix, GetConfigLeavesTheFileWhenTheDumpIsCutShort) {
  TempDir dir;
  const std::string out = dir.File("existing.json");
  FILE* file = fopen(out.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  fputs("{\"edit_server_port\": \"80\"}\n", file);
  fclose(file);
  SimProcess sim({"--listen", "127.61.10.1:0", "--reboot-mid-answer", "--reboot-ms", "300"});
  ProgramResult result = RunProgram(
      CtlPath(),
      {"--terminal", sim.Address(), "--wait", std::to_string(kWaitMs), "get-config", "--out", out});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "ovconfigctl: the terminal's configuration dump was cut short: its [CFG_CONFIG] "
            "section cannot be read\n");
  // Over once the cut dump was seen, not at the deadline.
  EXPECT_LT(result.took, std::chrono::milliseconds(kWaitMs));
  EXPECT_EQ(ovtest::ReadFileBytes(out), "{\"edit_server_port\": \"80\"}\n");
}

}  // namespace
