/*
 * Tests storing the configuration form into the defaults file. UpdateDefaultsObject writes the
 * form's members into a cJSON object, and StoreFormDefaults reads the existing file, merges those
 * members in and rewrites it, returning one of the kStoreDefaults messages. Expected files are
 * built from N, S and FileText in the layout cJSON_Print gives, followed by one NUL. The cases
 * cover member order and in-place replacement, per-field length cuts, files refused and left byte
 * for byte, permissions, links, failed writes and allocations, and a round trip through
 * LoadDefaults; most also check that the directory ends with only the file, so no temporary file
 * remains.
 */
#include "models/settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "common/file_helpers.h"
#include "common/sim_process.h"
#include "resources/language.h"
#include "resources/language_tables.h"
#include "session/request.h"
#include "support/text_encoding.h"

namespace {

using ovtest::DirectoryEntries;
using ovtest::ReadFileBytes;
using ovtest::TempDir;
using ovtest::WriteFileBytes;

// One member line as cJSON_Print writes it inside the top-level object.
std::string N(const std::string& key, const std::string& number) {
  return "\"" + key + "\":\t" + number;
}
std::string S(const std::string& key, const std::string& text) {
  // The string form of N; text goes between the quotes unescaped, so it suits only texts without
  // quotes or backslashes.
  return "\"" + key + "\":\t\"" + text + "\"";
}

// The bytes the tool leaves in the file: the formatted object and one NUL.
std::string FileText(const std::vector<std::string>& members) {
  std::string text = "{\n";
  for (size_t i = 0; i < members.size(); ++i)
    text += "\t" + members[i] + (i + 1 < members.size() ? ",\n" : "\n");
  text += "}";
  // Appended as a char, since a NUL inside a string literal would end the literal.
  text += '\0';
  return text;
}

// Takes a by value and appends b, so the result is a's members then b's.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  // Masks off the file type, leaving the permission bits with setuid, setgid and sticky.
  return info.st_mode & 07777;
}

// "记录" in the system code page (GBK).
constexpr const char* kRecordGbk = "\xBC\xC7\xC2\xBC";

// A form with a different value in every stored field, static address chosen.
ConfigForm SampleForm() {
  ConfigForm form = InitialConfigForm();
  form.resetDevice = true;
  form.recordWithoutImage = false;
  form.preventDemolition = true;
  form.icPassRecord = false;
  form.fireAlarm = true;
  form.passRecordSwitch = false;
  form.lowPower = false;
  form.recognitionSwitch = true;
  form.registerCodeSwitch = true;
  form.setConfigByQr = false;
  form.maskFlag = true;
  form.deviceName = u"门禁终端";
  form.volume = u"80";
  form.liveDetectionIndex = 3;
  form.strangerAlertIndex = 2;
  form.lowPowerTriggerTime = u"30";
  form.nameDisplayKeepTime = u"1500";
  form.icReadType = u"0";
  form.timezoneIndex = 15;
  form.openDoorTypeIndex = 4;
  // The English item at the same position 4, so form index and text agree.
  form.openDoorTypeText = Utf8ToWide(OpenDoorTypeItems[kLanguageEnglish][4]);
  form.tempWarningValue = u"37.3";
  form.recordImageTypeIndex = 1;
  form.serverIp = u"192.168.1.10";
  form.serverPort = u"13202";
  form.autoIp = false;
  form.staticIp = true;
  form.deviceIp = u"192.168.1.50";
  form.netmask = u"255.255.255.0";
  form.gateway = u"192.168.1.1";
  form.dns1 = u"8.8.8.8";
  form.dns2 = u"";
  form.recordUrl = u"http://10.0.0.2/记录";
  return form;
}

// What validation hands on for SampleForm; storing takes the open door type
// value from here.
ValidatedConfig SampleValues() {
  ValidatedConfig values;
  values.serverPort = 13202;
  values.serverIp = "192.168.1.10";
  values.deviceIp = "192.168.1.50";
  values.netmask = "255.255.255.0";
  values.gateway = "192.168.1.1";
  values.dns1 = "8.8.8.8";
  values.deviceName = "门禁终端";
  values.volume = 80;
  values.lowPowerTriggerTime = 30;
  values.nameDisplayKeepTime = 1500;
  values.icReadType = 0;
  // The file stores this value for the open door type, not the form's position 4, which is why
  // kSampleMembers shows 12.
  values.openDoorType = 12;
  values.tempWarningValue = 37.3;
  // The stored URL takes these system code page bytes, as the last line of kSampleMembers shows,
  // while the stored device name is UTF-8.
  values.recordUrl = std::string("http://10.0.0.2/") + kRecordGbk;
  return values;
}

// The 32 members SampleForm stores, in their order.
const std::vector<std::string> kSampleMembers = {
    N("checkbox_reset_device", "1"),
    N("checkbox_record_without_image", "0"),
    N("checkbox_prevent_demolition", "1"),
    N("checkbox_ic_pass_record", "0"),
    N("checkbox_fire_alarm", "1"),
    N("checkbox_pass_record_switch", "0"),
    N("checkbox_low_power", "0"),
    N("checkbox_recognition_switch", "1"),
    N("checkbox_register_code_switch", "1"),
    N("checkbox_set_config_by_qr_switch", "0"),
    N("checkbox_mask_flag_switch", "1"),
    S("edit_device_name", "门禁终端"),
    S("edit_device_music_size", "80"),
    N("listbox_index_config_live", "3"),
    N("listbox_index_config_stranger", "2"),
    S("edit_low_power_trigger_time", "30"),
    S("edit_name_display_keep_time", "1500"),
    S("edit_ic_device_type", "0"),
    N("listbox_index_timezone", "15"),
    N("listbox_index_open_door_type", "12"),
    S("edit_temp_warning_value", "37.3"),
    N("listbox_record_image_type", "1"),
    S("edit_server_ip", "192.168.1.10"),
    S("edit_server_port", "13202"),
    N("checkbox_auto_ip", "0"),
    N("checkbox_static_ip", "1"),
    S("edit_device_ip", "192.168.1.50"),
    S("edit_device_netmask", "255.255.255.0"),
    S("edit_device_gateway", "192.168.1.1"),
    S("edit_device_dns1", "8.8.8.8"),
    S("edit_device_dns2", ""),
    S("edit_3rd_record_url", std::string("http://10.0.0.2/") + kRecordGbk),
};

