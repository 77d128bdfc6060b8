/*
 * Tests the set-config request builder end to end through Press, which does what the save button
 * does: validate the form, build the cJSON request, print it, and compare the printed text byte
 * for byte with text made by SetConfigWire. One test walks a table of rows, each a function that
 * builds a ConfigForm plus a mode flag. Each row gets a fresh SequenceCounter, so every expected
 * request carries sequence 0. Other tests check that a refused form takes no sequence number, that
 * unchecked network text is never sent, and that a temperature beyond a double is refused. With
 * cJSON's allocator hooked to a shared budget, they also check that early allocation failures stop
 * before numbering and later ones drop members without leaking.
 */
#include "models/config/set_config_request.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/wire_text.h"

namespace {

using ovtest::SetConfigWire;
using ovtest::With;

// What every form below with the automatic address and the name "Door 1"
// sends before its own members.
const std::vector<std::string> kAutoIpDoor1 = {
    "\"server_port\":\t8080",          "\"server_ip\":\t\"192.168.1.100\"",
    "\"3rd_record_url\":\t\"\"",       "\"autogetip\":\t1",
    "\"dev_name\":\t\"Door 1\"",       "\"fire_alarm\":\t0",
    "\"prevent_demolition\":\t0",      "\"low_power\":\t0",
    "\"pass_image_switch\":\t1",       "\"pass_record_switch\":\t0",
    "\"recognition_switch\":\t0",      "\"ic_pass_record\":\t0",
    "\"register_code_switch\":\t0",    "\"mask_flag\":\t0",
    "\"set_config_by_qr_switch\":\t0",
};

// The page as it starts, with a server, a port and a name filled in.
ConfigForm BaseForm() {
  // Only the server, port and name are filled in. Every other field keeps its initial value, so
  // autoIp and staticIp are both off here, as the fresh-start row relies on, and each row changes
  // just what it tests.
  ConfigForm form = InitialConfigForm();
  form.serverIp = u"192.168.1.100";
  form.serverPort = u"8080";
  form.deviceName = u"Door 1";
  return form;
}

// What "save config" does with the form: validate, build, print. nullopt when
// nothing would be sent.
std::optional<std::string> Press(const ConfigForm& form, bool simpleMode,
                                 SequenceCounter& counter) {
  // Validation runs first and a failed outcome returns before the builder is called. That is why a
  // refused form never takes a number from the counter.
  const ValidationOutcome outcome = ValidateConfigForm(form, simpleMode);
  if (!outcome.Passed())
    return std::nullopt;
  // outcome.values is only dereferenced once Passed() holds. A null request from the builder, as
  // happens when its first allocations fail, is reported as nullopt just like a refusal.
  const JsonPtr request = BuildSetConfigRequest(form, *outcome.values, simpleMode, counter);
  if (!request)
    return std::nullopt;
  // The printed text includes the tab after each colon, which every expected member string
  // repeats.
  return PrintRequest(request.get());
}

// A table row: a label shown on failure, a form builder, the mode given to both validation and
// builder, and the full expected wire text. The builder is a plain function pointer so that
// captureless lambdas can fill the table.
struct RequestCase {
  const char* label;
  ConfigForm (*form)();
  bool simpleMode;
  std::string expected;
};

// The last row must stay the fullest form. FailingAllocationTest takes it by position, and its
// complete output is what ends that fixture's budget walk.
const RequestCase kRequestCases[] = {
    {"automatic address: no ip, even with network texts",
     [] {
       // With autoIp on, the typed device ip and netmask are neither validated nor sent, so the
       // output is exactly kAutoIpDoor1 with no ip member.
       ConfigForm form = BaseForm();
       form.autoIp = true;
       form.staticIp = false;
       form.deviceIp = u"10.0.0.9";
       form.netmask = u"255.0.0.0";
       return form;
     },
     false, SetConfigWire(0, kAutoIpDoor1)},

    {"fresh start: both address boxes off, the checked address is sent",
     [] {
       // Neither address box is ticked, so the address is sent and therefore validated. Empty
       // network texts are left out, which is why only ip follows autogetip 0 and no netmask
       // appears.
       ConfigForm form = BaseForm();
       form.deviceIp = u"10.0.0.9";
       return form;
     },
     false,
     SetConfigWire(0,
                   {
                       "\"server_port\":\t8080",
                       "\"server_ip\":\t\"192.168.1.100\"",
                       "\"3rd_record_url\":\t\"\"",
                       "\"autogetip\":\t0",
                       "\"ip\":\t\"10.0.0.9\"",
                       "\"dev_name\":\t\"Door 1\"",
                       "\"fire_alarm\":\t0",
                       "\"prevent_demolition\":\t0",
                       "\"low_power\":\t0",
                       "\"pass_image_switch\":\t1",
                       "\"pass_record_switch\":\t0",
                       "\"recognition_switch\":\t0",
                       "\"ic_pass_record\":\t0",
                       "\"register_code_switch\":\t0",
                       "\"mask_flag\":\t0",
                       "\"set_config_by_qr_switch\":\t0",
                   })},

    {"fresh start in simple mode: the server texts go out as typed",
     [] {
       // Simple mode stops after the network members, so no dev_name or switches follow the
       // gateway. The server ip is not required to be an address in this mode, so non-address text
       // passes and is printed as the builder encodes it.
       ConfigForm form = BaseForm();
       form.deviceIp = u"10.0.0.9";
       form.gateway = u"10.0.0.1";
       form.serverIp = u"门禁";
       form.recordUrl = u"http://10.0.0.5/rec";
       return form;
     },
     true,
     SetConfigWire(0,
                   {
                       "\"server_port\":\t8080",
                       "\"server_ip\":\t\"\xC3\xC5\xBD\xFB\"",
                       "\"3rd_record_url\":\t\"http://10.0.0.5/rec\"",
                       "\"autogetip\":\t0",
                       "\"ip\":\t\"10.0.0.9\"",
                       "\"gateway\":\t\"10.0.0.1\"",
                   })},

    {"simple mode: the disabled fields it never sends do not stop it",
     [] {
       // None of these values blocks the request in simple mode: the empty name, volume 101, the
       // zero times and the -1 texts are neither checked nor sent. Only the server members and
       // autogetip 1 appear.
       ConfigForm form = BaseForm();
       form.autoIp = true;
       form.deviceName = u"";
       form.volume = u"101";
       form.lowPowerTriggerTime = u"0";
       form.nameDisplayKeepTime = u"0";
       form.icReadType = u"-1";
       form.openDoorTypeText = u"-1";
       form.tempWarningValue = u"-1";
       return form;
     },
     true,
     SetConfigWire(0,
                   {
                       "\"server_port\":\t8080",
                       "\"server_ip\":\t\"192.168.1.100\"",
                       "\"3rd_record_url\":\t\"\"",
                       "\"autogetip\":\t1",
                   })},

    {"static address: all five network members in order",
     [] {
       // A static address sends all five network members in a fixed order: ip, netmask, gateway,
       // dns1, dns2.
       ConfigForm form = BaseForm();
       form.staticIp = true;
       form.deviceIp = u"192.168.1.20";
       form.netmask = u"255.255.255.0";
       form.gateway = u"192.168.1.1";
       form.dns1 = u"8.8.8.8";
       form.dns2 = u"8.8.4.4";
       return form;
     },
     true,
     SetConfigWire(0,
                   {
                       "\"server_port\":\t8080",
                       "\"server_ip\":\t\"192.168.1.100\"",
                       "\"3rd_record_url\":\t\"\"",
                       "\"autogetip\":\t0",
                       "\"ip\":\t\"192.168.1.20\"",
                       "\"netmask\":\t\"255.255.255.0\"",
                       "\"gateway\":\t\"192.168.1.1\"",
                       "\"dns1\":\t\"8.8.8.8\"",
                       "\"dns2\":\t\"8.8.4.4\"",
                   })},

    {"simple mode: nothing after the network members",
     [] {
       // Every non-network setting here (reset, mask, volume, temperature, live detection, time
       // zone, door type) is dropped in simple mode. Netmask, gateway and dns1 stay empty and are
       // omitted, so only ip and dns2 follow autogetip.
       ConfigForm form = BaseForm();
       form.staticIp = true;
       form.deviceIp = u"192.168.1.20";
       form.dns2 = u"8.8.4.4";
       form.resetDevice = true;
       form.maskFlag = true;
       form.volume = u"50";
       form.tempWarningValue = u"37.3";
       form.liveDetectionIndex = 3;
       form.timezoneIndex = 0;
       form.openDoorTypeText = u"7";
       return form;
     },
     true,
     SetConfigWire(0,
                   {
                       "\"server_port\":\t8080",
                       "\"server_ip\":\t\"192.168.1.100\"",
                       "\"3rd_record_url\":\t\"\"",
                       "\"autogetip\":\t0",
                       "\"ip\":\t\"192.168.1.20\"",
                       "\"dns2\":\t\"8.8.4.4\"",
                   })},

    {"every box on: dev_reset 1, picture switch 0, mask_flag 2",
     [] {
       // Three members are not plain 0 or 1 copies of their box. recordWithoutImage is inverted on
       // the wire, so a ticked box gives pass_image_switch 0. The mask box sends 2. dev_reset
       // appears only when resetDevice is set, right after dev_name; kAutoIpDoor1 has none.
       ConfigForm form = BaseForm();
       form.autoIp = true;
       form.resetDevice = true;
       form.preventDemolition = true;
       form.fireAlarm = true;
       form.lowPower = true;
       form.recordWithoutImage = true;
       form.icPassRecord = true;
       form.passRecordSwitch = true;
       form.recognitionSwitch = true;
       form.registerCodeSwitch = true;
       form.maskFlag = true;
       form.setConfigByQr = true;
       form.deviceName = u"前门";
       return form;
     },
     false,
     SetConfigWire(0,
                   {
                       "\"server_port\":\t8080",
                       "\"server_ip\":\t\"192.168.1.100\"",
                       "\"3rd_record_url\":\t\"\"",
                       "\"autogetip\":\t1",
                       "\"dev_name\":\t\"\xE5\x89\x8D\xE9\x97\xA8\"",
                       "\"dev_reset\":\t1",
                       "\"fire_alarm\":\t1",
                       "\"prevent_demolition\":\t1",
                       "\"low_power\":\t1",
                       "\"pass_image_switch\":\t0",
                       "\"pass_record_switch\":\t1",
                       "\"recognition_switch\":\t1",
                       "\"ic_pass_record\":\t1",
                       "\"register_code_switch\":\t1",
                       "\"mask_flag\":\t2",
                       "\"set_config_by_qr_switch\":\t1",
                   })},

    {"mask box alone",
     [] {
       // Only mask_flag differs from kAutoIpDoor1, going from 0 to 2, so the mask value does not
       // depend on any other box.
       ConfigForm form = BaseForm();
       form.autoIp = true;
       form.maskFlag = true;
       return form;
     },
     false,
     SetConfigWire(0,
                   {
                       "\"server_port\":\t8080",
                       "\"server_ip\":\t\"192.168.1.100\"",
                       "\"3rd_record_url\":\t\"\"",
                       "\"autogetip\":\t1",
                       "\"dev_name\":\t\"Door 1\"",
                       "\"fire_alarm\":\t0",
                       "\"prevent_demolition\":\t0",
                       "\"low_power\":\t0",
                       "\"pass_image_switch\":\t1",
                       "\"pass_record_switch\":\t0",
                       "\"recognition_switch\":\t0",
                       "\"ic_pass_record\":\t0",
                       "\"register_code_switch\":\t0",
                       "\"mask_flag\":\t2",
                       "\"set_config_by_qr_switch\":\t0",
                   })},

    {"temperature 0 passes and is not sent",
     [] {
       // A temperature of 0 validates but counts as unset, so nothing is added to kAutoIpDoor1.
       ConfigForm form = BaseForm();
       form.autoIp = true;
       form.tempWarningValue = u"0";
       return form;
     },
     false, SetConfigWire(0, kAutoIpDoor1)},

    {"temperature 36.5 is sent as a real",
     [] {
       // A nonzero temperature is added after the common members as a bare number, not a quoted
       // string.
       ConfigForm form = BaseForm();
       form.autoIp = true;
       form.tempWarningValue = u"36.5";
       return form;
     },
     false,
     SetConfigWire(0, With(kAutoIpDoor1,
                           {
                               "\"temp_warning_value\":\t36.5",
                           }))},

    {"live detection index 1: camera_detect_type 1 only",
     [] {
       // Index 1 gives camera_detect_type 1 and no live_type. Index 0, used by every row that
       // leaves it alone, sends neither member.
       ConfigForm form = BaseForm();
       form.autoIp = true;
       form.liveDetectionIndex = 1;
       return form;
     },
     false,
     SetConfigWire(0, With(kAutoIpDoor1,
                           {
                               "\"camera_detect_type\":\t1",
                           }))},

    {"live detection index 3: camera_detect_type 0, then live_type 1",
     [] {
       // From index 2 upward, camera_detect_type is 0 and live_type is the index minus 2. Here 3
       // gives 1, and the last row's index 2 gives 0.
       ConfigForm form = BaseForm();
       form.autoIp = true;
       form.liveDetectionIndex = 3;
       return form;
     },
     false,
     SetConfigWire(0, With(kAutoIpDoor1,
                           {
                               "\"camera_detect_type\":\t0",
                               "\"live_type\":\t1",
                           }))},

    {"live detection debug index 6: live_type 4, stranger index 1, record image index 3",
     [] {
       // With the debug items shown, index 6 is accepted and gives live_type 6 minus 2, which is
       // 4. The stranger index minus 1 gives stranger_switch (1 gives 0, and the last row's 2
       // gives 1). The record image index is sent unchanged as upload_image_type.
       ConfigForm form = BaseForm();
       form.autoIp = true;
       form.liveDetectionDebugItems = true;
       form.liveDetectionIndex = 6;
       form.strangerAlertIndex = 1;
       form.recordImageTypeIndex = 3;
       return form;
     },
     false,
     SetConfigWire(0, With(kAutoIpDoor1,
                           {
                               "\"camera_detect_type\":\t0",
                               "\"live_type\":\t4",
                               "\"stranger_switch\":\t0",
                               "\"upload_image_type\":\t3",
                           }))},

    {"time zone item \"-3\" at index 12",
     [] {
       // The time zone sends the number its list item reads, not its index. Index 12 is the item
       // "-3", index 0 is "8", and the last row's index 15 sends 0.
       ConfigForm form = BaseForm();
       form.autoIp = true;
       form.timezoneIndex = 12;
       return form;
     },
     false,
     SetConfigWire(0, With(kAutoIpDoor1,
                           {
                               "\"timezone\":\t-3",
                           }))},

    {"time zone item \"8\" at index 0",
     [] {
       // Index 0 still sends a timezone member, unlike the detection indexes, where 0 sends
       // nothing.
       ConfigForm form = BaseForm();
       form.autoIp = true;
       form.timezoneIndex = 0;
       return form;
     },
     false,
     SetConfigWire(0, With(kAutoIpDoor1,
                           {
                               "\"timezone\":\t8",
                           }))},

    {"open door type typed \"12\"",
     [] {
       // Typed digits are sent as their number.
       ConfigForm form = BaseForm();
       form.autoIp = true;
       form.openDoorTypeText = u"12";
       return form;
     },
     false,
     SetConfigWire(0, With(kAutoIpDoor1,
                           {
                               "\"open_door_type\":\t12",
                           }))},

    {"open door type picked item 4",
     [] {
       // When the text is a list item rather than digits, the picked index decides through a
       // lookup. Item 4 sends 12 and item 5 (last row) sends 7, so the index itself is never sent.
       ConfigForm form = BaseForm();
       form.autoIp = true;
       form.openDoorTypeText = u"只测温，高温报警";
       form.openDoorTypeIndex = 4;
       return form;
     },
     false,
     SetConfigWire(0, With(kAutoIpDoor1,
                           {
                               "\"open_door_type\":\t12",
                           }))},

    {"every parameter set: the full order",
     [] {
       // This row fixes the builder's whole member order: server, network, name and switches, then
       // volume as device_music_size, the three number settings, open door type, temperature, live
       // detection, stranger, time zone and upload image type.
       ConfigForm form = BaseForm();
       form.staticIp = true;
       form.deviceIp = u"192.168.1.20";
       form.netmask = u"255.255.255.0";
       form.gateway = u"192.168.1.1";
       form.dns1 = u"8.8.8.8";
       form.dns2 = u"8.8.4.4";
       form.recordUrl = u"http://10.0.0.5/rec";
       form.resetDevice = true;
       form.lowPower = true;
       form.passRecordSwitch = true;
       form.recognitionSwitch = true;
       form.volume = u"80";
       form.nameDisplayKeepTime = u"1500";
       form.icReadType = u"2";
       form.lowPowerTriggerTime = u"30";
       form.openDoorTypeText = u"Temperature + face or IC card";
       form.openDoorTypeIndex = 5;
       form.tempWarningValue = u"37.3";
       form.liveDetectionIndex = 2;
       form.strangerAlertIndex = 2;
       form.timezoneIndex = 15;
       form.recordImageTypeIndex = 1;
       return form;
     },
     false,
     SetConfigWire(0,
                   {
                       "\"server_port\":\t8080",
                       "\"server_ip\":\t\"192.168.1.100\"",
                       "\"3rd_record_url\":\t\"http://10.0.0.5/rec\"",
                       "\"autogetip\":\t0",
                       "\"ip\":\t\"192.168.1.20\"",
                       "\"netmask\":\t\"255.255.255.0\"",
                       "\"gateway\":\t\"192.168.1.1\"",
                       "\"dns1\":\t\"8.8.8.8\"",
                       "\"dns2\":\t\"8.8.4.4\"",
                       "\"dev_name\":\t\"Door 1\"",
                       "\"dev_reset\":\t1",
                       "\"fire_alarm\":\t0",
                       "\"prevent_demolition\":\t0",
                       "\"low_power\":\t1",
                       "\"pass_image_switch\":\t1",
                       "\"pass_record_switch\":\t1",
                       "\"recognition_switch\":\t1",
                       "\"ic_pass_record\":\t0",
                       "\"register_code_switch\":\t0",
                       "\"mask_flag\":\t0",
                       "\"set_config_by_qr_switch\":\t0",
                       "\"device_music_size\":\t80",
                       "\"name_display_keep_time\":\t1500",
                       "\"ic_read_type\":\t2",
                       "\"low_power_trigger_time\":\t30",
                       "\"open_door_type\":\t7",
                       "\"temp_warning_value\":\t37.3",
                       "\"camera_detect_type\":\t0",
                       "\"live_type\":\t0",
                       "\"stranger_switch\":\t1",
                       "\"timezone\":\t0",
                       "\"upload_image_type\":\t1",
                   })},
};

// A fresh counter per row means every expected text is numbered 0, and one successful build leaves
// Peek at 1.
TEST(BuildSetConfigRequestTest, PrintsTheExactWireText) {
  for (const RequestCase& c : kRequestCases) {
    SequenceCounter counter;
    const std::optional<std::string> printed = Press(c.form(), c.simpleMode, counter);
    ASSERT_TRUE(printed.has_value()) << c.label;
    EXPECT_EQ(*printed, c.expected) << c.label;
    EXPECT_EQ(counter.Peek(), 1) << c.label;
  }
}

TEST(BuildSetConfigRequestTest, RefusedPressTakesNoSequenceNumber) {
  SequenceCounter counter;
  ConfigForm good = BaseForm();
  good.deviceIp = u"192.168.1.20";
  // The copy differs from the good form only by its empty port, so the refusal has exactly one
  // cause.
  ConfigForm refused = good;
  refused.serverPort = u"";

  // The refused press sits between two good ones. The second good press is numbered 1, not 2,
  // which shows the refusal took no number.
  const std::optional<std::string> first = Press(good, true, counter);
  EXPECT_EQ(Press(refused, true, counter), std::nullopt);
  EXPECT_EQ(counter.Peek(), 1);
  const std::optional<std::string> second = Press(good, true, counter);

  EXPECT_EQ(first, SetConfigWire(0, {
                                        "\"server_port\":\t8080",
                                        "\"server_ip\":\t\"192.168.1.100\"",
                                        "\"3rd_record_url\":\t\"\"",
                                        "\"autogetip\":\t0",
                                        "\"ip\":\t\"192.168.1.20\"",
                                    }));
  EXPECT_EQ(second, SetConfigWire(1, {
                                         "\"server_port\":\t8080",
                                         "\"server_ip\":\t\"192.168.1.100\"",
                                         "\"3rd_record_url\":\t\"\"",
                                         "\"autogetip\":\t0",
                                         "\"ip\":\t\"192.168.1.20\"",
                                     }));
}

// Whatever goes on the wire has been checked: with neither address box ticked
// (a fresh start without a defaults file) the network members go out, so they
// are checked as for a static address, in both modes; nothing is sent, and no
// sequence number taken, for a refused form.
TEST(BuildSetConfigRequestTest, UncheckedNetworkTextsNeverGoOut) {
  // change edits a BaseForm copy, and message is the first failure ValidateConfigForm must report
  // for it.
  struct Case {
    const char* label;
    void (*change)(ConfigForm&);
    const char* message;
  };
  // No change touches autoIp or staticIp, so the network texts would be sent. The first case
  // changes nothing, because BaseForm leaves deviceIp empty.
  const Case cases[] = {
      {"empty address", [](ConfigForm&) {}, "device ip is invalid"},
      {"letters for an address", [](ConfigForm& f) { f.deviceIp = u"abc"; },
       "device ip is invalid"},
      {"bad gateway",
       [](ConfigForm& f) {
         f.deviceIp = u"10.0.0.9";
         f.gateway = u"gw";
       },
       "device gateway is invalid"},
      {"bad second DNS",
       [](ConfigForm& f) {
         f.deviceIp = u"10.0.0.9";
         // This differs from a valid second DNS only by the leading zero in its last part.
         f.dns2 = u"8.8.4.04";
       },
       "device dns2 is invalid"},
  };
  for (const Case& c : cases) {
    for (bool simpleMode : {false, true}) {
      ConfigForm form = BaseForm();
      c.change(form);
      // The reported message names the first failing field. The same form must then make Press
      // return nullopt and leave the counter at 0.
      EXPECT_STREQ(ValidateConfigForm(form, simpleMode).message, c.message) << c.label;
      SequenceCounter counter;
      EXPECT_EQ(Press(form, simpleMode, counter), std::nullopt) << c.label;
      EXPECT_EQ(counter.Peek(), 0) << c.label;
    }
  }
}

// "1e400" reads as infinity, which cJSON would print as null.
TEST(BuildSetConfigRequestTest, TemperatureBeyondARealIsRefusedNotSentAsNull) {
  // Each text lies beyond the range of a double, positive or negative.
  for (const char16_t* text : {u"1e400", u"-1e400", u"9e999999999"}) {
    ConfigForm form = BaseForm();
    form.autoIp = true;
    form.tempWarningValue = text;
    SequenceCounter counter;
    EXPECT_EQ(Press(form, false, counter), std::nullopt);
    // Validation alone reports the temperature field as the cause.
    EXPECT_STREQ(ValidateConfigForm(form).message, "temp warning value is invalid");
  }
  ConfigForm largest = BaseForm();
  largest.autoIp = true;
  // 1e308 is still a finite double, so it passes, and cJSON prints it back as 1e+308.
  largest.tempWarningValue = u"1e308";
  SequenceCounter counter;
  EXPECT_EQ(Press(largest, false, counter),
            SetConfigWire(0, With(kAutoIpDoor1, {"\"temp_warning_value\":\t1e+308"})));
}

// cJSON allocations succeed up to a budget and fail after it, to drive the
// builder's failure paths; every allocation asked for is counted.
constexpr int kUnlimited = 1'000'000;
// The number of allocations still allowed. BudgetedMalloc returns null once it reaches 0, and it
// is reset to kUnlimited in SetUp so one test's limit cannot leak into the next.
int allocationBudget = kUnlimited;
// Counts every allocation asked for, including refused ones. This lets a test measure how many
// allocations the envelope needs.
int allocationsRequested = 0;
// Installed as cJSON's malloc with the standard free, so memory it hands out is released by
// cJSON's normal deletes.
void* BudgetedMalloc(size_t size) {
  ++allocationsRequested;
  if (allocationBudget == 0)
    return nullptr;
  --allocationBudget;
  return malloc(size);
}

// Builds the last table row's form and validates it once, so each test can call the builder
// directly with a chosen budget.
class FailingAllocationTest : public testing::Test {
 protected:
  void SetUp() override {
    // The budget is reset before the hooks go in, so validation below runs with no limit.
    allocationBudget = kUnlimited;
    cJSON_Hooks hooks{BudgetedMalloc, free};
    cJSON_InitHooks(&hooks);
    // An assertion failure here stops the test before the budget loops run on unvalidated values.
    const ValidationOutcome outcome = ValidateConfigForm(form);
    ASSERT_TRUE(outcome.Passed());
    values = *outcome.values;
  }
  // Passing null restores cJSON's default allocator for every test that follows.
  void TearDown() override { cJSON_InitHooks(nullptr); }

