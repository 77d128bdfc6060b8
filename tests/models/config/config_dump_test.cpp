/*
 * Tests ApplyConfigDump, which finds the [CFG_SERVER_IP]:, [CFG_SYS]: and [CFG_CONFIG]: markers in
 * a terminal's text and reads the JSON value after each. It writes the keys it knows into a
 * ConfigForm and returns how many sections were objects. Most tests start from TerminalForm, apply
 * one message, and compare the whole form with a copy changed only by the expected edits, so any
 * stray write fails. Table tests cover the server host, the system and config keys, address mode,
 * live detection and section framing. Loop tests cut, corrupt and bound a dump to show that a
 * broken section leaves the others alone and nothing past the view is read.
 * FirstUnreadableDumpSection names the first section that came but cannot be read.
 */
#include "models/config/config_dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace std::string_literals;

// Readable failure output for whole forms; texts outside ASCII as \uXXXX.
static void PrintTo(const ConfigForm& form, std::ostream* out) {
  auto text = [](const std::u16string& value) {
    std::string printable = "\"";
    for (char16_t unit : value) {
      if (unit >= 0x20 && unit < 0x7F) {
        printable += static_cast<char>(unit);
      } else {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
        printable += escaped;
      }
    }
    return printable + "\"";
  };
  *out << "{serverIp=" << text(form.serverIp) << " serverPort=" << text(form.serverPort)
       << " autoIp=" << form.autoIp << " staticIp=" << form.staticIp
       << " deviceIp=" << text(form.deviceIp) << " netmask=" << text(form.netmask)
       << " gateway=" << text(form.gateway) << " dns1=" << text(form.dns1)
       << " dns2=" << text(form.dns2) << " deviceName=" << text(form.deviceName)
       << " reset=" << form.resetDevice << " tamper=" << form.preventDemolition
       << " fire=" << form.fireAlarm << " lowPower=" << form.lowPower
       << " withoutImage=" << form.recordWithoutImage << " icRecord=" << form.icPassRecord
       << " faceRecord=" << form.passRecordSwitch << " recognition=" << form.recognitionSwitch
       << " registerCode=" << form.registerCodeSwitch << " mask=" << form.maskFlag
       << " qr=" << form.setConfigByQr << " volume=" << text(form.volume)
       << " lowPowerTime=" << text(form.lowPowerTriggerTime)
       << " nameTime=" << text(form.nameDisplayKeepTime) << " icType=" << text(form.icReadType)
       << " tempWarning=" << text(form.tempWarningValue) << " maskPrompt=" << text(form.maskPrompt)
       << " recordUrl=" << text(form.recordUrl) << " live=" << form.liveDetectionIndex
       << " stranger=" << form.strangerAlertIndex << " timezone=" << form.timezoneIndex
       << " imageType=" << form.recordImageTypeIndex << " openDoor=" << form.openDoorTypeIndex
       << "/" << text(form.openDoorTypeText) << " debugItems=" << form.liveDetectionDebugItems
       << " disabled=";
  // Each id is followed by a comma, so an empty set prints nothing between "disabled=" and "}".
  for (int id : form.disabled)
    *out << id << ",";
  *out << "}";
}