// SampleForm with the automatic address chosen: the five network texts are
// not stored.
ConfigForm SampleFormWithAutoIp() {
  ConfigForm form = SampleForm();
  form.autoIp = true;
  form.staticIp = false;
  return form;
}

// SampleForm before either address box was ticked.
ConfigForm SampleFormWithNeitherBox() {
  ConfigForm form = SampleForm();
  form.autoIp = false;
  form.staticIp = false;
  return form;
}

// Turns kSampleMembers into what the auto-IP form stores: the five network texts are dropped, the
// two other edit_device_ members kept, and the two address boxes flipped.
std::vector<std::string> SampleMembersWithAutoIp() {
  std::vector<std::string> members;
  for (const std::string& line : kSampleMembers) {
    // rfind(prefix, 0) == 0 tests whether the line starts with prefix.
    if (line.rfind("\"edit_device_", 0) == 0 && line.rfind("\"edit_device_name\"", 0) != 0 &&
        line.rfind("\"edit_device_music_size\"", 0) != 0) {
      continue;
    }
    if (line == N("checkbox_auto_ip", "0"))
      members.push_back(N("checkbox_auto_ip", "1"));
    else if (line == N("checkbox_static_ip", "1"))
      members.push_back(N("checkbox_static_ip", "0"));
    else
      members.push_back(line);
  }
  return members;
}

TEST(UpdateDefaultsObjectTest, FillsAnEmptyObjectFromAnUnvalidatedForm) {
  // The command line's get-config writes a form read from a terminal this way.
  JsonPtr object(cJSON_CreateObject());
  // No validated values exist for a form read from a terminal, so kUnsetNumber is passed; the open
  // door type member then reads -1.
  UpdateDefaultsObject(object.get(), InitialConfigForm(), kUnsetNumber);
  // PrintRequest gives the text without the NUL, so one is added to compare with FileText.
  EXPECT_EQ(PrintRequest(object.get()) + '\0', FileText({
                                                   N("checkbox_reset_device", "0"),
                                                   N("checkbox_record_without_image", "0"),
                                                   N("checkbox_prevent_demolition", "0"),
                                                   N("checkbox_ic_pass_record", "0"),
                                                   N("checkbox_fire_alarm", "0"),
                                                   N("checkbox_pass_record_switch", "0"),
                                                   N("checkbox_low_power", "0"),
                                                   N("checkbox_recognition_switch", "0"),
                                                   N("checkbox_register_code_switch", "0"),
                                                   N("checkbox_set_config_by_qr_switch", "0"),
                                                   N("checkbox_mask_flag_switch", "0"),
                                                   S("edit_device_name", ""),
                                                   S("edit_device_music_size", ""),
                                                   N("listbox_index_config_live", "0"),
                                                   N("listbox_index_config_stranger", "0"),
                                                   S("edit_low_power_trigger_time", ""),
                                                   S("edit_name_display_keep_time", ""),
                                                   S("edit_ic_device_type", ""),
                                                   N("listbox_index_timezone", "-1"),
                                                   N("listbox_index_open_door_type", "-1"),
                                                   S("edit_temp_warning_value", ""),
                                                   N("listbox_record_image_type", "0"),
                                                   S("edit_server_ip", ""),
                                                   S("edit_server_port", ""),
                                                   N("checkbox_auto_ip", "0"),
                                                   N("checkbox_static_ip", "0"),
                                                   // Neither box ticked: the address fields
                                                   // are in use, so they are stored.
                                                   S("edit_device_ip", ""),
                                                   S("edit_device_netmask", ""),
                                                   S("edit_device_gateway", ""),
                                                   S("edit_device_dns1", ""),
                                                   S("edit_device_dns2", ""),
                                                   S("edit_3rd_record_url", ""),
                                               }));
}

// One length case: fill puts an over-long text into one form field, key names the member read
// back, and stored is its exact expected bytes.
struct FieldLengthCase {
  const char* name;
  std::function<void(ConfigForm&)> fill;
  const char* key;
  std::string stored;
};

void PrintTo(const FieldLengthCase& c, std::ostream* out) {
  *out << c.name;
}

class FieldLengthTest : public testing::TestWithParam<FieldLengthCase> {};

TEST_P(FieldLengthTest, StoresTheFieldReadUpToItsCharacterCount) {
  ConfigForm form = InitialConfigForm();
  // Static address chosen so the network texts are among the stored members and their cuts can be
  // read.
  form.staticIp = true;
  GetParam().fill(form);
  JsonPtr object(cJSON_CreateObject());
  UpdateDefaultsObject(object.get(), form, kUnsetNumber);
  const cJSON* member = cJSON_GetObjectItem(object.get(), GetParam().key);
  // The member must exist as a string before its valuestring is read.
  ASSERT_TRUE(cJSON_IsString(member)) << GetParam().key;
  EXPECT_EQ(std::string(member->valuestring), GetParam().stored);
}

