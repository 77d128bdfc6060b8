/*
 * Tests reading the defaults file into the startup state. ApplyDefaults takes a parsed cJSON
 * object and a list language and changes a StartupState; each case says only what its file
 * changes, and Expected rebuilds the full wanted state from InitialStartupState, the changes every
 * readable file makes, and that case's change. LoadDefaults wraps ApplyDefaults with reading the
 * file from disk, and its result tells whether anything was applied and, if not, why. The file
 * cases cover bytes around the JSON, read-only files, the size limit and paths that are not
 * regular files, which must fail without blocking.
 */
#include "models/settings/settings_file.h"

#include "session/request.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "common/fifo.h"
#include "common/pane_recorder.h"
#include "common/sim_process.h"
#include "resources/language.h"

namespace {

using namespace config_page;
using Change = std::function<void(StartupState&)>;

// One reader case; name also becomes the test's name through the generator at the end of the
// instantiation.
struct DefaultsCase {
  const char* name;
  std::string json;
  Change change;  // what the file changes compared with the state before it
};

// Lets GoogleTest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const DefaultsCase& c, std::ostream* out) {
  *out << c.name;
}

// What every readable file does, whatever it holds: the three boxes that
// default to on, and the four adapter radio buttons hidden unless switched on.
void ReadableFile(StartupState& s) {
  s.config.lowPower = s.config.passRecordSwitch = s.config.recognitionSwitch = true;
  for (int id : {1008, 1009, 1010, 1011})
    s.adapter.radioVisibility[id] = false;
}

// The baseline goes in before the case's change so a file can undo it: CheckBoxReadings clears
// lowPower, which ReadableFile had set.
StartupState Expected(const Change& change) {
  StartupState state = InitialStartupState();
  ReadableFile(state);
  // A null change means the file does nothing beyond the baseline, as for "{}" or for values the
  // reader ignores.
  if (change)
    change(state);
  return state;
}

// The listed fields are compared one by one so a failure names the field and shows its text
// through ovtest::Utf8; the final operator== catches a difference in any field not listed.
void ExpectSameState(const StartupState& got, const StartupState& want) {
  EXPECT_EQ(ovtest::Utf8(got.terminalAddress), ovtest::Utf8(want.terminalAddress));
  EXPECT_EQ(got.simpleMode, want.simpleMode);
  EXPECT_EQ(ovtest::Utf8(got.config.serverIp), ovtest::Utf8(want.config.serverIp));
  EXPECT_EQ(ovtest::Utf8(got.config.serverPort), ovtest::Utf8(want.config.serverPort));
  EXPECT_EQ(ovtest::Utf8(got.config.deviceName), ovtest::Utf8(want.config.deviceName));
  EXPECT_EQ(ovtest::Utf8(got.config.openDoorTypeText), ovtest::Utf8(want.config.openDoorTypeText));
  EXPECT_EQ(got.config.disabled, want.config.disabled);
  EXPECT_EQ(got.extraTabs, want.extraTabs);
  EXPECT_EQ(got.adapter.radioVisibility, want.adapter.radioVisibility);
  EXPECT_TRUE(got == want) << "some other field differs";
}

class ApplyDefaultsTest : public testing::TestWithParam<DefaultsCase> {};

TEST_P(ApplyDefaultsTest, ChangesExactlyWhatTheFileSays) {
  JsonPtr root(cJSON_Parse(GetParam().json.c_str()));
  // An unparsable case text is a mistake in the table, not in the reader, so the case stops here.
  ASSERT_NE(root, nullptr) << GetParam().json;
  StartupState state = InitialStartupState();
  // The list language decides list texts such as the open door type's; the English texts are what
  // the cases expect.
  ApplyDefaults(root.get(), kLanguageEnglish, state);
  ExpectSameState(state, Expected(GetParam().change));
}