  // Declared before form because members are initialized in declaration order and form is built
  // from this row.
  const RequestCase& full = kRequestCases[std::size(kRequestCases) - 1];
  const ConfigForm form = full.form();
  ValidatedConfig values;
};

TEST_F(FailingAllocationTest, NoSequenceNumberUntilTheThreeObjectsExist) {
  // The first three allocations are the three objects: "config", "data" and
  // the request itself.
  for (int budget = 0; budget <= 3; ++budget) {
    SequenceCounter counter;
    allocationBudget = budget;
    const JsonPtr request = BuildSetConfigRequest(form, values, false, counter);
    // Budgets 0, 1 and 2 each fail one of the three objects and yield null with the counter
    // untouched. Only budget 3 gives a request, numbered once.
    EXPECT_EQ(request != nullptr, budget == 3) << "budget " << budget;
    EXPECT_EQ(counter.Peek(), budget == 3 ? 1 : 0) << "budget " << budget;
  }
}

TEST_F(FailingAllocationTest, MembersThatCannotBeAddedAreDroppedWithoutLeaking) {
  // Start past the envelope's own allocations (its failure paths belong to
  // the envelope's tests) and fail each later allocation in turn until the
  // request is complete. The sanitizer build reports anything left behind.
  {
    // With an unlimited budget and the count reset, building and dropping one bare envelope
    // measures its allocations before the loop relies on them.
    SequenceCounter counter;
    allocationsRequested = 0;
    const JsonPtr envelope = CreateRequestEnvelope("set_config_req", counter);
  }
  const int envelopeAllocations = allocationsRequested;
  bool complete = false;
  // Starting at 2 plus the envelope's count covers the config and data objects and the whole
  // envelope, so the first refused allocation belongs to a member. The cap of 1000 ends the loop
  // if the output never becomes complete.
  for (int budget = 2 + envelopeAllocations; budget < 1000 && !complete; ++budget) {
    SequenceCounter counter;
    allocationBudget = budget;
    const JsonPtr request = BuildSetConfigRequest(form, values, false, counter);
    // A failed member allocation drops that member only. The request still exists and is still
    // numbered exactly once.
    ASSERT_NE(request, nullptr) << "budget " << budget;
    EXPECT_EQ(counter.Peek(), 1) << "budget " << budget;
    // The budget is lifted before printing so that printing itself cannot fail. The loop ends at
    // the first budget whose output equals the full expected text.
    allocationBudget = kUnlimited;
    complete = PrintRequest(request.get()) == full.expected;
  }
  // Fails if no budget up to the cap produced the complete request.
  EXPECT_TRUE(complete);
}

}  // namespace