std::u16string Repeat(char16_t c, size_t count) {
  return std::u16string(count, c);
}

// Each field keeps a fixed count: 31 for the address texts, 5 for the port, 63 for volume,
// temperature and name, 127 for the URL; so 40 characters store 31 and "1320299" stores "13202".
// The port's code page case shows the count is in bytes, cut only at a whole character.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldLengthTest,
    testing::Values(
        FieldLengthCase{"ServerIp", [](ConfigForm& f) { f.serverIp = Repeat(u'a', 40); },
                        "edit_server_ip", std::string(31, 'a')},
        FieldLengthCase{"ServerPort", [](ConfigForm& f) { f.serverPort = u"1320299"; },
                        "edit_server_port", "13202"},
        // Two-byte characters in a field of 5: cut before the third character.
        FieldLengthCase{"ServerPortGbk", [](ConfigForm& f) { f.serverPort = u"中中中"; },
                        "edit_server_port", "\xD6\xD0\xD6\xD0"},
        FieldLengthCase{"DeviceIp", [](ConfigForm& f) { f.deviceIp = Repeat(u'1', 40); },
                        "edit_device_ip", std::string(31, '1')},
        FieldLengthCase{"Dns2", [](ConfigForm& f) { f.dns2 = Repeat(u'2', 32); },
                        "edit_device_dns2", std::string(31, '2')},
        FieldLengthCase{"Volume", [](ConfigForm& f) { f.volume = Repeat(u'9', 70); },
                        "edit_device_music_size", std::string(63, '9')},
        FieldLengthCase{"TempWarning", [](ConfigForm& f) { f.tempWarningValue = Repeat(u'3', 64); },
                        "edit_temp_warning_value", std::string(63, '3')},
        FieldLengthCase{"RecordUrl", [](ConfigForm& f) { f.recordUrl = Repeat(u'u', 130); },
                        "edit_3rd_record_url", std::string(127, 'u')},
        FieldLengthCase{"DeviceNameAscii", [](ConfigForm& f) { f.deviceName = Repeat(u'n', 70); },
                        "edit_device_name", std::string(63, 'n')},
        // The name counts characters, and each of these is three bytes in UTF-8.
        FieldLengthCase{"DeviceNameChinese",
                        [](ConfigForm& f) { f.deviceName = Repeat(u'中', 64); }, "edit_device_name",
                        [] {
                          // 64 characters keep 63, which UTF-8 makes 189 bytes, so the name is cut
                          // by characters, never inside one.
                          std::string utf8;
                          for (int i = 0; i < 63; ++i)
                            utf8 += "中";
                          return utf8;
                        }()}),
    [](const testing::TestParamInfo<FieldLengthCase>& info) { return info.param.name; });

// A whole file before and after "set config".
struct FileCase {
  const char* name;
  std::string before;
  std::function<ConfigForm()> form;
  std::string after;
};

void PrintTo(const FileCase& c, std::ostream* out) {
  *out << c.name;
}

class StoreFileTest : public testing::TestWithParam<FileCase> {};

// Writes before, stores the form, then compares the whole file byte for byte; the directory check
// shows no temporary file was left beside it.
TEST_P(StoreFileTest, WritesExactlyTheExpectedBytes) {
  TempDir dir;
  const std::string path = dir.File("DefaultValue.json");
  WriteFileBytes(path, GetParam().before);
  // Every case passes SampleValues, whatever form it stores.
  EXPECT_STREQ(StoreFormDefaults(GetParam().form(), SampleValues(), path), kStoreDefaultsSuccess);
  EXPECT_EQ(ReadFileBytes(path), GetParam().after);
  EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"DefaultValue.json"});
}

// A one-line hand-written file whose network texts differ from the sample's, between two members
// outside the table.
const std::string kNetworkFile =
    R"({"ui_debug": 1, "edit_device_ip": "10.1.1.9", "edit_device_netmask": "255.0.0.0",)"
    R"( "edit_device_gateway": "10.1.1.1", "edit_device_dns1": "10.1.1.2",)"
    R"( "edit_device_dns2": "10.1.1.3", "simple_model": 0})";

// kNetworkFile's members once the sample form's network texts are stored in
// their places.
const std::vector<std::string> kNetworkFileWithSampleTexts = {
    N("ui_debug", "1"),
    S("edit_device_ip", "192.168.1.50"),
    S("edit_device_netmask", "255.255.255.0"),
    S("edit_device_gateway", "192.168.1.1"),
    S("edit_device_dns1", "8.8.8.8"),
    S("edit_device_dns2", ""),
    N("simple_model", "0")};

// kSampleMembers without the network texts (the file's own members hold
// them), each line passed through change.
std::vector<std::string> SampleMembersButNetworkTexts(
    const std::function<std::string(const std::string&)>& change) {
  // Keeps the lines whose key is none of the five network texts; "edit_device_dns" matches both
  // dns1 and dns2.
  std::vector<std::string> rest;
  for (const std::string& line : kSampleMembers) {
    if (line.find("edit_device_ip") == std::string::npos &&
        line.find("edit_device_netmask") == std::string::npos &&
        line.find("edit_device_gateway") == std::string::npos &&
        line.find("edit_device_dns") == std::string::npos) {
      rest.push_back(change(line));
    }
  }
  return rest;
}

std::string Unchanged(const std::string& line) {
  return line;
}

// Used for the neither-box form, whose static box is off.
std::string StaticIpOff(const std::string& line) {
  return line == N("checkbox_static_ip", "1") ? N("checkbox_static_ip", "0") : line;
}