// The order in which the tabs come out, whatever order their keys have in the file.
const std::vector<OptionalTab> kAllTabs = {OptionalTab::Language, OptionalTab::Terminals,
                                           OptionalTab::Adapter, OptionalTab::Debug};

// Tab keys switch a tab on only for the number 1 or true: 2 and the string "1" leave extraTabs
// empty. Key names match in any letter case, and of two equal names only the first counts.
INSTANTIATE_TEST_SUITE_P(
    Files, ApplyDefaultsTest,
    testing::Values(
        DefaultsCase{"EmptyObject", "{}", nullptr},
        DefaultsCase{"OnlyDebugTab", R"({"ui_debug": 1})",
                     [](StartupState& s) { s.extraTabs = {OptionalTab::Debug}; }},
        DefaultsCase{"TabAsTrue", R"({"ui_debug": true})",
                     [](StartupState& s) { s.extraTabs = {OptionalTab::Debug}; }},
        DefaultsCase{"TabAsTwo", R"({"ui_debug": 2})", nullptr},
        DefaultsCase{"TabAsString", R"({"ui_debug": "1"})", nullptr},
        DefaultsCase{
            "AllTabsInTheirOwnOrder",
            R"({"ui_debug": 1, "ui_proto_config": 1, "ui_device_info": 1, "ui_language": 1})",
            [](StartupState& s) { s.extraTabs = kAllTabs; }},
        DefaultsCase{"KeysInCapitals", R"({"UI_DEBUG": 1, "Edit_Server_IP": "10.0.0.1"})",
                     [](StartupState& s) {
                       // One server address feeds both the config page and the terminals page.
                       s.extraTabs = {OptionalTab::Debug};
                       s.config.serverIp = s.terminals.serverIp = u"10.0.0.1";
                     }},
        DefaultsCase{"FirstOfTwoMembersCounts",
                     R"({"edit_server_ip": "first", "EDIT_SERVER_IP": "second"})",
                     [](StartupState& s) { s.config.serverIp = s.terminals.serverIp = u"first"; }},
        DefaultsCase{"NumberWhereATextBelongsCountsAsAbsent", R"({"edit_server_port": 13202})",
                     nullptr},
        DefaultsCase{
            "TextPortGoesToBothPages", R"({"edit_server_port": "8080"})",
            [](StartupState& s) { s.config.serverPort = s.terminals.serverPort = u"8080"; }},
        DefaultsCase{
            "CheckBoxReadings",
            R"({"checkbox_fire_alarm": "1", "checkbox_reset_device": 1.9, "checkbox_low_power": null,
                         "checkbox_pass_record_switch": false, "checkbox_ic_pass_record": -3,
                         "checkbox_mask_flag_switch": true})",
            [](StartupState& s) {
              // A check box takes any non-zero number as ticked, so 1.9 and -3 tick; false and
              // null clear, which undoes the baseline's lowPower and passRecordSwitch. The string
              // "1" leaves fireAlarm as it was.
              s.config.resetDevice = true;
              s.config.lowPower = false;
              s.config.passRecordSwitch = false;
              s.config.icPassRecord = true;
              s.config.maskFlag = true;
            }},
        DefaultsCase{"OpenDoorValue12PicksItem4", R"({"listbox_index_open_door_type": 12})",
                     [](StartupState& s) {
                       // The file holds the list's value rather than its position: 12 selects
                       // position 4 with the English text of that item. The next cases show 3
                       // ending as InitialStartupState has it and 20 changing nothing.
                       s.config.openDoorTypeIndex = 4;
                       s.config.openDoorTypeText =
                           u"Only temperature measurement, the high temperature alarm";
                     }},
        DefaultsCase{"OpenDoorValue3ClearsTheSelection", R"({"listbox_index_open_door_type": 3})",
                     nullptr},
        DefaultsCase{"OpenDoorValue20ChangesNothing", R"({"listbox_index_open_door_type": 20})",
                     nullptr},
        DefaultsCase{"OpenDoorValue8PicksItem6", R"({"listbox_index_open_door_type": 8})",
                     [](StartupState& s) {
                       // Value 8 maps to position 6, so positions do not follow the order of the
                       // values.
                       s.config.openDoorTypeIndex = 6;
                       s.config.openDoorTypeText = u"Temperature 2 Strangers don't open the door";
                     }},
        DefaultsCase{"LiveIndex5WithoutDebugItemsSelectsNothing",
                     R"({"listbox_index_config_live": 5})",
                     [](StartupState& s) { s.config.liveDetectionIndex = kNoSelection; }},
        DefaultsCase{"LiveIndex5WithDebugItems",
                     R"({"listbox_index_config_live": 5, "combo_live_debug": 1})",
                     [](StartupState& s) {
                       // Position 5 exists only when combo_live_debug adds the debug items;
                       // without them the index becomes kNoSelection instead of being kept.
                       // Position 7 is beyond even the longer list and leaves the index untouched.
                       s.config.liveDetectionDebugItems = true;
                       s.config.liveDetectionIndex = 5;
                     }},
        DefaultsCase{"LiveIndex7ChangesNothing",
                     R"({"listbox_index_config_live": 7, "combo_live_debug": 1})",
                     [](StartupState& s) { s.config.liveDetectionDebugItems = true; }},
        DefaultsCase{
            "AutoIpOverridesStaticIp", R"({"checkbox_static_ip": 1, "checkbox_auto_ip": 1})",
            [](StartupState& s) {
              // When both boxes are on, auto IP wins: staticIp stays off and the five address
              // fields are disabled.
              s.config.autoIp = true;
              s.config.disabled = {IDC_DEVICE_IP, IDC_NETMASK, IDC_GATEWAY, IDC_DNS1, IDC_DNS2};
            }},
        DefaultsCase{"StaticIpWithAutoIpOff", R"({"checkbox_static_ip": 1, "checkbox_auto_ip": 0})",
                     [](StartupState& s) { s.config.staticIp = true; }},
        DefaultsCase{"SimpleModeDisablesItsFields", R"({"simple_model": 3})",
                     [](StartupState& s) {
                       // The mode number is kept as given, and every field in
                       // kSimpleModeDisabledFieldIds joins the disabled set.
                       s.simpleMode = 3;
                       s.config.disabled.insert(kSimpleModeDisabledFieldIds.begin(),
                                                kSimpleModeDisabledFieldIds.end());
                     }},
        DefaultsCase{"ListIndexes",
                     R"({"listbox_index_config_stranger": 2, "listbox_record_image_type": 3,
                         "listbox_index_timezone": 22, "listbox_index_protocol_3rd": 1, "radio_index_protocol": 3})",
                     [](StartupState& s) {
                       // Each index inside its list is taken as it stands. In the next case every
                       // value outside its list leaves the state alone except the timezone, where
                       // 1e12 sets kNoSelection.
                       s.config.strangerAlertIndex = 2;
                       s.config.recordImageTypeIndex = 3;
                       s.config.timezoneIndex = 22;
                       s.adapter.interfaceIndex = 1;
                       // radio_index_protocol counts from 1 in the file, so 3 becomes
                       // protocolIndex 2.
                       s.adapter.protocolIndex = 2;
                     }},
        DefaultsCase{"ListIndexesOutOfRange",
                     R"({"listbox_index_config_stranger": 3, "listbox_record_image_type": -1,
                         "listbox_index_timezone": 1e12, "listbox_index_protocol_3rd": 2, "radio_index_protocol": 5})",
                     [](StartupState& s) { s.config.timezoneIndex = kNoSelection; }},
        DefaultsCase{"AdapterRadiosSwitchedOn",
                     R"({"ui_raido_adapter_zaza_f800": 1, "ui_raido_adapter_master": true})",
                     [](StartupState& s) {
                       // Each switch key shows one radio; the two radios without a key stay hidden
                       // as ReadableFile left them.
                       s.adapter.radioVisibility[1011] = true;
                       s.adapter.radioVisibility[1009] = true;
                     }},
        DefaultsCase{"ClipboardTextsAreCutTo127Bytes",
                     R"({"clipboard_before_sn_string": ")" + std::string(200, 'p') +
                         R"(", "clipboard_after_sn_string": "\r\n"})",
                     [](StartupState& s) {
                       // Clipboard texts stay narrow strings: 200 bytes are cut to 127, and the
                       // JSON escape "\r\n" reaches the state as the two control characters.
                       s.terminals.clipboardPrefix = std::string(127, 'p');
                       s.terminals.clipboardSuffix = "\r\n";
                     }},
        DefaultsCase{
            "SlotCaptionsOnlyWhenNotEmpty",
            R"({"radio_buttion_language_zh_display": "", "radio_buttion_language_2rd_display": "Deutsch",
                         "radio_buttion_language_3rd_display": 7})",
            [](StartupState& s) { s.language.slotCaptions[1] = u"Deutsch"; }},
        DefaultsCase{"AddressAndTexts",
                     R"({"edit_connect_addr": "192.168.1.23:13202", "edit_device_music_size": "80",
                         "edit_temp_warning_value": "37.3", "edit_3rd_record_url": "http://r", "edit_mask_prompt": "m"})",
                     [](StartupState& s) {
                       // These texts are taken as written, without checking the address or the
                       // numbers in them.
                       s.terminalAddress = u"192.168.1.23:13202";
                       s.config.volume = u"80";
                       s.config.tempWarningValue = u"37.3";
                       s.config.recordUrl = u"http://r";
                       s.config.maskPrompt = u"m";
                     }},
        // The tool stores the name in UTF-8; a name typed into the file in the
        // system code page (GBK here) still reads right.
        DefaultsCase{"DeviceNameInUtf8", "{\"edit_device_name\": \"\xE9\x97\xA8\xE5\x8F\xA3\"}",
                     [](StartupState& s) { s.config.deviceName = u"门口"; }},
        DefaultsCase{"DeviceNameInTheSystemCodePage",
                     "{\"edit_device_name\": \"\xC3\xC5\xBF\xDA\"}",
                     [](StartupState& s) { s.config.deviceName = u"门口"; }},
        DefaultsCase{"OtherTextsFromTheSystemCodePage", "{\"edit_server_ip\": \"\xC3\xC5\"}",
                     [](StartupState& s) { s.config.serverIp = s.terminals.serverIp = u"门"; }}),
    [](const testing::TestParamInfo<DefaultsCase>& info) { return info.param.name; });