namespace {

// The form as an installer might have it before reading the terminal back:
// static address, every value different from what the dumps below write.
ConfigForm TerminalForm() {
  ConfigForm form = InitialConfigForm();
  form.serverIp = u"192.168.0.1";
  form.serverPort = u"8080";
  // Static mode with the auto box off: cases that need DHCP first call ExpectDhcp as their arrange
  // step.
  form.autoIp = false;
  form.staticIp = true;
  form.deviceIp = u"192.168.1.20";
  form.netmask = u"255.255.255.0";
  form.gateway = u"192.168.1.1";
  form.dns1 = u"8.8.8.8";
  form.dns2 = u"8.8.4.4";
  form.deviceName = u"lobby";
  form.lowPower = true;
  form.icPassRecord = true;
  form.passRecordSwitch = true;
  form.recognitionSwitch = true;
  form.setConfigByQr = true;
  form.volume = u"60";
  form.lowPowerTriggerTime = u"30";
  form.nameDisplayKeepTime = u"1500";
  form.icReadType = u"3";
  form.tempWarningValue = u"37.5";
  form.maskPrompt = u"mode";
  form.recordUrl = u"http://records.local/api";
  form.timezoneIndex = 15;
  form.openDoorTypeIndex = 3;
  form.openDoorTypeText = u"Temperature";
  return form;
}

// What ApplyAddressMode makes of 1012 on: 1013 off, the network fields disabled.
void ExpectDhcp(ConfigForm& form) {
  form.autoIp = true;
  form.staticIp = false;
  // The ids are inserted rather than assigned, so other ids already disabled stay disabled.
  form.disabled.insert(kNetworkFieldIds.begin(), kNetworkFieldIds.end());
}

void ExpectStaticAddress(ConfigForm& form) {
  form.autoIp = false;
  form.staticIp = true;
  // Only the network ids are erased; any other disabled control stays disabled.
  for (int id : kNetworkFieldIds)
    form.disabled.erase(id);
}

// Both boxes on and everything enabled: a state ApplyAddressMode never leaves,
// so a test can see whether it ran.
void InconsistentAddressBoxes(ConfigForm& form) {
  form.autoIp = true;
  form.staticIp = true;
}

// Used both ways: as arrange it keeps TerminalForm, and as expect it says the dump must leave the
// form exactly as it was.
void NoChange(ConfigForm&) {}

struct DumpCase {
  const char* name;
  std::string message;
  void (*arrange)(ConfigForm&);  // adjusts TerminalForm() before the dump
  void (*expect)(ConfigForm&);   // every change the dump makes to that start
};

void PrintTo(const DumpCase& c, std::ostream* out) {
  *out << c.name;
}

class DumpTableTest : public testing::TestWithParam<DumpCase> {};

// Form and expected start from the same arranged copy. Comparing whole forms with operator== makes
// a field the dump writes, but the case does not list, fail.
TEST_P(DumpTableTest, ChangesExactlyTheDumpedFields) {
  const DumpCase& c = GetParam();
  ConfigForm start = TerminalForm();
  c.arrange(start);
  ConfigForm expected = start;
  c.expect(expected);

  ConfigForm form = start;
  ApplyConfigDump(c.message, form);
  EXPECT_EQ(form, expected);
}

// gtest uses the returned name as the test's parameter name, so names must be unique within one
// instantiation and contain only letters, digits and underscores.
std::string CaseName(const testing::TestParamInfo<DumpCase>& info) {
  return info.param.name;
}

// Takes the value as raw JSON text, so cases can pass numbers, null, arrays and objects as well as
// strings.
std::string Server(const std::string& server_host_json) {
  return "[CFG_SERVER_IP]: {\"server_host\": " + server_host_json + "}";
}

// 200 bytes, longer than the 127 kept for each field in the cases below.
const std::string kLongHost(200, 'h');
const std::string kLongPort(200, '9');
// "ab" and then 100 double-byte GBK characters (C4E3 is U+4F60).
const std::string kLongGbkHost = "ab" + [] {
  std::string text;
  for (int i = 0; i < 100; ++i)
    text += "\xC4\xE3";
  return text;
}();

INSTANTIATE_TEST_SUITE_P(
    ServerHost, DumpTableTest,
    testing::Values(
        DumpCase{"HostAndPort", Server(R"("tcp://10.0.0.5:9000")"), NoChange,
                 [](ConfigForm& f) {
                   f.serverIp = u"10.0.0.5";
                   f.serverPort = u"9000";
                 }},
        DumpCase{"HostName", Server(R"("tcp://face.example.com:443")"), NoChange,
                 [](ConfigForm& f) {
                   f.serverIp = u"face.example.com";
                   f.serverPort = u"443";
                 }},
        DumpCase{"NoColonGivesHostAndEmptyPort", Server(R"("tcp://host")"), NoChange,
                 [](ConfigForm& f) {
                   f.serverIp = u"host";
                   f.serverPort = u"";
                 }},
        DumpCase{"ColonAtTheEnd", Server(R"("tcp://host:")"), NoChange,
                 [](ConfigForm& f) {
                   f.serverIp = u"host";
                   f.serverPort = u"";
                 }},
        DumpCase{"OnlyBlanksAfterColon", Server(R"("tcp://host:  \t")"), NoChange,
                 [](ConfigForm& f) {
                   f.serverIp = u"host";
                   f.serverPort = u"";
                 }},
        DumpCase{"NoSchemeEmptiesBoth", Server(R"("10.0.0.5:9000")"), NoChange,
                 [](ConfigForm& f) {
                   f.serverIp = u"";
                   f.serverPort = u"";
                 }},
        DumpCase{"SchemeIsCaseSensitive", Server(R"("TCP://10.0.0.5:9000")"), NoChange,
                 [](ConfigForm& f) {
                   f.serverIp = u"";
                   f.serverPort = u"";
                 }},
        DumpCase{"EmptyHostStopsTheScan", Server(R"("tcp://:80")"), NoChange,
                 [](ConfigForm& f) {
                   f.serverIp = u"";
                   f.serverPort = u"";
                 }},
        DumpCase{"SchemeOnly", Server(R"("tcp://")"), NoChange,
                 [](ConfigForm& f) {
                   f.serverIp = u"";
                   f.serverPort = u"";
                 }},
        DumpCase{"EmptyText", Server(R"("")"), NoChange,
                 [](ConfigForm& f) {
                   f.serverIp = u"";
                   f.serverPort = u"";
                 }},
        DumpCase{"PortIsOneRunAfterBlanks", Server(R"("tcp://h: 80 x")"), NoChange,
                 [](ConfigForm& f) {
                   f.serverIp = u"h";
                   f.serverPort = u"80";
                 }},
        DumpCase{"HostKeepsItsBlanks", Server(R"("tcp:// h :\t\n81\r")"), NoChange,
                 [](ConfigForm& f) {
                   f.serverIp = u" h ";
                   f.serverPort = u"81";
                 }},
        DumpCase{"PortRunsOverFurtherColons", Server(R"("tcp://a:b:c")"), NoChange,
                 [](ConfigForm& f) {
                   f.serverIp = u"a";
                   // Only the first colon splits, so the port takes the rest of the run, colons
                   // and all.
                   f.serverPort = u"b:c";
                 }},
        DumpCase{"LongHostIsCutAndPortStillFound", Server("\"tcp://" + kLongHost + ":9000\""),
                 NoChange,
                 [](ConfigForm& f) {
                   // The host keeps only its first 127 bytes and the rest up to the colon is
                   // dropped, yet the port after the colon is still read.
                   f.serverIp = std::u16string(127, u'h');
                   f.serverPort = u"9000";
                 }},
        DumpCase{"LongPortIsCut", Server("\"tcp://h:" + kLongPort + "\""), NoChange,
                 [](ConfigForm& f) {
                   f.serverIp = u"h";
                   f.serverPort = std::u16string(127, u'9');
                 }},
        // 2 + 62 * 2 = 126 bytes; the 63rd character would end at byte 128.
        DumpCase{"LongGbkHostIsCutBetweenCharacters", Server("\"tcp://" + kLongGbkHost + ":1\""),
                 NoChange,
                 [](ConfigForm& f) {
                   f.serverIp = u"ab" + std::u16string(62, u'\u4F60');
                   f.serverPort = u"1";
                 }},
        DumpCase{"GbkHost", Server("\"tcp://\xCD\xF8\xB9\xD8:7\""), NoChange,
                 [](ConfigForm& f) {
                   f.serverIp = u"\u7F51\u5173";
                   f.serverPort = u"7";
                 }},
        DumpCase{"NumberLeavesFields", Server("9000"), NoChange, NoChange},
        DumpCase{"NullLeavesFields", Server("null"), NoChange, NoChange},
        DumpCase{"ArrayLeavesFields", Server(R"(["tcp://a:1"])"), NoChange, NoChange},
        DumpCase{"ObjectLeavesFields", Server(R"({"host": "tcp://a:1"})"), NoChange, NoChange},
        DumpCase{"MissingKeyLeavesFields", R"([CFG_SERVER_IP]: {"server": "tcp://a:1"})", NoChange,
                 NoChange},
        DumpCase{"KeyInCapitals", R"([CFG_SERVER_IP]: {"SERVER_HOST": "tcp://a:1"})", NoChange,
                 [](ConfigForm& f) {
                   // Keys are matched regardless of case, so SERVER_HOST is read as server_host.
                   f.serverIp = u"a";
                   f.serverPort = u"1";
                 }},
        DumpCase{
            "FirstOfTwoKeysCounts",
            R"([CFG_SERVER_IP]: {"server_host": "tcp://first:1", "Server_Host": "tcp://second:2"})",
            NoChange,
            [](ConfigForm& f) {
              // Of two keys that match regardless of case, the first one wins.
              // FirstKeyNotAStringStillWins shows this holds even when the first is not a string:
              // the fields are then left as they were.
              f.serverIp = u"first";
              f.serverPort = u"1";
            }},
        DumpCase{"FirstKeyNotAStringStillWins",
                 R"([CFG_SERVER_IP]: {"server_host": 1, "server_host": "tcp://second:2"})",
                 NoChange, NoChange}),
    CaseName);

// dev_name is read as UTF-8, with JSON escapes decoded and each malformed sequence becoming one
// U+FFFD. A name that is not a string leaves the field. Keys the section does not own, such as
// cfg_ip or mask_flag, are ignored, and an array value has no members to read.
INSTANTIATE_TEST_SUITE_P(
    SystemSection, DumpTableTest,
    testing::Values(
        DumpCase{"OnlyFireAlarm", R"([CFG_SYS]: {"fire_alarm": 1})", NoChange,
                 [](ConfigForm& f) { f.fireAlarm = true; }},
        DumpCase{"EveryKey",
                 R"([CFG_SYS]: {"dev_name": "Gate 3", "prevent_demolition": 1,)"
                 R"( "fire_alarm": 1, "set_lamp": 0, "set_lamp_time": 15})",
                 NoChange,
                 [](ConfigForm& f) {
                   // set_lamp 0 clears lowPower, which TerminalForm set, and set_lamp_time is
                   // written as text.
                   f.deviceName = u"Gate 3";
                   f.preventDemolition = true;
                   f.fireAlarm = true;
                   f.lowPower = false;
                   f.lowPowerTriggerTime = u"15";
                 }},
        DumpCase{"KeysInCapitals",
                 R"([CFG_SYS]: {"DEV_NAME": "Gate", "Fire_Alarm": 1, "SET_LAMP_TIME": 5})",
                 NoChange,
                 [](ConfigForm& f) {
                   // Capitals in any position match, as they do for the server key.
                   f.deviceName = u"Gate";
                   f.fireAlarm = true;
                   f.lowPowerTriggerTime = u"5";
                 }},
        DumpCase{"ChineseNameInUtf8", "[CFG_SYS]: {\"dev_name\": \"\xE5\x89\x8D\xE9\x97\xA8\"}",
                 NoChange, [](ConfigForm& f) { f.deviceName = u"\u524D\u95E8"; }},
        DumpCase{"NameEscapedInJson", R"([CFG_SYS]: {"dev_name": "\u524d\u95e8 \"A\""})", NoChange,
                 [](ConfigForm& f) { f.deviceName = u"\u524D\u95E8 \"A\""; }},
        DumpCase{"NameOutsideTheBasicPlane", "[CFG_SYS]: {\"dev_name\": \"\xF0\x9F\x98\x80\"}",
                 NoChange, [](ConfigForm& f) { f.deviceName = u"\U0001F600"; }},
        DumpCase{"MalformedUtf8NameGetsReplacementCharacter",
                 "[CFG_SYS]: {\"dev_name\": \"ab\xFF"
                 "cd\xE5\x89\"}",
                 NoChange, [](ConfigForm& f) { f.deviceName = u"ab\uFFFDcd\uFFFD"; }},
        DumpCase{"EmptyName", R"([CFG_SYS]: {"dev_name": ""})", NoChange,
                 [](ConfigForm& f) { f.deviceName = u""; }},
        DumpCase{"NumberNameLeavesField", R"([CFG_SYS]: {"dev_name": 12})", NoChange, NoChange},
        DumpCase{"NullNameLeavesField", R"([CFG_SYS]: {"dev_name": null})", NoChange, NoChange},
        DumpCase{"ObjectNameLeavesField", R"([CFG_SYS]: {"dev_name": {"a": "b"}})", NoChange,
                 NoChange},
        DumpCase{"FirstOfTwoKeysCounts", R"([CFG_SYS]: {"fire_alarm": 1, "FIRE_ALARM": 0})",
                 NoChange, [](ConfigForm& f) { f.fireAlarm = true; }},
        DumpCase{"UnknownKeysIgnored",
                 R"([CFG_SYS]: {"cfg_ip": "1.2.3.4", "mask_flag": 1, "low_power": 0, "x": [1]})",
                 NoChange, NoChange},
        DumpCase{"ArrayValueHasNoMembers", R"([CFG_SYS]: [{"fire_alarm": 1}])", NoChange,
                 NoChange}),
    CaseName);

// stranger_switch 0 and null select 1, 1 selects 2, and any other number selects 0.
// upload_image_type writes its index only for 1 to 3. open_door_type always goes into the edit-box
// text, whatever the index. mask_flag is on for any nonzero number.
INSTANTIATE_TEST_SUITE_P(
    ConfigSection, DumpTableTest,
    testing::Values(
        DumpCase{"EveryKey",
                 R"([CFG_CONFIG]: {"cfg_autogetip": 0, "cfg_ip": "10.0.0.20",)"
                 R"( "cfg_dns1": "10.0.0.53", "cfg_dns2": "10.0.0.54", "cfg_gateway": "10.0.0.1",)"
                 R"( "cfg_netmask": "255.255.0.0", "pass_image_switch": 0,)"
                 R"( "pass_record_switch": 0, "recognition_switch": 0, "ic_pass_record": 0,)"
                 R"( "register_code_switch": 1, "device_music_size": 80, "ic_read_type": 5,)"
                 R"( "name_display_keep_time": 3000, "open_door_type": 7, "stranger_switch": 1,)"
                 R"( "camera_detect_type": 0, "live_type": 0, "upload_image_type": 2,)"
                 R"( "mask_flag": 1})",
                 NoChange,
                 [](ConfigForm& f) {
                   // cfg_autogetip 0 keeps static mode, so all five addresses are read.
                   // pass_image_switch is inverted: 0 turns recordWithoutImage on.
                   // camera_detect_type 0 hands over to live_type 0, which selects index 2.
                   f.deviceIp = u"10.0.0.20";
                   f.dns1 = u"10.0.0.53";
                   f.dns2 = u"10.0.0.54";
                   f.gateway = u"10.0.0.1";
                   f.netmask = u"255.255.0.0";
                   f.recordWithoutImage = true;
                   f.passRecordSwitch = false;
                   f.recognitionSwitch = false;
                   f.icPassRecord = false;
                   f.registerCodeSwitch = true;
                   f.volume = u"80";
                   f.icReadType = u"5";
                   f.nameDisplayKeepTime = u"3000";
                   f.openDoorTypeText = u"7";
                   f.strangerAlertIndex = 2;
                   f.liveDetectionIndex = 2;
                   f.recordImageTypeIndex = 2;
                   f.maskFlag = true;
                 }},
        DumpCase{"KeysInCapitals",
                 R"([CFG_CONFIG]: {"CFG_AUTOGETIP": 0, "CFG_IP": "10.0.0.20",)"
                 R"( "Mask_Flag": 1, "LIVE_TYPE": 1, "Stranger_Switch": 0})",
                 ExpectDhcp,
                 [](ConfigForm& f) {
                   // The arrange step turns DHCP on. cfg_autogetip 0 turns it off and enables the
                   // network fields again before cfg_ip is written. live_type 1 selects 3, and
                   // stranger_switch 0 selects 1.
                   ExpectStaticAddress(f);
                   f.deviceIp = u"10.0.0.20";
                   f.maskFlag = true;
                   f.liveDetectionIndex = 3;
                   f.strangerAlertIndex = 1;
                 }},
        // Auto address: the dumped addresses are not read, the rest still is.
        DumpCase{"AutoIpOneSkipsAddresses",
                 R"([CFG_CONFIG]: {"cfg_autogetip": 1, "cfg_ip": "10.0.0.20",)"
                 R"( "cfg_dns1": "10.0.0.53", "cfg_dns2": "10.0.0.54", "cfg_gateway": "10.0.0.1",)"
                 R"( "cfg_netmask": "255.255.0.0", "mask_flag": 1})",
                 NoChange,
                 [](ConfigForm& f) {
                   // With DHCP the network fields are disabled and none of the five dumped
                   // addresses is read, yet mask_flag still applies.
                   ExpectDhcp(f);
                   f.maskFlag = true;
                 }},
        DumpCase{"AutoIpTrueCountsAsOne",
                 R"([CFG_CONFIG]: {"cfg_autogetip": true, "cfg_ip": "1.1.1.1"})", NoChange,
                 ExpectDhcp},
        DumpCase{"AutoIpZeroReadsAddresses",
                 R"([CFG_CONFIG]: {"cfg_autogetip": 0, "cfg_ip": "10.0.0.20"})", ExpectDhcp,
                 [](ConfigForm& f) {
                   ExpectStaticAddress(f);
                   f.deviceIp = u"10.0.0.20";
                 }},
        DumpCase{"AutoIpOtherValueIsOff",
                 R"([CFG_CONFIG]: {"cfg_autogetip": 2, "cfg_ip": "10.0.0.20"})", ExpectDhcp,
                 [](ConfigForm& f) {
                   // Only 1 or true turns the auto box on; 2 and, in the next case, the string "1"
                   // both count as off.
                   ExpectStaticAddress(f);
                   f.deviceIp = u"10.0.0.20";
                 }},
        DumpCase{"AutoIpStringIsOff", R"([CFG_CONFIG]: {"cfg_autogetip": "1"})", ExpectDhcp,
                 ExpectStaticAddress},
        // Without the key 1012 stays on, yet the addresses are read.
        DumpCase{"AutoIpAbsentKeepsBoxButReadsAddresses",
                 R"([CFG_CONFIG]: {"cfg_ip": "10.0.0.20"})", InconsistentAddressBoxes,
                 [](ConfigForm& f) {
                   // The address rule sets the static box to the opposite of the auto box and
                   // disables the network fields only when auto is on. Here it clears the static
                   // box. Starting with both boxes off, as in AutoIpAbsentFromFreshForm, the
                   // result is static mode.
                   ExpectDhcp(f);
                   f.deviceIp = u"10.0.0.20";
                 }},
        DumpCase{"AutoIpAbsentFromFreshForm", R"([CFG_CONFIG]: {"mask_flag": 0})",
                 [](ConfigForm& f) { f.staticIp = false; }, ExpectStaticAddress},
        DumpCase{"AddressesNotStringsLeaveFields",
                 R"([CFG_CONFIG]: {"cfg_ip": 10, "cfg_dns1": null, "cfg_dns2": ["a"],)"
                 R"( "cfg_gateway": {"a": "b"}, "cfg_netmask": true})",
                 NoChange, NoChange},
        DumpCase{"GbkAddressTexts",
                 "[CFG_CONFIG]: {\"cfg_gateway\": \"\xCD\xF8\xB9\xD8\", \"cfg_dns1\": \"\xC4\xE3"
                 "1\"}",
                 NoChange,
                 [](ConfigForm& f) {
                   // The address texts are decoded from the code page, unlike dev_name, which is
                   // read as UTF-8.
                   f.gateway = u"\u7F51\u5173";
                   f.dns1 =
                       u"\u4F60"
                       u"1";
                 }},
        DumpCase{"PassImageZeroTurnsWithoutImageOn", R"([CFG_CONFIG]: {"pass_image_switch": 0})",
                 NoChange, [](ConfigForm& f) { f.recordWithoutImage = true; }},
        DumpCase{"PassImageOneTurnsWithoutImageOff", R"([CFG_CONFIG]: {"pass_image_switch": 1})",
                 [](ConfigForm& f) { f.recordWithoutImage = true; },
                 [](ConfigForm& f) { f.recordWithoutImage = false; }},
        DumpCase{"StrangerZeroIsClose", R"([CFG_CONFIG]: {"stranger_switch": 0})", NoChange,
                 [](ConfigForm& f) { f.strangerAlertIndex = 1; }},
        DumpCase{"StrangerOneIsOpen", R"([CFG_CONFIG]: {"stranger_switch": 1})", NoChange,
                 [](ConfigForm& f) { f.strangerAlertIndex = 2; }},
        DumpCase{"StrangerFiveIsDefault", R"([CFG_CONFIG]: {"stranger_switch": 5})",
                 [](ConfigForm& f) { f.strangerAlertIndex = 2; },
                 [](ConfigForm& f) { f.strangerAlertIndex = 0; }},
        DumpCase{"StrangerNegativeIsDefault", R"([CFG_CONFIG]: {"stranger_switch": -1})",
                 [](ConfigForm& f) { f.strangerAlertIndex = 1; },
                 [](ConfigForm& f) { f.strangerAlertIndex = 0; }},
        DumpCase{"StrangerNullIsClose", R"([CFG_CONFIG]: {"stranger_switch": null})", NoChange,
                 [](ConfigForm& f) { f.strangerAlertIndex = 1; }},
        DumpCase{"OpenDoorTypeTwelveIntoEditBox", R"([CFG_CONFIG]: {"open_door_type": 12})",
                 NoChange, [](ConfigForm& f) { f.openDoorTypeText = u"12"; }},
        DumpCase{"OpenDoorTypeLeavesNoSelection", R"([CFG_CONFIG]: {"open_door_type": 0})",
                 [](ConfigForm& f) { f.openDoorTypeIndex = kNoSelection; },
                 [](ConfigForm& f) { f.openDoorTypeText = u"0"; }},
        DumpCase{"NegativeVolume", R"([CFG_CONFIG]: {"device_music_size": -5})", NoChange,
                 [](ConfigForm& f) { f.volume = u"-5"; }},
        DumpCase{"MaskFlagTwoIsOn", R"([CFG_CONFIG]: {"mask_flag": 2})", NoChange,
                 [](ConfigForm& f) { f.maskFlag = true; }},
        DumpCase{"MaskFlagZeroIsOff", R"([CFG_CONFIG]: {"mask_flag": 0})",
                 [](ConfigForm& f) { f.maskFlag = true; },
                 [](ConfigForm& f) { f.maskFlag = false; }},
        DumpCase{"UploadImageTypeThree", R"([CFG_CONFIG]: {"upload_image_type": 3})", NoChange,
                 [](ConfigForm& f) { f.recordImageTypeIndex = 3; }},
        DumpCase{"UploadImageTypeOne", R"([CFG_CONFIG]: {"upload_image_type": 1})", NoChange,
                 [](ConfigForm& f) { f.recordImageTypeIndex = 1; }},
        DumpCase{"UploadImageTypeZeroChangesNothing", R"([CFG_CONFIG]: {"upload_image_type": 0})",
                 [](ConfigForm& f) { f.recordImageTypeIndex = 2; }, NoChange},
        DumpCase{"UploadImageTypeFourChangesNothing", R"([CFG_CONFIG]: {"upload_image_type": 4})",
                 [](ConfigForm& f) { f.recordImageTypeIndex = 2; }, NoChange},
        DumpCase{"RequestOnlyKeysIgnored",
                 R"([CFG_CONFIG]: {"dev_reset": 1, "timezone": 3, "temp_warning_value": "40",)"
                 R"( "3rd_record_url": "http://x", "set_config_by_qr_switch": 0, "dev_name": "x",)"
                 R"( "server_host": "tcp://a:1", "fire_alarm": 1})",
                 NoChange, NoChange},
        DumpCase{"FirstOfTwoKeysCounts",
                 R"([CFG_CONFIG]: {"cfg_ip": "10.0.0.1", "CFG_IP": "10.0.0.2", "mask_flag": 1,)"
                 R"( "mask_flag": 0})",
                 NoChange,
                 [](ConfigForm& f) {
                   // Duplicates resolve to the first key, whether the repeat differs in case or
                   // not, so mask_flag 1 then 0 stays on.
                   f.deviceIp = u"10.0.0.1";
                   f.maskFlag = true;
                 }},
        // Not an object: nothing to read, but the address rule still runs.
        DumpCase{"ArrayRunsOnlyAddressMode", R"([CFG_CONFIG]: [{"mask_flag": 1}])",
                 InconsistentAddressBoxes, ExpectDhcp},
        DumpCase{"NumberRunsOnlyAddressMode", R"([CFG_CONFIG]: 1)", InconsistentAddressBoxes,
                 ExpectDhcp},
        DumpCase{"NullRunsOnlyAddressMode", R"([CFG_CONFIG]: null)", InconsistentAddressBoxes,
                 ExpectDhcp},
        // Without the separator the object's first key is read as a lone string.
        DumpCase{"NoSeparatorBeforeBrace",
                 R"([CFG_CONFIG]:{"cfg_autogetip": 0, "cfg_ip": "10.0.0.20", "mask_flag": 1})",
                 InconsistentAddressBoxes, ExpectDhcp},
        DumpCase{"NoSeparatorBeforeBraceWithBoxOff",
                 R"([CFG_CONFIG]:{"cfg_autogetip": 1, "mask_flag": 1})",
                 [](ConfigForm& f) { f.staticIp = false; }, ExpectStaticAddress}),
    CaseName);

// Live types 3 and 4 map to an index only when the form has these debug items.
void WithDebugItems(ConfigForm& form) {
  form.liveDetectionDebugItems = true;
}

// camera_detect_type 1, or true, selects index 1 and ignores live_type; any other camera value
// hands over to live_type. Camera 0 alone leaves the index. live_type 0 selects 2 and 1 selects 3.
// With the debug items, 3 selects 5 and 4 selects 6; without them, 2 and 3 clear the selection. 5
// and negative values leave it.
INSTANTIATE_TEST_SUITE_P(
    LiveDetection, DumpTableTest,
    testing::Values(
        DumpCase{"CameraOneSelectsDisabled", R"([CFG_CONFIG]: {"camera_detect_type": 1})", NoChange,
                 [](ConfigForm& f) { f.liveDetectionIndex = 1; }},
        DumpCase{"CameraOneIgnoresLiveType",
                 R"([CFG_CONFIG]: {"camera_detect_type": 1, "live_type": 1})", NoChange,
                 [](ConfigForm& f) { f.liveDetectionIndex = 1; }},
        DumpCase{"CameraZeroHandsOverToLiveType",
                 R"([CFG_CONFIG]: {"camera_detect_type": 0, "live_type": 1})", NoChange,
                 [](ConfigForm& f) { f.liveDetectionIndex = 3; }},
        DumpCase{"CameraOtherHandsOverToLiveType",
                 R"([CFG_CONFIG]: {"camera_detect_type": 3, "live_type": 0})", NoChange,
                 [](ConfigForm& f) { f.liveDetectionIndex = 2; }},
        DumpCase{"LiveTypeWithoutCamera", R"([CFG_CONFIG]: {"live_type": 1})", NoChange,
                 [](ConfigForm& f) { f.liveDetectionIndex = 3; }},
        DumpCase{"CameraZeroAloneChangesNothing", R"([CFG_CONFIG]: {"camera_detect_type": 0})",
                 [](ConfigForm& f) { f.liveDetectionIndex = 3; }, NoChange},
        DumpCase{"LiveTypeThreeWithoutDebugItemsSelectsNothing",
                 R"([CFG_CONFIG]: {"camera_detect_type": 0, "live_type": 3})", NoChange,
                 [](ConfigForm& f) { f.liveDetectionIndex = kNoSelection; }},
        DumpCase{"LiveTypeTwoWithoutDebugItemsSelectsNothing", R"([CFG_CONFIG]: {"live_type": 2})",
                 NoChange, [](ConfigForm& f) { f.liveDetectionIndex = kNoSelection; }},
        DumpCase{"LiveTypeThreeWithDebugItems",
                 R"([CFG_CONFIG]: {"camera_detect_type": 0, "live_type": 3})", WithDebugItems,
                 [](ConfigForm& f) { f.liveDetectionIndex = 5; }},
        DumpCase{"LiveTypeFourWithDebugItems", R"([CFG_CONFIG]: {"live_type": 4})", WithDebugItems,
                 [](ConfigForm& f) { f.liveDetectionIndex = 6; }},
        DumpCase{"LiveTypeFiveChangesNothing", R"([CFG_CONFIG]: {"live_type": 5})", WithDebugItems,
                 NoChange},
        DumpCase{"LiveTypeNegativeChangesNothing", R"([CFG_CONFIG]: {"live_type": -1})",
                 [](ConfigForm& f) { f.liveDetectionIndex = 3; }, NoChange},
        DumpCase{"CameraTrueCountsAsOne",
                 R"([CFG_CONFIG]: {"camera_detect_type": true, "live_type": 0})", NoChange,
                 [](ConfigForm& f) { f.liveDetectionIndex = 1; }}),
    CaseName);

// Each marker is followed by a newline, which serves as the separator, and the values span several
// lines with tab indents.
const std::string kFormattedDump =
    "[CFG_SERVER_IP]:\n{\n\t\"server_host\":\t\"tcp://10.0.0.5:9000\"\n}\n"
    "[CFG_SYS]:\n{\n\t\"dev_name\":\t\"Gate\",\n\t\"prevent_demolition\":\t1,\n"
    "\t\"fire_alarm\":\t1,\n\t\"set_lamp\":\t0,\n\t\"set_lamp_time\":\t20\n}\n"
    "[CFG_CONFIG]:\n{\n\t\"cfg_autogetip\":\t1,\n\t\"cfg_ip\":\t\"10.0.0.20\",\n"
    "\t\"mask_flag\":\t1,\n\t\"live_type\":\t1\n}\n";

// cfg_autogetip 1 means DHCP, so the dumped cfg_ip is skipped and deviceIp keeps TerminalForm's
// value.
void ExpectFormattedDump(ConfigForm& f) {
  f.serverIp = u"10.0.0.5";
  f.serverPort = u"9000";
  f.deviceName = u"Gate";
  f.preventDemolition = true;
  f.fireAlarm = true;
  f.lowPower = false;
  f.lowPowerTriggerTime = u"20";
  ExpectDhcp(f);
  f.maskFlag = true;
  f.liveDetectionIndex = 3;
}

// Sections come in any order, with or without text between them. Exactly one character after the
// colon is skipped as the separator, then blanks and a byte order mark. Only the first occurrence
// of each marker is looked at, text after a value is ignored, markers are case-sensitive and need
// their colon, and the text may be surrounded by long runs of other bytes.
INSTANTIATE_TEST_SUITE_P(
    Sections, DumpTableTest,
    testing::Values(
        DumpCase{"FormattedDumpWithNewlineSeparators", kFormattedDump, NoChange,
                 ExpectFormattedDump},
        DumpCase{"AnyOrderWithTextAround",
                 R"(readconfig ok [CFG_CONFIG]: {"mask_flag": 1} -- [CFG_SYS]: {"fire_alarm": 1})"
                 R"( ++ [CFG_SERVER_IP]: {"server_host": "tcp://a:1"} end of dump)",
                 NoChange,
                 [](ConfigForm& f) {
                   f.maskFlag = true;
                   f.fireAlarm = true;
                   f.serverIp = u"a";
                   f.serverPort = u"1";
                 }},
        DumpCase{"SectionsBackToBack",
                 R"([CFG_SYS]: {"fire_alarm": 1}[CFG_SERVER_IP]: {"server_host": "tcp://a:1"})",
                 NoChange,
                 [](ConfigForm& f) {
                   f.fireAlarm = true;
                   f.serverIp = u"a";
                   f.serverPort = u"1";
                 }},
        DumpCase{"AnySeparatorCharacter", R"([CFG_SYS]:x{"fire_alarm": 1})", NoChange,
                 [](ConfigForm& f) { f.fireAlarm = true; }},
        DumpCase{"BlanksAfterSeparator", "[CFG_SYS]:\t \r\n  {\"fire_alarm\": 1}", NoChange,
                 [](ConfigForm& f) { f.fireAlarm = true; }},
        DumpCase{"ByteOrderMarkAfterSeparator", "[CFG_SYS]: \xEF\xBB\xBF{\"fire_alarm\": 1}",
                 NoChange, [](ConfigForm& f) { f.fireAlarm = true; }},
        // The first character of the value is taken for the separator.
        DumpCase{"NoSeparatorReadsAKeyAsTheValue", R"([CFG_SYS]:{"fire_alarm": 1})", NoChange,
                 NoChange},
        DumpCase{"NoSeparatorServer", R"([CFG_SERVER_IP]:{"server_host": "tcp://a:1"})", NoChange,
                 NoChange},
        DumpCase{"OnlyFirstMarkerCounts",
                 R"([CFG_SYS]: {"fire_alarm": 1} [CFG_SYS]: {"prevent_demolition": 1})", NoChange,
                 [](ConfigForm& f) { f.fireAlarm = true; }},
        DumpCase{"BrokenFirstMarkerHidesSecond",
                 R"([CFG_SYS]: {"fire_alarm": [CFG_SYS]: {"prevent_demolition": 1})", NoChange,
                 NoChange},
        DumpCase{"TextAfterValueIgnored", R"([CFG_SYS]: {"fire_alarm": 1} } ] "x" {)", NoChange,
                 [](ConfigForm& f) { f.fireAlarm = true; }},
        DumpCase{"MarkerWithoutColonIsNoMarker", R"([CFG_SYS] {"fire_alarm": 1})", NoChange,
                 NoChange},
        DumpCase{"MarkerIsCaseSensitive", R"([cfg_sys]: {"fire_alarm": 1})", NoChange, NoChange},
        DumpCase{"MarkerAtTheVeryEnd",
                 R"([CFG_SERVER_IP]: {"server_host": "tcp://a:1"} [CFG_CONFIG]:)",
                 InconsistentAddressBoxes,
                 [](ConfigForm& f) {
                   // A CONFIG marker with nothing after it reads no value at all. The address rule
                   // does not run, so the inconsistent boxes stay, unlike with an array or number
                   // value.
                   f.serverIp = u"a";
                   f.serverPort = u"1";
                 }},
        DumpCase{"MarkerAndSeparatorAtTheEnd", R"([CFG_SYS]: {"fire_alarm": 1} [CFG_CONFIG]: )",
                 InconsistentAddressBoxes, [](ConfigForm& f) { f.fireAlarm = true; }},
        DumpCase{"EmptyMessage", "", NoChange, NoChange},
        DumpCase{"NoSections", "[CFG_ other text {\"fire_alarm\": 1}", NoChange, NoChange},
        // The terminal's text ends at its first NUL.
        DumpCase{"TextEndsAtNul",
                 "[CFG_SYS]: {\"fire_alarm\": 1}\0[CFG_CONFIG]: {\"mask_flag\": 1}"s, NoChange,
                 [](ConfigForm& f) { f.fireAlarm = true; }},
        DumpCase{"NulInsideValue", "[CFG_SYS]: {\"fire_alarm\": 1\0}"s, NoChange, NoChange},
        DumpCase{
            "LongTextAround",
            std::string(300000, '#') + R"([CFG_SYS]: {"fire_alarm": 1})" + std::string(300000, '~'),
            NoChange, [](ConfigForm& f) { f.fireAlarm = true; }}),
    CaseName);

// Each broken section goes with an intact "[CFG_SYS]:" one, which must
// still be applied. The start is consistent, so a CONFIG value that parses as
// something other than an object has no visible effect.
const char* const kBrokenSections[] = {
    "[CFG_CONFIG]: {",
    "[CFG_CONFIG]: {\"cfg_ip\":",
    "[CFG_CONFIG]: {\"cfg_ip\": \"10.0.",
    "[CFG_CONFIG]: {\"cfg_ip\": \"a\\",
    "[CFG_CONFIG]: {\"cfg_ip\": \"\\u12",
    "[CFG_CONFIG]: {\"cfg_ip\": \"\\uD800\"}",
    "[CFG_CONFIG]: {\"a\": [1, 2, {\"b\":",
    "[CFG_CONFIG]: {\"mask_flag\": tru}",
    "[CFG_CONFIG]: {\"mask_flag\": -}",
    "[CFG_CONFIG]: {\"mask_flag\" 1}",
    "[CFG_CONFIG]: {mask_flag: 1}",
    "[CFG_CONFIG]: {\"mask_flag\": 1,}",
    "[CFG_CONFIG]: }",
    "[CFG_CONFIG]: \"unterminated",
    "[CFG_CONFIG]: nul",
    "[CFG_CONFIG]: \xFF\xFE\x01\x02",
    "[CFG_SERVER_IP]: {\"server_host\": \"tcp://",
    "[CFG_SERVER_IP]: {\"server_host\": tcp://a:1}",
    "[CFG_SERVER_IP]: \x01\x02\x03",
};

// Each broken text is tried before and after an intact SYS section. The count of 1 shows the
// broken one is never counted as a section.
TEST(ConfigDumpTest, BrokenSectionLeavesItsFieldsAndOthersApply) {
  for (const char* broken : kBrokenSections) {
    SCOPED_TRACE(broken);
    // Broken section first and last, so the intact one is found either way.
    for (const std::string& message : {std::string(broken) + " [CFG_SYS]: {\"fire_alarm\": 1}",
                                       "[CFG_SYS]: {\"fire_alarm\": 1} " + std::string(broken)}) {
      ConfigForm expected = TerminalForm();
      expected.fireAlarm = true;
      ConfigForm form = TerminalForm();
      EXPECT_EQ(ApplyConfigDump(message, form), 1);  // the intact section only
      EXPECT_EQ(form, expected);
    }
  }
}

// sectionsRead is the value ApplyConfigDump returns for the message.
struct SectionCountCase {
  const char* name;
  std::string message;
  int sectionsRead;
};

void PrintTo(const SectionCountCase& c, std::ostream* out) {
  *out << c.name;
}

class SectionCountTest : public testing::TestWithParam<SectionCountCase> {};

// A text counts as a dump only when a section of it could be read.
TEST_P(SectionCountTest, CountsTheSectionsReadAsObjects) {
  ConfigForm form = TerminalForm();
  EXPECT_EQ(ApplyConfigDump(GetParam().message, form), GetParam().sectionsRead);
}

// An empty object counts as a section, while a number or array does not. An unreadable first
// marker hides a later readable one of the same name.
INSTANTIATE_TEST_SUITE_P(
    Texts, SectionCountTest,
    testing::Values(
        SectionCountCase{"NoMarker", "hello", 0},
        SectionCountCase{"ServerMarkerWithGarbage", "[CFG_SERVER_IP]: garbage", 0},
        SectionCountCase{"ServerMarkerAlone", "[CFG_SERVER_IP]", 0},
        SectionCountCase{"ServerMarkerAtTheEnd", "[CFG_SERVER_IP]:", 0},
        SectionCountCase{"AllThreeMarkersUnreadable",
                         "[CFG_SERVER_IP]: x [CFG_SYS]: [CFG_CONFIG]: {", 0},
        // Read from its second character, the object is a lone string: no section.
        SectionCountCase{"NoSeparatorReadsAString", R"([CFG_CONFIG]:{"cfg_autogetip":1})", 0},
        SectionCountCase{"NumberIsNoSection", "[CFG_SYS]: 5", 0},
        SectionCountCase{"EmptyObjectIsASection", "[CFG_SERVER_IP]: {}", 1},
        SectionCountCase{"OneOfThree", R"([CFG_SYS]: {"fire_alarm":1} [CFG_CONFIG]: [1])", 1},
        SectionCountCase{"AllThree", "[CFG_CONFIG]: {} [CFG_SYS]: {} [CFG_SERVER_IP]: {}", 3},
        // Only the first occurrence of a marker counts, readable or not.
        SectionCountCase{"SecondOccurrenceIsIgnored", "[CFG_SYS]: x [CFG_SYS]: {}", 0}),
    [](const testing::TestParamInfo<SectionCountCase>& info) { return info.param.name; });

// 100000 opening brackets leave the CONFIG value unreadable without harming the run. The SYS
// marker after them is still found and applied.
TEST(ConfigDumpTest, DeepNestingIsRefusedWithoutHarm) {
  const std::string deep =
      "[CFG_CONFIG]: " + std::string(100000, '[') + " [CFG_SYS]: {\"fire_alarm\": 1}";
  ConfigForm expected = TerminalForm();
  expected.fireAlarm = true;
  ConfigForm form = TerminalForm();
  ApplyConfigDump(deep, form);
  EXPECT_EQ(form, expected);
}

// How each kind of JSON value reads as a switch.
struct SwitchValue {
  const char* json;
  bool on;
};

// A switch is on for true and for any number whose integer part is nonzero, so 1.5 and 1e12 are on
// while 0.9 and -0.5 are off. False, null, strings, objects and arrays are all off.
const SwitchValue kSwitchValues[] = {
    {"1", true},      {"0", false},    {"2", true},      {"-1", true},          {"true", true},
    {"false", false}, {"null", false}, {"\"1\"", false}, {"{\"a\": 1}", false}, {"[1]", false},
    {"0.9", false},   {"1.5", true},   {"-0.5", false},  {"1e12", true},        {"-1e12", true},
};

struct SwitchKey {
  const char* marker;
  const char* key;
  // A pointer to the member lets one loop set and check each switch field.
  bool ConfigForm::*field;
  // True for pass_image_switch, whose value is written to recordWithoutImage reversed.
  bool inverted;
};

const SwitchKey kSwitchKeys[] = {
    {"[CFG_SYS]:", "prevent_demolition", &ConfigForm::preventDemolition, false},
    {"[CFG_SYS]:", "fire_alarm", &ConfigForm::fireAlarm, false},
    {"[CFG_SYS]:", "set_lamp", &ConfigForm::lowPower, false},
    {"[CFG_CONFIG]:", "pass_image_switch", &ConfigForm::recordWithoutImage, true},
    {"[CFG_CONFIG]:", "pass_record_switch", &ConfigForm::passRecordSwitch, false},
    {"[CFG_CONFIG]:", "recognition_switch", &ConfigForm::recognitionSwitch, false},
    {"[CFG_CONFIG]:", "ic_pass_record", &ConfigForm::icPassRecord, false},
    {"[CFG_CONFIG]:", "register_code_switch", &ConfigForm::registerCodeSwitch, false},
    {"[CFG_CONFIG]:", "mask_flag", &ConfigForm::maskFlag, false},
};

TEST(ConfigDumpTest, SwitchesReadEveryKindOfValue) {
  for (const SwitchKey& key : kSwitchKeys) {
    for (const SwitchValue& value : kSwitchValues) {
      // Both starting states are tried, so a value that left the box untouched would fail on one
      // of them: every kind of value writes the switch.
      for (bool before : {false, true}) {
        const std::string message =
            std::string(key.marker) + " {\"" + key.key + "\": " + value.json + "}";
        SCOPED_TRACE(message + (before ? " on a checked box" : " on a clear box"));
        ConfigForm form = TerminalForm();
        form.*key.field = before;
        ConfigForm expected = form;
        // The expected box is the value's reading, flipped when inverted. For example,
        // pass_image_switch 1 gives on, so recordWithoutImage becomes false.
        expected.*key.field = value.on != key.inverted;

        ApplyConfigDump(message, form);
        EXPECT_EQ(form, expected);
      }
    }
  }
}

// How each kind of JSON value reads as a number text.
struct NumberTextValue {
  const char* json;
  std::u16string text;
};

// Numbers are cut toward zero, so 2.9 gives 2 and -2.9 gives -2, and leading zeros are dropped.
// true gives 1, and false, null, strings and arrays give 0. Values out of int range are clamped,
// so 1e12 gives 2147483647.
const NumberTextValue kNumberTextValues[] = {
    {"15", u"15"},           {"0", u"0"},
    {"-5", u"-5"},           {"100000", u"100000"},
    {"007", u"7"},           {"2.9", u"2"},
    {"-2.9", u"-2"},         {"true", u"1"},
    {"false", u"0"},         {"null", u"0"},
    {"\"30\"", u"0"},        {"[30]", u"0"},
    {"1e12", u"2147483647"}, {"-1e12", u"-2147483648"},
};

struct NumberTextKey {
  const char* marker;
  const char* key;
  std::u16string ConfigForm::*field;
};

const NumberTextKey kNumberTextKeys[] = {
    {"[CFG_SYS]:", "set_lamp_time", &ConfigForm::lowPowerTriggerTime},
    {"[CFG_CONFIG]:", "device_music_size", &ConfigForm::volume},
    {"[CFG_CONFIG]:", "ic_read_type", &ConfigForm::icReadType},
    {"[CFG_CONFIG]:", "name_display_keep_time", &ConfigForm::nameDisplayKeepTime},
    {"[CFG_CONFIG]:", "open_door_type", &ConfigForm::openDoorTypeText},
};

// One start state is enough: every row writes a text, even "0", so no value leaves the field as it
// was.
TEST(ConfigDumpTest, NumberTextsReadEveryKindOfValue) {
  for (const NumberTextKey& key : kNumberTextKeys) {
    for (const NumberTextValue& value : kNumberTextValues) {
      const std::string message =
          std::string(key.marker) + " {\"" + key.key + "\": " + value.json + "}";
      SCOPED_TRACE(message);
      ConfigForm form = TerminalForm();
      ConfigForm expected = form;
      expected.*key.field = value.text;

      ApplyConfigDump(message, form);
      EXPECT_EQ(form, expected);
    }
  }
}

// The parser keeps nothing between calls: a dump in several messages builds up
// on the form, and a later section overrides an earlier one.
TEST(ConfigDumpTest, DumpSplitOverMessagesAppliesInTurn) {
  // Part 3's cfg_autogetip 0 overrides part 2's DHCP, so the form ends in static mode with
  // deviceIp 10.0.0.21. Part 2's live_type 1 stays, because part 3 has no live_type.
  const std::vector<std::string> messages = {
      R"(part 1 [CFG_SYS]: {"dev_name": "Gate", "fire_alarm": 1, "set_lamp_time": 20})",
      R"(part 2 [CFG_CONFIG]: {"cfg_autogetip": 1, "cfg_ip": "10.0.0.20", "live_type": 1})",
      R"(part 3 [CFG_CONFIG]: {"cfg_autogetip": 0, "cfg_ip": "10.0.0.21", "mask_flag": 1})",
      R"(part 4 [CFG_SERVER_IP]: {"server_host": "tcp://10.0.0.5:9000"})",
  };
  ConfigForm form = TerminalForm();
  for (const std::string& message : messages)
    ApplyConfigDump(message, form);

  ConfigForm expected = TerminalForm();
  expected.deviceName = u"Gate";
  expected.fireAlarm = true;
  expected.lowPowerTriggerTime = u"20";
  expected.liveDetectionIndex = 3;
  ExpectStaticAddress(expected);
  expected.deviceIp = u"10.0.0.21";
  expected.maskFlag = true;
  expected.serverIp = u"10.0.0.5";
  expected.serverPort = u"9000";
  EXPECT_EQ(form, expected);
}

// Copies the fields a section writes, for sections whose outcome a test does
// not predict.
void CopySectionFields(std::string_view marker, const ConfigForm& from, ConfigForm& to) {
  // For CONFIG, the whole result is taken and then the server and system fields are restored from
  // to. Every field CONFIG may write, disabled included, thus comes from the actual result.
  if (marker == "[CFG_SERVER_IP]:") {
    to.serverIp = from.serverIp;
    to.serverPort = from.serverPort;
  } else if (marker == "[CFG_SYS]:") {
    to.deviceName = from.deviceName;
    to.preventDemolition = from.preventDemolition;
    to.fireAlarm = from.fireAlarm;
    to.lowPower = from.lowPower;
    to.lowPowerTriggerTime = from.lowPowerTriggerTime;
  } else {
    ConfigForm config = from;
    config.serverIp = to.serverIp;
    config.serverPort = to.serverPort;
    config.deviceName = to.deviceName;
    config.preventDemolition = to.preventDemolition;
    config.fireAlarm = to.fireAlarm;
    config.lowPower = to.lowPower;
    config.lowPowerTriggerTime = to.lowPowerTriggerTime;
    to = config;
  }
}

struct Section {
  std::string text;  // marker, separator, value
  void (*expect)(ConfigForm&);
};

// Each text holds marker, separator and value but no newline; ThreeSectionDump adds "\n" after
// each.
const Section kThreeSections[] = {
    {R"([CFG_SYS]: {"dev_name": "Gate", "fire_alarm": 1, "set_lamp": 0, "set_lamp_time": 20})",
     [](ConfigForm& f) {
       f.deviceName = u"Gate";
       f.fireAlarm = true;
       f.lowPower = false;
       f.lowPowerTriggerTime = u"20";
     }},
    {R"([CFG_CONFIG]: {"cfg_autogetip": 0, "cfg_ip": "10.0.0.20", "stranger_switch": 1,)"
     R"( "live_type": 1, "open_door_type": 12, "device_music_size": 80, "mask_flag": 1})",
     [](ConfigForm& f) {
       f.deviceIp = u"10.0.0.20";
       f.strangerAlertIndex = 2;
       f.liveDetectionIndex = 3;
       f.openDoorTypeText = u"12";
       f.volume = u"80";
       f.maskFlag = true;
     }},
    {R"([CFG_SERVER_IP]: {"server_host": "tcp://10.0.0.5:9000"})",
     [](ConfigForm& f) {
       f.serverIp = u"10.0.0.5";
       f.serverPort = u"9000";
     }},
};

std::string ThreeSectionDump() {
  std::string dump;
  for (const Section& section : kThreeSections)
    dump += section.text + "\n";
  return dump;
}

// Every start of a dump, each in a heap block of exactly its length with no
// NUL after it (the sanitizer build catches a read past the end): a section
// applies exactly when its value is complete.
TEST(ConfigDumpTest, EveryPrefixOfADumpAppliesTheCompleteSections) {
  const std::string dump = ThreeSectionDump();
  for (size_t length = 0; length <= dump.size(); ++length) {
    SCOPED_TRACE("first " + std::to_string(length) + " bytes");
    // The block has exactly length bytes, so a read of the byte after the view falls outside it.
    // For length 0 the block is empty.
    const auto bytes = std::make_unique<char[]>(length);
    std::memcpy(bytes.get(), dump.data(), length);

    ConfigForm expected = TerminalForm();
    size_t section_end = 0;
    for (const Section& section : kThreeSections) {
      section_end += section.text.size();
      // A section counts as complete once the prefix reaches the end of its text. A prefix ending
      // at the SYS closing brace applies SYS even without the newline that follows.
      if (length >= section_end)
        section.expect(expected);
      section_end += 1;  // the newline between sections
    }
    ConfigForm form = TerminalForm();
    ApplyConfigDump(std::string_view(bytes.get(), length), form);
    EXPECT_EQ(form, expected);
  }
}

// One byte of the dump replaced by a character that breaks JSON: the sections
// that do not hold that byte still apply exactly.
TEST(ConfigDumpTest, CorruptByteOnlyAffectsItsOwnSection) {
  const std::string dump = ThreeSectionDump();
  for (size_t position = 0; position < dump.size(); ++position) {
    // Each byte of the dump is replaced in turn by each of nine characters that break JSON or
    // text.
    for (char corrupt : {'"', '{', '}', '[', ':', ',', '\\', '\x01', '\xFF'}) {
      std::string message = dump;
      message[position] = corrupt;
      const auto bytes = std::make_unique<char[]>(message.size());
      std::memcpy(bytes.get(), message.data(), message.size());

      ConfigForm form = TerminalForm();
      ApplyConfigDump(std::string_view(bytes.get(), message.size()), form);

      ConfigForm expected = TerminalForm();
      size_t section_start = 0;
      for (const Section& section : kThreeSections) {
        const size_t section_end = section_start + section.text.size();
        // The outcome of the hit section is not predicted, so its fields are copied from the
        // result. A byte on a newline between sections lies in none of them, and all three must
        // then apply exactly.
        if (position >= section_start && position < section_end) {
          // The marker is the section's own text up to and including its first colon, such as
          // "[CFG_SYS]:", whatever the corrupt byte replaced.
          const std::string marker = section.text.substr(0, section.text.find(':') + 1);
          CopySectionFields(marker, form, expected);
        } else {
          section.expect(expected);
        }
        section_start = section_end + 1;
      }
      // ASSERT stops at the first mismatch, since the loops run nine cases for every byte of the
      // dump.
      ASSERT_EQ(form, expected) << "byte " << position << " replaced by "
                                << static_cast<int>(static_cast<unsigned char>(corrupt));
    }
  }
}

// The message is a view into a larger buffer whose bytes beyond the view would
// complete a section; none of them may be read.
struct BeyondTheViewCase {
  const char* inside;
  const char* beyond;
  void (*expect)(ConfigForm&);
};

// Each inside text stops where only the bytes beyond would complete the marker, separator or
// value. The last row is complete inside the view and must apply.
const BeyondTheViewCase kBeyondTheView[] = {
    {R"([CFG_SYS]: {"fire_alarm": 1)", "}", NoChange},
    {R"([CFG_SYS]: {"fire_alarm": 1, "prevent_demolition)", R"(": 1})", NoChange},
    {R"([CFG_SYS]:)", R"( {"fire_alarm": 1})", NoChange},
    {R"([CFG_SYS]: )", R"({"fire_alarm": 1})", NoChange},
    {R"([CFG_SY)", R"(S]: {"fire_alarm": 1})", NoChange},
    {R"([CFG_SERVER_IP]: {"server_host": "tcp://a:1)", R"("})", NoChange},
    {R"([CFG_CONFIG]: {"device_music_size": 8)", "0}", NoChange},
    {R"([CFG_CONFIG]: {"mask_flag": tr)", "ue}", NoChange},
    {R"([CFG_CONFIG]: {"cfg_ip": "10.0.0.2\)", R"(u0030"})", NoChange},
    {R"([CFG_CONFIG]: 12)", "34", NoChange},
    {R"([CFG_SERVER_IP]: {"server_host": "tcp://a:1"})", "",
     [](ConfigForm& f) {
       f.serverIp = u"a";
       f.serverPort = u"1";
     }},
};

TEST(ConfigDumpTest, NeverReadsBeyondTheView) {
  for (const BeyondTheViewCase& c : kBeyondTheView) {
    const std::string inside = c.inside;
    SCOPED_TRACE(inside + " | " + c.beyond);
    // The buffer goes on with a prevent_demolition section. Reading past the view would turn that
    // switch on and fail the comparison.
    const std::string buffer = inside + c.beyond + " [CFG_SYS]: {\"prevent_demolition\": 1}";
    // The same bytes once more in a heap block of exactly the view's size.
    const auto exact = std::make_unique<char[]>(inside.size());
    std::memcpy(exact.get(), inside.data(), inside.size());

    ConfigForm expected = TerminalForm();
    c.expect(expected);
    // The same view is tried inside the longer string and in an exact heap block; the heap block
    // holds no byte after the view.
    for (std::string_view view : {std::string_view(buffer.data(), inside.size()),
                                  std::string_view(exact.get(), inside.size())}) {
      ConfigForm form = TerminalForm();
      ApplyConfigDump(view, form);
      EXPECT_EQ(form, expected);
    }
  }
}

TEST(ConfigDumpTest, ViewEndingRightAfterAValueApplies) {
  const std::string buffer = R"([CFG_SYS]: {"fire_alarm": 1}garbage {"prevent_demolition": 1})";
  // The view ends right after the first closing brace, so the value ends exactly where the view
  // does; the garbage and the second object lie beyond it.
  const size_t length = buffer.find('}') + 1;
  const auto exact = std::make_unique<char[]>(length);
  std::memcpy(exact.get(), buffer.data(), length);

  ConfigForm expected = TerminalForm();
  expected.fireAlarm = true;
  for (std::string_view view :
       {std::string_view(buffer.data(), length), std::string_view(exact.get(), length)}) {
    ConfigForm form = TerminalForm();
    ApplyConfigDump(view, form);
    EXPECT_EQ(form, expected);
  }
}

}  // namespace

struct UnreadableSectionCase {
  const char* name;
  std::string dump;
  // The marker without its colon for the first section that came but cannot be read, or empty when
  // every section present can be read.
  std::string unreadable;
};

static void PrintTo(const UnreadableSectionCase& c, std::ostream* out) {
  *out << c.name;
}

class UnreadableSectionTest : public testing::TestWithParam<UnreadableSectionCase> {};

// A section counts only if its marker appears and its value is not a readable object. Sections
// that never came, and text after a NUL, do not count.
TEST_P(UnreadableSectionTest, NamesTheFirstSectionThatCameButCannotBeRead) {
  EXPECT_EQ(FirstUnreadableDumpSection(GetParam().dump), GetParam().unreadable);
}

INSTANTIATE_TEST_SUITE_P(
    Dumps, UnreadableSectionTest,
    testing::Values(
        UnreadableSectionCase{"Whole",
                              "[CFG_SERVER_IP]: {\"server_host\":\"tcp://1.2.3.4:80\"}\n"
                              "[CFG_SYS]: {\"dev_name\":\"A\"}\n[CFG_CONFIG]: {\"mask_flag\":1}",
                              ""},
        UnreadableSectionCase{"CutInTheLastSection",
                              "[CFG_SERVER_IP]: {\"server_host\":\"tcp://1.2.3.4:80\"}\n"
                              "[CFG_SYS]: {\"dev_name\":\"A\"}\n[CFG_CONFIG]: {\"mask_fl",
                              "[CFG_CONFIG]"},
        UnreadableSectionCase{"CutInTheMiddleSection",
                              "[CFG_SERVER_IP]: {\"server_host\":\"tcp://1.2.3.4:80\"}\n"
                              "[CFG_SYS]: {\"dev_na",
                              "[CFG_SYS]"},
        // Sections that did not come at all are not unreadable: a split dump
        // sends them as messages of their own.
        UnreadableSectionCase{"OneSectionAlone", "[CFG_CONFIG]: {\"mask_flag\":1}", ""},
        UnreadableSectionCase{"NotAnObject", "[CFG_SYS]: [1,2]", "[CFG_SYS]"},
        UnreadableSectionCase{"MarkerEndsTheText", "[CFG_SERVER_IP]:", "[CFG_SERVER_IP]"},
        UnreadableSectionCase{"NothingAfterTheNul",
                              "[CFG_SYS]: {\"dev_name\":\"A\"}\0[CFG_CONFIG]: {"s, ""},
        UnreadableSectionCase{"NoMarker", "unsupported request", ""}),
    [](const testing::TestParamInfo<UnreadableSectionCase>& info) { return info.param.name; });