// A table member already in the file keeps its place and takes the new value; the remaining
// members follow the file's own in kSampleMembers' order, so an empty object gets all 32 in that
// order.
INSTANTIATE_TEST_SUITE_P(
    Files, StoreFileTest,
    testing::Values(
        FileCase{"EmptyObject", "{}", SampleForm, FileText(kSampleMembers)},
        // A hand-typed port number stays first, where the reader looks, and
        // the form's text follows at the end.
        FileCase{
            "NumberPortKept", R"({"edit_server_port": 13202, "ui_debug": 1})", SampleForm,
            FileText(Join({N("edit_server_port", "13202"), N("ui_debug", "1")}, kSampleMembers))},
        // Stored a second time, the appended string is replaced, not repeated.
        FileCase{
            "NumberPortKeptOnSecondStore",
            FileText(Join({N("edit_server_port", "13202"), N("ui_debug", "1")}, kSampleMembers)),
            SampleForm,
            FileText(Join({N("edit_server_port", "13202"), N("ui_debug", "1")}, kSampleMembers))},
        FileCase{
            "StaticIpOnReplacesNetworkTexts", kNetworkFile, SampleForm,
            FileText(Join(kNetworkFileWithSampleTexts, SampleMembersButNetworkTexts(Unchanged)))},
        FileCase{
            "StaticIpOffKeepsNetworkTexts", kNetworkFile, SampleFormWithAutoIp,
            FileText(Join({N("ui_debug", "1"), S("edit_device_ip", "10.1.1.9"),
                           S("edit_device_netmask", "255.0.0.0"),
                           S("edit_device_gateway", "10.1.1.1"), S("edit_device_dns1", "10.1.1.2"),
                           S("edit_device_dns2", "10.1.1.3"), N("simple_model", "0")},
                          SampleMembersWithAutoIp()))},
        // Neither box ticked (a fresh start): the address is checked and sent,
        // so it is stored too, and the stored form reads back sendable.
        FileCase{
            "NeitherBoxStoresNetworkTexts", kNetworkFile, SampleFormWithNeitherBox,
            FileText(Join(kNetworkFileWithSampleTexts, SampleMembersButNetworkTexts(StaticIpOff)))},
        FileCase{"StaticIpOffEmptyFile", "{}", SampleFormWithAutoIp,
                 FileText(SampleMembersWithAutoIp())},
        // A file with nothing in it is filled with the stored members.
        FileCase{"ZeroBytes", "", SampleForm, FileText(kSampleMembers)},
        FileCase{"OnlyWhiteSpace", " \r\n\t\n", SampleForm, FileText(kSampleMembers)},
        FileCase{"OnlyAByteOrderMark", "\xEF\xBB\xBF\r\n", SampleForm, FileText(kSampleMembers)},
        FileCase{"OnlyNulBytes", std::string(3, '\0'), SampleForm, FileText(kSampleMembers)},
        // The tool's own NUL, and anything after it, end the text.
        FileCase{"OwnNulAndTrailingBytes", std::string("{\"ui_debug\": 1}\0junk", 20), SampleForm,
                 FileText(Join({N("ui_debug", "1")}, kSampleMembers))},
        FileCase{"ByteOrderMark", "\xEF\xBB\xBF{\"ui_debug\": 1}", SampleForm,
                 FileText(Join({N("ui_debug", "1")}, kSampleMembers))}),
    [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

class UnparsableFileTest : public testing::TestWithParam<std::string> {};

// A file edited by hand that no longer parses still holds the user's switches,
// clipboard texts and captions: it is refused and left byte for byte.
TEST_P(UnparsableFileTest, IsRefusedAndLeftByteForByte) {
  TempDir dir;
  const std::string path = dir.File("DefaultValue.json");
  WriteFileBytes(path, GetParam());
  // A set mode read back at the end, so ModeOf shows the file kept its permissions.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  // Refused with the failure message, and nothing is written.
  EXPECT_STREQ(StoreFormDefaults(SampleForm(), SampleValues(), path), kStoreDefaultsFailure);
  EXPECT_EQ(ReadFileBytes(path), GetParam());
  EXPECT_EQ(ModeOf(path), 0640u);
  EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"DefaultValue.json"});
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnparsableFileTest,
    testing::Values("{\n  \"ui_debug\": 1,\n  \"ui_device_info\": 1,\n"
                    "  \"clipboard_before_sn_string\": \"SN:\",\n}\n",  // a trailing comma
                    "ui_debug = 1\nsimple_model = 1\n",                 // not JSON at all
                    R"({"ui_debug": 1, "simple_model": )",              // cut off
                    R"([{"ui_debug": 1}])",                             // an array, not an object
                    "42",                                               // a bare value
                    std::string("\0{\"ui_debug\": 1}", 16),             // text after a NUL
                    "\xEF\xBB\xBF x"));                                 // a mark and a stray letter