// The same value 12 read with kLanguageJapanese yields that language's item text, so the text
// follows the language argument, not anything in the file.
TEST(ApplyDefaults, OpenDoorTextFollowsTheLanguageOfTheLists) {
  JsonPtr root(cJSON_Parse(R"({"listbox_index_open_door_type": 12})"));
  StartupState state = InitialStartupState();
  ApplyDefaults(root.get(), kLanguageJapanese, state);
  EXPECT_EQ(ovtest::Utf8(state.config.openDoorTypeText), "温度(異常)");
}

class LoadDefaultsFile : public testing::Test {
 protected:
  // Writes the bytes in binary mode to DefaultValue.json in the test's temporary directory and
  // returns the path, so NULs and a byte order mark reach the reader unchanged.
  std::string Write(const std::string& bytes) {
    const std::string path = dir.File("DefaultValue.json");
    FILE* file = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    return path;
  }
  ovtest::TempDir dir;
  // Each test starts from the initial state, so "nothing changed" is checked against a new
  // InitialStartupState.
  StartupState state = InitialStartupState();
};

TEST_F(LoadDefaultsFile, MissingFileChangesNothing) {
  // A missing file is not applied and leaves the state as it was.
  EXPECT_FALSE(LoadDefaults(dir.File("DefaultValue.json"), kLanguageEnglish, state).Applied());
  EXPECT_TRUE(state == InitialStartupState());
}

TEST_F(LoadDefaultsFile, FileThatIsNotJsonChangesNothing) {
  // Plain text, an array and an object with a trailing comma all give the same reason, and none
  // changes the state.
  for (const char* text : {"ui_debug = 1", "[{\"ui_debug\": 1}]", "{\"ui_debug\": 1,}"}) {
    const DefaultsLoadResult result = LoadDefaults(Write(text), kLanguageEnglish, state);
    EXPECT_FALSE(result.Applied()) << text;
    EXPECT_EQ(result.Reason(), "holds no JSON object") << text;
    EXPECT_TRUE(state == InitialStartupState()) << text;
  }
}

TEST_F(LoadDefaultsFile, ByteOrderMarkAndTheNulTheToolWritesAreSkipped) {
  // The three-byte byte order mark is skipped and the NUL ends the text, so "left over" is never
  // parsed; a successful load reports an empty reason.
  const std::string text =
      "\xEF\xBB\xBF{\n\t\"ui_debug\":\t1\n}" + std::string(1, '\0') + "left over";
  const DefaultsLoadResult result = LoadDefaults(Write(text), kLanguageEnglish, state);
  EXPECT_TRUE(result.Applied());
  EXPECT_EQ(result.Reason(), "");
  EXPECT_EQ(state.extraTabs, std::vector<OptionalTab>{OptionalTab::Debug});
}