TEST(StoreFormDefaultsTest, ReplacesMembersInPlaceAndKeepsEverythingElse) {
  TempDir dir;
  const std::string path = dir.File("DefaultValue.json");
  // The input mixes name spellings, a boolean and a string where numbers are stored, a nested
  // object, a duplicate name and two-space indentation, to show which of these the store rewrites.
  WriteFileBytes(path,
                 "{\n"
                 "  \"ui_debug\": 1,\n"
                 "  \"EDIT_SERVER_IP\": \"10.0.0.1\",\n"
                 "  \"checkbox_low_power\": true,\n"
                 "  \"simple_model\": 1,\n"
                 "  \"Listbox_Index_Timezone\": \"3\",\n"
                 "  \"checkbox_fire_alarm\": 0,\n"
                 "  \"extra\": {\"a\": [1, 2]},\n"
                 "  \"checkbox_fire_alarm\": 0,\n"
                 "  \"edit_device_ip\": \"192.168.0.9\",\n"
                 "  \"edit_device_name\": \"old\"\n"
                 "}\n");

  EXPECT_STREQ(StoreFormDefaults(SampleForm(), SampleValues(), path), kStoreDefaultsSuccess);

  // Members of the table take the new value where they stand (a check box or
  // list whatever type it had, under the table's spelling of the name; only
  // the first of two equal names); the rest follow in the table's order.
  const std::string expected =
      "{\n"
      "\t\"ui_debug\":\t1,\n"
      "\t\"edit_server_ip\":\t\"192.168.1.10\",\n"
      "\t\"checkbox_low_power\":\t0,\n"
      "\t\"simple_model\":\t1,\n"
      "\t\"listbox_index_timezone\":\t15,\n"
      "\t\"checkbox_fire_alarm\":\t1,\n"
      "\t\"extra\":\t{\n"
      "\t\t\"a\":\t[1, 2]\n"
      "\t},\n"
      "\t\"checkbox_fire_alarm\":\t0,\n"
      "\t\"edit_device_ip\":\t\"192.168.1.50\",\n"
      "\t\"edit_device_name\":\t\"门禁终端\",\n"
      "\t\"checkbox_reset_device\":\t1,\n"
      "\t\"checkbox_record_without_image\":\t0,\n"
      "\t\"checkbox_prevent_demolition\":\t1,\n"
      "\t\"checkbox_ic_pass_record\":\t0,\n"
      "\t\"checkbox_pass_record_switch\":\t0,\n"
      "\t\"checkbox_recognition_switch\":\t1,\n"
      "\t\"checkbox_register_code_switch\":\t1,\n"
      "\t\"checkbox_set_config_by_qr_switch\":\t0,\n"
      "\t\"checkbox_mask_flag_switch\":\t1,\n"
      "\t\"edit_device_music_size\":\t\"80\",\n"
      "\t\"listbox_index_config_live\":\t3,\n"
      "\t\"listbox_index_config_stranger\":\t2,\n"
      "\t\"edit_low_power_trigger_time\":\t\"30\",\n"
      "\t\"edit_name_display_keep_time\":\t\"1500\",\n"
      "\t\"edit_ic_device_type\":\t\"0\",\n"
      "\t\"listbox_index_open_door_type\":\t12,\n"
      "\t\"edit_temp_warning_value\":\t\"37.3\",\n"
      "\t\"listbox_record_image_type\":\t1,\n"
      "\t\"edit_server_port\":\t\"13202\",\n"
      "\t\"checkbox_auto_ip\":\t0,\n"
      "\t\"checkbox_static_ip\":\t1,\n"
      "\t\"edit_device_netmask\":\t\"255.255.255.0\",\n"
      "\t\"edit_device_gateway\":\t\"192.168.1.1\",\n"
      "\t\"edit_device_dns1\":\t\"8.8.8.8\",\n"
      "\t\"edit_device_dns2\":\t\"\",\n"
      "\t\"edit_3rd_record_url\":\t\"http://10.0.0.2/\xBC\xC7\xC2\xBC\"\n"
      "}";
  const std::string bytes = ReadFileBytes(path);
  // The whole file is reprinted in cJSON's tab layout, so the input's spacing is not kept, but
  // "extra" and the second checkbox_fire_alarm keep their values.
  EXPECT_EQ(bytes, expected + '\0');
  // Exactly one NUL, and it is the last byte.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\0'), 1);
  EXPECT_EQ(bytes.back(), '\0');
}

// Builds a valid file of exactly size bytes: the frame is 26 bytes and size - 26 'x' go between
// the quotes of "pad", so 300 gives 274; size must be at least 26.
std::string FileOfSize(size_t size) {
  const std::string frame = R"({"ui_debug": 1, "pad": ""})";
  std::string text = frame;
  text.insert(text.size() - 2, std::string(size - frame.size(), 'x'));
  return text;
}

struct SizeCase {
  size_t size;
  const char* message;
};

class FileSizeTest : public testing::TestWithParam<SizeCase> {};

// 2047 is the largest file stored; 2048 and more are refused with kStoreDefaultsTooLarge and left
// as they were.
TEST_P(FileSizeTest, RefusesFilesOfTheLimitOrMore) {
  TempDir dir;
  const std::string path = dir.File("DefaultValue.json");
  const std::string before = FileOfSize(GetParam().size);
  ASSERT_EQ(before.size(), GetParam().size);
  WriteFileBytes(path, before);
  EXPECT_STREQ(StoreFormDefaults(SampleForm(), SampleValues(), path), GetParam().message);
  if (strcmp(GetParam().message, kStoreDefaultsTooLarge) == 0) {
    EXPECT_EQ(ReadFileBytes(path), before);
  } else {
    // On success pad is reprinted as a string member of the same size - 26 'x', ahead of the
    // sample members.
    const std::string pad(GetParam().size - 26, 'x');
    EXPECT_EQ(ReadFileBytes(path),
              FileText(Join({N("ui_debug", "1"), S("pad", pad)}, kSampleMembers)));
  }
  EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"DefaultValue.json"});
}

INSTANTIATE_TEST_SUITE_P(Sizes, FileSizeTest,
                         testing::Values(SizeCase{2047, kStoreDefaultsSuccess},
                                         SizeCase{2048, kStoreDefaultsTooLarge},
                                         SizeCase{5000, kStoreDefaultsTooLarge}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                           return std::to_string(info.param.size);
                         });