// An administrator may make the file read-only to lock every installer's
// settings: it is read all the same.
TEST_F(LoadDefaultsFile, ReadOnlyFileIsRead) {
  const std::string path = Write(R"({"ui_language": 1})");
  // Reading needs only read permission, so a 0444 file still loads and switches on the Language
  // tab.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_TRUE(LoadDefaults(path, kLanguageEnglish, state).Applied());
  EXPECT_EQ(state.extraTabs, std::vector<OptionalTab>{OptionalTab::Language});
}

TEST_F(LoadDefaultsFile, LongFileIsReadWhole) {
  // A member of 9000 spaces comes before the one checked, so a reader that stopped short of the
  // whole file would miss the server address.
  const std::string text =
      "{\"padding\": \"" + std::string(9000, ' ') + "\", \"edit_server_ip\": \"10.1.1.1\"}";
  EXPECT_TRUE(LoadDefaults(Write(text), kLanguageEnglish, state).Applied());
  EXPECT_EQ(ovtest::Utf8(state.config.serverIp), "10.1.1.1");
}

TEST_F(LoadDefaultsFile, AbsurdlyLargeFileIsNotRead) {
  // The padding alone is kDefaultsFileReadLimit bytes, so with the frame around it the file is
  // over the limit and nothing, not even the Debug tab, is applied.
  const std::string text =
      "{\"ui_debug\": 1, \"padding\": \"" + std::string(kDefaultsFileReadLimit, ' ') + "\"}";
  EXPECT_FALSE(LoadDefaults(Write(text), kLanguageEnglish, state).Applied());
  EXPECT_TRUE(state == InitialStartupState());
}

// A file of exactly the limit is read; one byte more and it is refused, saying so.
TEST_F(LoadDefaultsFile, FileOverTheLimitIsNotReadAndSaysItIsTooLarge) {
  const std::string frame = R"({"ui_debug": 1, "padding": ""})";
  std::string text = frame;
  // The padding goes in at size() - 2, between the empty string's quotes, so the text stays valid
  // JSON: the frame is 30 bytes, the padding 1048546, the total exactly the limit.
  text.insert(text.size() - 2, std::string(kDefaultsFileReadLimit - frame.size(), ' '));
  ASSERT_EQ(text.size(), 1048576u);
  EXPECT_TRUE(LoadDefaults(Write(text), kLanguageEnglish, state).Applied());

  // Reset so the second load is judged on its own.
  state = InitialStartupState();
  // One more space makes 1048577 bytes, which the status and the reason report as too large.
  text.insert(text.size() - 2, " ");
  const DefaultsLoadResult result = LoadDefaults(Write(text), kLanguageEnglish, state);
  EXPECT_FALSE(result.Applied());
  EXPECT_EQ(result.file.status, FileReadStatus::TooLarge);
  EXPECT_EQ(result.Reason(), "too large (more than 1048576 bytes)");
  EXPECT_TRUE(state == InitialStartupState());
}