struct UnopenableCase {
  const char* name;
  // Prepares the directory and returns the path to store to.
  std::function<std::string(const TempDir&)> prepare;
};

void PrintTo(const UnopenableCase& c, std::ostream* out) {
  *out << c.name;
}

class UnopenableFileTest : public testing::TestWithParam<UnopenableCase> {};

// The listing taken before is compared after, so a failed store creates nothing: not the missing
// file, not a folder, not a link's target.
TEST_P(UnopenableFileTest, FailsAndCreatesNothing) {
  TempDir dir;
  const std::string path = GetParam().prepare(dir);
  const std::vector<std::string> before = DirectoryEntries(dir.Path());
  EXPECT_STREQ(StoreFormDefaults(SampleForm(), SampleValues(), path), kStoreDefaultsFailure);
  EXPECT_EQ(DirectoryEntries(dir.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UnopenableFileTest,
    testing::Values(
        UnopenableCase{"Missing", [](const TempDir& d) { return d.File("DefaultValue.json"); }},
        UnopenableCase{"MissingDirectory",
                       [](const TempDir& d) { return d.File("gone/DefaultValue.json"); }},
        // A directory cannot be opened for writing, not even by root.
        UnopenableCase{"Directory",
                       [](const TempDir& d) {
                         const std::string path = d.File("DefaultValue.json");
                         EXPECT_EQ(mkdir(path.c_str(), 0755), 0);
                         return path;
                       }},
        UnopenableCase{"DanglingLink",
                       [](const TempDir& d) {
                         const std::string path = d.File("DefaultValue.json");
                         // A link to nowhere is not followed to create nowhere.json.
                         EXPECT_EQ(symlink("nowhere.json", path.c_str()), 0);
                         return path;
                       }}),
    [](const testing::TestParamInfo<UnopenableCase>& info) { return info.param.name; });

// The outcome of storing as an unprivileged user, in a child process: 0 when
// the file was refused with the failure message, 1 for any other message, 2
// when the test cannot be made (no user switch, or the file not even readable).
int StoreAsUnprivilegedUser(const std::string& path) {
  const int result = ovtest::RunUnprivileged([&] {
    // Reading is checked first so a file the child cannot even read returns 2 instead of passing
    // as a refusal.
    FILE* readable = fopen(path.c_str(), "rb");
    if (readable == nullptr)
      return 2;
    fclose(readable);
    const char* message = StoreFormDefaults(SampleForm(), SampleValues(), path);
    // Any message other than the failure one, success included, counts as 1.
    return strcmp(message, kStoreDefaultsFailure) == 0 ? 0 : 1;
  });
  // The helper's kCannotRunUnprivileged is folded into 2 with the unreadable case.
  return result == ovtest::kCannotRunUnprivileged ? 2 : result;
}

TEST(StoreFormDefaultsTest, ReadOnlyFile) {
  TempDir dir;
  const std::string path = dir.File("DefaultValue.json");
  const std::string before = R"({"ui_debug": 1})";
  WriteFileBytes(path, before);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);

  if (geteuid() != 0) {
    // Without root the write is refused, and the bytes, the 0444 mode and the directory stay as
    // before.
    EXPECT_STREQ(StoreFormDefaults(SampleForm(), SampleValues(), path), kStoreDefaultsFailure);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(ModeOf(path), 0444u);
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"DefaultValue.json"});
    return;
  }

  // Root opens any file for writing, so the refusal is checked as another
  // user, and root itself updates the file and leaves it read-only.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  // The chmod above lets the child's user reach the file through the directory.
  const int unprivileged = StoreAsUnprivilegedUser(path);
  // Outcomes 0 (refused) and 2 (could not test) both pass; only 1 means the store returned another
  // message.
  EXPECT_NE(unprivileged, 1) << "an unprivileged user updated a read-only file";
  EXPECT_EQ(ReadFileBytes(path), before);

  // Root's own store succeeds and leaves the mode at 0444.
  EXPECT_STREQ(StoreFormDefaults(SampleForm(), SampleValues(), path), kStoreDefaultsSuccess);
  EXPECT_EQ(ReadFileBytes(path), FileText(Join({N("ui_debug", "1")}, kSampleMembers)));
  EXPECT_EQ(ModeOf(path), 0444u);
  EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"DefaultValue.json"});
  // Skipped only after root's checks have run, so the skip still reports them.
  if (unprivileged == 2)
    GTEST_SKIP() << "could not switch to an unprivileged user; root's case checked only";
}

// A writable file in a folder the user may not write to (a shared program
// folder, say): no temporary file can be made beside it, so the file is
// rewritten where it stands, as the tool has always done.
TEST(StoreFormDefaultsTest, WritableFileInAFolderTheUserCannotWriteToIsUpdatedInPlace) {
  TempDir dir;
  // Lets the unprivileged child into the temporary directory.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  const std::string folder = dir.File("program");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/DefaultValue.json";
  // Longer than what is stored, so the new content must also cut the file short.
  const std::string before = "{\"ui_debug\": 1" + std::string(1500, ' ') + "}";
  const std::string after = FileText(Join({N("ui_debug", "1")}, kSampleMembers));
  ASSERT_GT(before.size(), after.size());
  WriteFileBytes(path, before);
  // The file is writable by anyone, so only the folder stands in the way of a new file beside it.
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  struct stat old {};
  // Records the inode so the test can tell rewriting in place from replacing.
  ASSERT_EQ(stat(path.c_str(), &old), 0);
  // Taken away only now, after the file was written and its inode recorded.
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);

  const int result = ovtest::RunUnprivileged([&] {
    const char* message = StoreFormDefaults(SampleForm(), SampleValues(), path);
    return strcmp(message, kStoreDefaultsSuccess) == 0 ? 0 : 1;
  });
  // Made writable again as soon as the child ends, before the skip or any failed check can stop
  // the test.
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  if (result == ovtest::kCannotRunUnprivileged)
    GTEST_SKIP() << "could not switch to an unprivileged user";
  EXPECT_EQ(result, 0) << "the store did not report success";
  EXPECT_EQ(ReadFileBytes(path), after);
  struct stat now {};
  ASSERT_EQ(stat(path.c_str(), &now), 0);
  // Same inode: the file was cut short and rewritten, not swapped for a new one.
  EXPECT_EQ(now.st_ino, old.st_ino) << "the file was replaced, not written in place";
  EXPECT_EQ(ModeOf(path), 0666u);
  // Nothing new appeared in the read-only folder either.
  EXPECT_EQ(DirectoryEntries(folder), std::vector<std::string>{"DefaultValue.json"});
}

class PermissionTest : public testing::TestWithParam<mode_t> {};

// Rewriting a "{}" file keeps each of these permission modes exactly.
TEST_P(PermissionTest, NewContentKeepsThePermissionBits) {
  TempDir dir;
  const std::string path = dir.File("DefaultValue.json");
  WriteFileBytes(path, "{}");
  ASSERT_EQ(chmod(path.c_str(), GetParam()), 0);
  EXPECT_STREQ(StoreFormDefaults(SampleForm(), SampleValues(), path), kStoreDefaultsSuccess);
  EXPECT_EQ(ReadFileBytes(path), FileText(kSampleMembers));
  EXPECT_EQ(ModeOf(path), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Modes, PermissionTest, testing::Values(0600, 0640, 0664, 0666),
                         [](const testing::TestParamInfo<mode_t>& info) {
                           // Names the instances Mode0600, Mode0640 and so on; %04o prints the
                           // mode in octal with four digits.
                           char name[16];
                           snprintf(name, sizeof name, "Mode%04o",
                                    static_cast<unsigned>(info.param));
                           return std::string(name);
                         });

// Lowers the largest file this process may write and ignores the signal that
// would end it, so an over-long write fails with EFBIG; both restored on exit.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // Ignored first, since writing past RLIMIT_FSIZE would otherwise raise SIGXFSZ and end the
    // process.
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &previous_), 0);
    rlimit limit = previous_;
    // Only the soft limit is lowered; the hard one stays, so the destructor can raise it back.
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  ~FileSizeLimit() {
    // Restored in reverse order: the limit first, then the signal handler.
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &previous_), 0);
    signal(SIGXFSZ, previousHandler_);
  }
  // Copies are deleted so the old limit and handler are restored once.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  // The limit and handler found at construction, put back by the destructor.
  rlimit previous_{};
  sighandler_t previousHandler_ = SIG_DFL;
};

TEST(StoreFormDefaultsTest, FailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string path = dir.File("DefaultValue.json");
  // Longer than the limit below: the old file is only read, never written.
  const std::string before = FileOfSize(300);
  WriteFileBytes(path, before);

  const char* message;
  {
    // The new content (well over a kilobyte) stops after 64 bytes.
    FileSizeLimit limit(64);
    message = StoreFormDefaults(SampleForm(), SampleValues(), path);
  }
  EXPECT_STREQ(message, kStoreDefaultsFailure);
  // The old bytes are intact and the directory holds only the file, so nothing half-written
  // remained.
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"DefaultValue.json"});

  // Without the limit the same store goes through.
  EXPECT_STREQ(StoreFormDefaults(SampleForm(), SampleValues(), path), kStoreDefaultsSuccess);
  // 300 - 26 = 274 'x' in pad.
  EXPECT_EQ(ReadFileBytes(path),
            FileText(Join({N("ui_debug", "1"), S("pad", std::string(274, 'x'))}, kSampleMembers)));
}

// cJSON's allocations succeed a given number of times, then fail; the default
// allocator comes back at the end of the scope.
class JsonAllocationBudget {
 public:
  explicit JsonAllocationBudget(int allocations) {
    remaining_ = allocations;
    // Only allocation is budgeted; free stays the standard one.
    cJSON_Hooks hooks{&Allocate, &free};
    cJSON_InitHooks(&hooks);
  }
  // nullptr brings back cJSON's default allocator.
  ~JsonAllocationBudget() { cJSON_InitHooks(nullptr); }
  JsonAllocationBudget(const JsonAllocationBudget&) = delete;
  JsonAllocationBudget& operator=(const JsonAllocationBudget&) = delete;

 private:
  // Post-decrement lets exactly the first n calls through: with a budget of 2, remaining goes 2 to
  // 1 and 1 to 0 with memory, then 0 to -1 with nullptr, and stays negative so every later call
  // fails.
  static void* Allocate(size_t size) { return remaining_-- > 0 ? malloc(size) : nullptr; }
  // Static because cJSON_Hooks holds a plain function pointer with no object to carry the count.
  static inline int remaining_ = 0;
};