// A path LoadDefaults cannot read: make builds it in the temporary directory, and reason is the
// text the result must give.
struct UnreadableCase {
  const char* name;
  // Makes what stands at the path and returns the path.
  std::function<std::string(const ovtest::TempDir&)> make;
  std::string reason;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) {
  *out << c.name;
}

class UnreadableDefaultsTest : public testing::TestWithParam<UnreadableCase> {};

// Nothing is applied, nothing waits (a FIFO without a writer would hold the
// window's start for ever), and the reason is the true one.
TEST_P(UnreadableDefaultsTest, ChangesNothingWaitsForNothingAndSaysWhy) {
  ovtest::TempDir dir;
  const std::string path = GetParam().make(dir);
  StartupState state = InitialStartupState();
  DefaultsLoadResult result;
  // The load runs inside ovtest::EndsWithoutWaitingOnFifo, which the test needs to return true;
  // the message names the path when it does not.
  EXPECT_TRUE(ovtest::EndsWithoutWaitingOnFifo(
      path, [&] { result = LoadDefaults(path, kLanguageEnglish, state); }))
      << "waited on " << path;
  EXPECT_FALSE(result.Applied());
  // A missing file or a dangling link gives the system's error text, an existing non-regular
  // object the fixed "not a regular file".
  EXPECT_EQ(result.Reason(), GetParam().reason);
  EXPECT_TRUE(state == InitialStartupState());
}

// Makes a FIFO under the defaults file's name and returns its path; LinkToFifo reuses it as a link
// target.
std::string Fifo(const ovtest::TempDir& dir) {
  const std::string path = dir.File("DefaultValue.json");
  ovtest::MakeFifo(path);
  return path;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UnreadableDefaultsTest,
    testing::Values(
        UnreadableCase{"Missing",
                       [](const ovtest::TempDir& d) { return d.File("DefaultValue.json"); },
                       "No such file or directory"},
        UnreadableCase{"Fifo", Fifo, "not a regular file"},
        UnreadableCase{"LinkToFifo",
                       [](const ovtest::TempDir& d) {
                         // The link is relative and resolves inside the directory, so the kind of
                         // file is judged after following the link, and the FIFO behind it is
                         // still refused.
                         Fifo(d);
                         const std::string link = d.File("link.json");
                         EXPECT_EQ(symlink("DefaultValue.json", link.c_str()), 0);
                         return link;
                       },
                       "not a regular file"},
        UnreadableCase{"Directory",
                       [](const ovtest::TempDir& d) {
                         const std::string path = d.File("DefaultValue.json");
                         // A directory under the file's name exists but is not a regular file.
                         EXPECT_EQ(mkdir(path.c_str(), 0755), 0);
                         return path;
                       },
                       "not a regular file"},
        UnreadableCase{"Device", [](const ovtest::TempDir&) { return std::string("/dev/null"); },
                       "not a regular file"},
        UnreadableCase{"DanglingLink",
                       [](const ovtest::TempDir& d) {
                         const std::string path = d.File("DefaultValue.json");
                         // A link to nothing gives the same error text as a missing file, since
                         // the link is followed before the file's kind is judged.
                         EXPECT_EQ(symlink("nowhere.json", path.c_str()), 0);
                         return path;
                       },
                       "No such file or directory"}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

}  // namespace