TEST(StoreFormDefaultsTest, RunningOutOfMemoryLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string path = dir.File("DefaultValue.json");
  // The port as a number and the ticked auto_ip box show how members already in the file fare once
  // the store gets through.
  const std::string before = R"({"ui_debug": 1, "edit_server_port": 1, "checkbox_auto_ip": 1})";
  WriteFileBytes(path, before);
  // From each allocation on, in turn, every allocation fails, until the budget
  // is enough for the whole store.
  for (int allocations = 0;; ++allocations) {
    // Caps the loop so a store that never succeeds fails instead of running on.
    ASSERT_LT(allocations, 1000) << "the store never succeeded";
    const char* message;
    {
      JsonAllocationBudget budget(allocations);
      message = StoreFormDefaults(SampleForm(), SampleValues(), path);
    }
    if (strcmp(message, kStoreDefaultsSuccess) == 0)
      break;
    EXPECT_STREQ(message, kStoreDefaultsFailure) << allocations << " allocations";
    // ASSERT ends the test at the first budget that damaged the file or left a file beside it.
    ASSERT_EQ(ReadFileBytes(path), before) << allocations << " allocations";
    ASSERT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"DefaultValue.json"});
  }
  // The hand-typed port number stays first and the form's port text is appended with the others;
  // checkbox_auto_ip takes the form's 0 in place, so it drops out of the appended members.
  EXPECT_EQ(ReadFileBytes(path),
            FileText(Join(
                {N("ui_debug", "1"), N("edit_server_port", "1"), N("checkbox_auto_ip", "0")}, [] {
                  std::vector<std::string> rest;
                  for (const std::string& line : kSampleMembers) {
                    if (line != N("checkbox_auto_ip", "0"))
                      rest.push_back(line);
                  }
                  return rest;
                }())));
}

TEST(StoreFormDefaultsTest, LinkStaysALinkAndItsTargetIsUpdated) {
  TempDir dir;
  const std::string sub = dir.File("settings");
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  WriteFileBytes(sub + "/real.json", R"({"ui_debug": 1})");
  const std::string link = dir.File("DefaultValue.json");
  // A relative link into the sub-folder, resolved from the link's own folder.
  ASSERT_EQ(symlink("settings/real.json", link.c_str()), 0);

  EXPECT_STREQ(StoreFormDefaults(SampleForm(), SampleValues(), link), kStoreDefaultsSuccess);

  struct stat info {};
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  // lstat looks at the link itself: it must still be a link to the same target, with the target's
  // content updated and no extra entries in either folder.
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  char target[256] = {};
  // readlink writes no NUL, so the buffer is zeroed and one byte kept free for it.
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "settings/real.json");
  EXPECT_EQ(ReadFileBytes(sub + "/real.json"),
            FileText(Join({N("ui_debug", "1")}, kSampleMembers)));
  EXPECT_EQ(DirectoryEntries(dir.Path()),
            (std::vector<std::string>{"DefaultValue.json", "settings"}));
  EXPECT_EQ(DirectoryEntries(sub), std::vector<std::string>{"real.json"});
}

// What the next start reads back is what was on the screen.
class RoundTripTest : public testing::TestWithParam<std::function<ConfigForm()>> {};

TEST_P(RoundTripTest, LoadDefaultsGivesBackTheStoredForm) {
  TempDir dir;
  const std::string path = dir.File("DefaultValue.json");
  WriteFileBytes(path, R"({"ui_debug": 1})");
  // GetParam() is the form factory, called once.
  const ConfigForm form = GetParam()();
  ValidatedConfig values = SampleValues();
  // The stored open door number comes from values, so it must be the value of the form's own
  // position for the list to read back at that position.
  values.openDoorType = OpenDoorTypeValues[form.openDoorTypeIndex];

  ASSERT_STREQ(StoreFormDefaults(form, values, path), kStoreDefaultsSuccess);
  StartupState state = InitialStartupState();
  ASSERT_TRUE(LoadDefaults(path, kLanguageEnglish, state).Applied());

  EXPECT_EQ(WideToUtf8(state.config.deviceName), WideToUtf8(form.deviceName));
  EXPECT_EQ(WideToUtf8(state.config.recordUrl), WideToUtf8(form.recordUrl));
  // The whole config page must equal the form; the two texts above are compared first so a failure
  // shows them readably.
  EXPECT_TRUE(state.config == form) << "another field differs";
  // Reading puts the server address and port on the terminals page as well.
  EXPECT_EQ(WideToUtf8(state.terminals.serverIp), WideToUtf8(form.serverIp));
  EXPECT_EQ(WideToUtf8(state.terminals.serverPort), WideToUtf8(form.serverPort));
}

INSTANTIATE_TEST_SUITE_P(Forms, RoundTripTest, testing::Values(SampleForm, [] {
                           // Every box and list the other way round.
                           ConfigForm form = SampleForm();
                           form.resetDevice = false;
                           form.recordWithoutImage = true;
                           form.preventDemolition = false;
                           form.icPassRecord = true;
                           form.fireAlarm = false;
                           form.passRecordSwitch = true;
                           form.lowPower = true;
                           form.recognitionSwitch = false;
                           form.registerCodeSwitch = false;
                           form.setConfigByQr = true;
                           form.maskFlag = false;
                           form.deviceName = u"Gate 2";
                           form.liveDetectionIndex = 1;
                           form.strangerAlertIndex = 0;
                           form.timezoneIndex = 0;
                           form.recordImageTypeIndex = 3;
                           form.openDoorTypeIndex = 6;
                           form.openDoorTypeText =
                               Utf8ToWide(OpenDoorTypeItems[kLanguageEnglish][6]);
                           // A host name where the sample had an address; it is stored and read
                           // back as text.
                           form.serverIp = u"ov.example.net";
                           form.serverPort = u"8080";
                           form.dns2 = u"1.1.1.1";
                           return form;
                         }));

}  // namespace
