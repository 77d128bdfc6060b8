/*
 * Tests the config page's validation. ReadInteger and ReadReal take the leading decimal number of
 * a text, and out-of-range values clamp instead of wrapping. ConvertedField turns UTF-16 field
 * text into code-page bytes, cut to what the field holds. ValidateConfigForm checks the fields in
 * a fixed order, reports only the first failure, and for a passing form hands on a ValidatedConfig
 * of the read numbers and converted copies. Most tests start from ValidForm, replace one text
 * through a pointer to member, and compare the outcome's message or values; simplified mode and
 * refused unwritable texts are covered last.
 */
#include "models/config/config_validation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "resources/language_tables.h"
#include "support/text_encoding.h"

namespace {

// Joins piece to itself times times, so zero gives an empty text. Tests use it to pass a field's
// capacity: Repeat(u"a", 40) is 40 units, and an address field keeps only 31 of them.
std::u16string Repeat(std::u16string_view piece, size_t times) {
  std::u16string text;
  for (size_t i = 0; i < times; ++i)
    text += piece;
  return text;
}

// Byte counterpart of Repeat for expected code-page output; a two-byte sequence repeated 31 times
// gives 62 bytes.
std::string RepeatBytes(std::string_view piece, size_t times) {
  std::string bytes;
  for (size_t i = 0; i < times; ++i)
    bytes += piece;
  return bytes;
}

// The smallest form that passes: a port, the automatic address and a name,
// everything else as the page starts.
ConfigForm ValidForm() {
  // Other fields keep their starting texts, which the tests show count as unsent. The port and the
  // name are set because either one failing stops the form, and autoIp skips every network check.
  ConfigForm form = InitialConfigForm();
  form.serverPort = u"8080";
  form.autoIp = true;
  form.deviceName = u"Door 1";
  return form;
}

// --- number readings -------------------------------------------------------

TEST(ReadIntegerTest, ReadsTheDecimalPrefix) {
  struct Case {
    std::string_view text;
    int expected;
  };
  // The cases pin the rules. Leading whitespace is skipped and one sign is allowed. Digits are
  // read up to the first non-digit, and no digits reads 0. There is no hex prefix: "0x10" stops at
  // the x after reading 0. Overflow clamps to INT_MAX or INT_MIN rather than wrapping.
  const Case cases[] = {
      {"", 0},
      {"0", 0},
      {"42", 42},
      {"  42", 42},
      {"\t\n\v\f\r7", 7},
      {"+5", 5},
      {"-7", -7},
      {"-0", 0},
      {"80abc", 80},
      {"12 34", 12},
      {"abc", 0},
      {"-", 0},
      {"- 5", 0},
      {"+-5", 0},
      {"0x10", 0},
      {"007", 7},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"99999999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"-99999999999999999999999", INT_MIN},
      {"\xD6\xD0", 0},  // a double-byte character: no digits
  };
  // The quoted text goes into the failure message so the failing row can be found among the
  // table's many rows.
  for (const Case& c : cases)
    EXPECT_EQ(ReadInteger(c.text), c.expected) << '"' << c.text << '"';
}

// Values are compared exactly. That holds because reading "37.3" must give the same double the
// literal 37.3 does. A result too small for a double reads as zero.
TEST(ReadRealTest, ReadsTheDecimalFloatingPointPrefix) {
  struct Case {
    std::string_view text;
    double expected;
  };
  // An exponent without digits is not part of the number, a comma is never a
  // decimal separator, and hexadecimal, "inf" and "nan" are no decimal numbers.
  const Case cases[] = {
      {"", 0.0},
      {"37.3", 37.3},
      {"36.5", 36.5},
      {"-0.5", -0.5},
      {"  +2.25", 2.25},
      {"\t-1", -1.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e2", 100.0},
      {"1E+2", 100.0},
      {"2.5e-1x", 0.25},
      {"1e", 1.0},
      {"1e+", 1.0},
      {"3.7,5", 3.7},
      {"1,5", 1.0},
      {".", 0.0},
      {"-.", 0.0},
      {"abc", 0.0},
      {"nan", 0.0},
      {"inf", 0.0},
      {"0x1p3", 0.0},
      {"1e-400", 0.0},
      {"0.0000001e-400", 0.0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadReal(c.text), c.expected) << '"' << c.text << '"';
}

// HUGE_VAL is the infinity the read gives on overflow. A negative underflow gives -0.0, which
// equals 0.0, so signbit is needed to show the sign survives.
TEST(ReadRealTest, OverflowGivesInfinityWithTheSign) {
  EXPECT_EQ(ReadReal("1e400"), HUGE_VAL);
  EXPECT_EQ(ReadReal("-1e400"), -HUGE_VAL);
  // An exponent with many digits still gives infinity; the exponent does not wrap around to a
  // small value.
  EXPECT_EQ(ReadReal("0.001e99999999999999"), HUGE_VAL);
  EXPECT_EQ(ReadReal("-1e-400"), 0.0);
  EXPECT_TRUE(std::signbit(ReadReal("-1e-400")));
}

// --- conversions -----------------------------------------------------------

TEST(ConvertedFieldTest, ReadsUpToTheFieldsCharactersAndCutsAtACharacterBoundary) {
  struct Case {
    const char* label;
    std::u16string text;
    size_t chars;
    std::string expected;
  };
  // Cuts never split a character. 29 a's plus one double-byte character fill 31 bytes and stay.
  // With 30 a's the same character would need a 32nd byte and is dropped whole. A surrogate pair
  // after 30 a's is dropped too, though its '?' would take one byte. The port field keeps five
  // characters, so "655350" becomes "65535".
  const Case cases[] = {
      {"ascii fits", u"192.168.1.1", kAddressFieldChars, "192.168.1.1"},
      {"empty", u"", kAddressFieldChars, ""},
      {"more characters than the field holds", Repeat(u"a", 40), kAddressFieldChars,
       std::string(31, 'a')},
      {"port holds five", u"655350", kPortFieldChars, "65535"},
      {"double-byte character fits exactly", Repeat(u"a", 29) + u"门", kAddressFieldChars,
       std::string(29, 'a') + "\xC3\xC5"},
      {"double-byte character would end past the capacity", Repeat(u"a", 30) + u"门",
       kAddressFieldChars, std::string(30, 'a')},
      {"Chinese name cut to whole characters", Repeat(u"中", 40), kParameterFieldChars,
       RepeatBytes("\xD6\xD0", 31)},
      {"surrogate pair at the character limit is not split", Repeat(u"a", 30) + u"😀",
       kAddressFieldChars, std::string(30, 'a')},
      {"character the code page lacks", u"a😀b", kAddressFieldChars, "a?b"},
      {"record URL holds 127", Repeat(u"u", 130), kLongFieldChars, std::string(127, 'u')},
      {"stops at an embedded NUL", std::u16string(u"ab\0cd", 5), kAddressFieldChars, "ab"},
  };
  // Each converted result must equal the expected bytes exactly, so a cut one byte too long or too
  // short fails the row.
  for (const Case& c : cases)
    EXPECT_EQ(ConvertedField(c.text, c.chars), c.expected) << c.label;
}

// --- the checks, one field at a time ---------------------------------------

struct FieldCase {
  const char* label;
  // Pointer to the ConfigForm text this case replaces, so one table can cover several fields.
  std::u16string ConfigForm::*field;
  std::u16string text;
  // True makes FormWith switch to a static address, which turns the network checks on.
  bool staticIp;
  const char* message;  // nullptr: the form passes
};

// A static address form that passes, with one text replaced.
ConfigForm FormWith(const FieldCase& c) {
  // Static mode needs a device ip that passes, so one is set with the box. The case's text is
  // assigned last, so a case on deviceIp replaces that good address.
  ConfigForm form = ValidForm();
  if (c.staticIp) {
    form.autoIp = false;
    form.staticIp = true;
    form.deviceIp = u"192.168.1.10";
  }
  form.*(c.field) = c.text;
  return form;
}

// A pass must come with a null message. A failure must have a message, and ASSERT_NE leaves this
// helper before EXPECT_STREQ reads it.
void ExpectOutcome(const FieldCase& c) {
  const ValidationOutcome outcome = ValidateConfigForm(FormWith(c));
  if (c.message == nullptr) {
    // Only the message pointer is guarded before streaming, so an unexpected failure still shows
    // its text.
    EXPECT_TRUE(outcome.Passed()) << c.label << ": " << (outcome.message ? outcome.message : "");
    EXPECT_EQ(outcome.message, nullptr) << c.label;
  } else {
    EXPECT_FALSE(outcome.Passed()) << c.label;
    ASSERT_NE(outcome.message, nullptr) << c.label;
    EXPECT_STREQ(outcome.message, c.message) << c.label;
  }
}

TEST(ValidateConfigFormTest, ServerPort) {
  // The port is the integer prefix of at most five characters and must lie in 1..65535. "80abc"
  // reads 80. "655350" is cut to "65535" before reading, so it passes.
  const FieldCase cases[] = {
      {"empty", &ConfigForm::serverPort, u"", false, "server port is invalid"},
      {"0", &ConfigForm::serverPort, u"0", false, "server port is invalid"},
      {"1", &ConfigForm::serverPort, u"1", false, nullptr},
      {"65535", &ConfigForm::serverPort, u"65535", false, nullptr},
      {"65536", &ConfigForm::serverPort, u"65536", false, "server port is invalid"},
      {"99999", &ConfigForm::serverPort, u"99999", false, "server port is invalid"},
      {"leading blank", &ConfigForm::serverPort, u" 80", false, nullptr},
      {"trailing letters", &ConfigForm::serverPort, u"80abc", false, nullptr},
      {"letters", &ConfigForm::serverPort, u"abc", false, "server port is invalid"},
      {"negative", &ConfigForm::serverPort, u"-1", false, "server port is invalid"},
      {"sixth digit is beyond the field", &ConfigForm::serverPort, u"655350", false, nullptr},
  };
  for (const FieldCase& c : cases)
    ExpectOutcome(c);
}

TEST(ValidateConfigFormTest, NetworkFieldsAreNotCheckedWithAutomaticAddress) {
  // autoIp is on here, so even an empty or non-numeric device ip passes.
  const FieldCase cases[] = {
      {"device ip letters", &ConfigForm::deviceIp, u"abc", false, nullptr},
      {"device ip empty", &ConfigForm::deviceIp, u"", false, nullptr},
      {"gateway", &ConfigForm::gateway, u"gw", false, nullptr},
      {"netmask", &ConfigForm::netmask, u"1.2.3", false, nullptr},
      {"dns1", &ConfigForm::dns1, u"!", false, nullptr},
      {"dns2", &ConfigForm::dns2, u"999.1.1.1", false, nullptr},
  };
  for (const FieldCase& c : cases)
    ExpectOutcome(c);
}

TEST(ValidateConfigFormTest, NetworkFieldsWithStaticAddress) {
  const char* const ip = "device ip is invalid";
  // A static address needs four dot-separated parts, each 0..255 with no leading zero. No blanks
  // or other characters are allowed. Only the device ip is required; an empty gateway, netmask or
  // DNS passes.
  const FieldCase cases[] = {
      {"device ip empty", &ConfigForm::deviceIp, u"", true, ip},
      {"device ip", &ConfigForm::deviceIp, u"192.168.1.1", true, nullptr},
      {"lowest", &ConfigForm::deviceIp, u"0.0.0.0", true, nullptr},
      {"highest", &ConfigForm::deviceIp, u"255.255.255.255", true, nullptr},
      {"256", &ConfigForm::deviceIp, u"192.168.1.256", true, ip},
      {"leading zero", &ConfigForm::deviceIp, u"192.168.01.1", true, ip},
      {"three parts", &ConfigForm::deviceIp, u"192.168.1", true, ip},
      {"five parts", &ConfigForm::deviceIp, u"192.168.1.1.1", true, ip},
      {"leading blank", &ConfigForm::deviceIp, u" 192.168.1.1", true, ip},
      {"trailing blank", &ConfigForm::deviceIp, u"192.168.1.1 ", true, ip},
      {"letters for dots", &ConfigForm::deviceIp, u"1a2b3c4", true, ip},
      {"host name", &ConfigForm::deviceIp, u"terminal.local", true, ip},
      {"gateway empty", &ConfigForm::gateway, u"", true, nullptr},
      {"gateway", &ConfigForm::gateway, u"192.168.1.1", true, nullptr},
      {"gateway bad", &ConfigForm::gateway, u"10.0.0.256", true, "device gateway is invalid"},
      {"netmask empty", &ConfigForm::netmask, u"", true, nullptr},
      {"netmask", &ConfigForm::netmask, u"255.255.255.0", true, nullptr},
      {"netmask bad", &ConfigForm::netmask, u"255.255.255.0x", true, "device netmask is invalid"},
      {"dns1 empty", &ConfigForm::dns1, u"", true, nullptr},
      {"dns1", &ConfigForm::dns1, u"8.8.8.8", true, nullptr},
      {"dns1 bad", &ConfigForm::dns1, u"8.8.8", true, "device dns1 is invalid"},
      {"dns2 empty", &ConfigForm::dns2, u"", true, nullptr},
      {"dns2", &ConfigForm::dns2, u"8.8.4.4", true, nullptr},
      {"dns2 bad", &ConfigForm::dns2, u"8.8.4.04", true, "device dns2 is invalid"},
  };
  for (const FieldCase& c : cases)
    ExpectOutcome(c);
}

// Before either box is ticked (a fresh start without a defaults file) the
// network fields are sent, so they are checked as for a static address.
TEST(ValidateConfigFormTest, NetworkFieldsAreCheckedWithNeitherAddressBoxTicked) {
  struct Case {
    const char* label;
    std::u16string ConfigForm::*field;
    std::u16string text;
    const char* message;
  };
  const Case cases[] = {
      {"device ip empty", &ConfigForm::deviceIp, u"", "device ip is invalid"},
      {"device ip letters", &ConfigForm::deviceIp, u"abc", "device ip is invalid"},
      {"gateway", &ConfigForm::gateway, u"gw", "device gateway is invalid"},
      {"netmask", &ConfigForm::netmask, u"1.2.3", "device netmask is invalid"},
      {"dns1", &ConfigForm::dns1, u"!", "device dns1 is invalid"},
      {"dns2", &ConfigForm::dns2, u"999.1.1.1", "device dns2 is invalid"},
      {"all good, the optional ones empty", &ConfigForm::gateway, u"", nullptr},
  };
  // Both boxes are cleared and a good device ip is set, so each row breaks exactly one network
  // field.
  for (const Case& c : cases) {
    ConfigForm form = ValidForm();
    form.autoIp = false;
    form.staticIp = false;
    form.deviceIp = u"192.168.1.10";
    form.*(c.field) = c.text;
    const ValidationOutcome outcome = ValidateConfigForm(form);
    if (c.message == nullptr) {
      EXPECT_TRUE(outcome.Passed()) << c.label << ": " << (outcome.message ? outcome.message : "");
    } else {
      EXPECT_STREQ(outcome.message, c.message) << c.label;
    }
  }
}

TEST(ValidateConfigFormTest, DeviceNameCountsUtf8Bytes) {
  const char* const name = "device name is invalid";
  // The limit is on UTF-8 bytes, from 1 to 31. Eleven three-byte characters make 33 bytes and
  // fail; ten of them plus one ASCII letter make 31 and pass. An emoji takes four bytes and
  // passes, since the name is not taken from the code page.
  const FieldCase cases[] = {
      {"31 ASCII", &ConfigForm::deviceName, Repeat(u"n", 31), false, nullptr},
      {"32 ASCII", &ConfigForm::deviceName, Repeat(u"n", 32), false, name},
      {"64 ASCII, cut to 63", &ConfigForm::deviceName, Repeat(u"n", 64), false, name},
      {"11 Chinese, 33 bytes", &ConfigForm::deviceName, Repeat(u"中", 11), false, name},
      {"10 Chinese and one ASCII, 31 bytes", &ConfigForm::deviceName, Repeat(u"中", 10) + u"n",
       false, nullptr},
      {"empty", &ConfigForm::deviceName, u"", false, name},
      {"character the code page lacks", &ConfigForm::deviceName, u"😀", false, nullptr},
  };
  for (const FieldCase& c : cases)
    ExpectOutcome(c);
}

TEST(ValidateConfigFormTest, OfflineNumbers) {
  // An empty field is not sent and passes. Volume must be 0..100. The two keep times and the
  // screen-off time must be at least 1, so letters, which read 0, fail there but pass for volume.
  // The reader type must not be negative. The temperature must be a finite value of at least zero;
  // "-0" reads -0.0, which is not below zero.
  const FieldCase cases[] = {
      {"volume 100", &ConfigForm::volume, u"100", false, nullptr},
      {"volume 0", &ConfigForm::volume, u"0", false, nullptr},
      {"volume 101", &ConfigForm::volume, u"101", false, "volume value is invalid"},
      {"volume empty", &ConfigForm::volume, u"", false, nullptr},
      {"volume -5", &ConfigForm::volume, u"-5", false, "volume value is invalid"},
      {"volume letters read 0", &ConfigForm::volume, u"loud", false, nullptr},
      {"screen-off 0", &ConfigForm::lowPowerTriggerTime, u"0", false,
       "low power trigger time is invalid"},
      {"screen-off 1", &ConfigForm::lowPowerTriggerTime, u"1", false, nullptr},
      {"screen-off -3", &ConfigForm::lowPowerTriggerTime, u"-3", false,
       "low power trigger time is invalid"},
      {"screen-off letters read 0", &ConfigForm::lowPowerTriggerTime, u"x", false,
       "low power trigger time is invalid"},
      {"screen-off empty", &ConfigForm::lowPowerTriggerTime, u"", false, nullptr},
      {"name display 0", &ConfigForm::nameDisplayKeepTime, u"0", false,
       "name display keep time is invalid"},
      {"name display 1", &ConfigForm::nameDisplayKeepTime, u"1", false, nullptr},
      {"name display empty", &ConfigForm::nameDisplayKeepTime, u"", false, nullptr},
      {"card reader 0", &ConfigForm::icReadType, u"0", false, nullptr},
      {"card reader 3", &ConfigForm::icReadType, u"3", false, nullptr},
      {"card reader -1", &ConfigForm::icReadType, u"-1", false, "ic device type is invalid"},
      {"card reader empty", &ConfigForm::icReadType, u"", false, nullptr},
      {"temperature -0.5", &ConfigForm::tempWarningValue, u"-0.5", false,
       "temp warning value is invalid"},
      {"temperature -.1", &ConfigForm::tempWarningValue, u"-.1", false,
       "temp warning value is invalid"},
      {"temperature 0", &ConfigForm::tempWarningValue, u"0", false, nullptr},
      {"temperature -0", &ConfigForm::tempWarningValue, u"-0", false, nullptr},
      {"temperature 37.3", &ConfigForm::tempWarningValue, u"37.3", false, nullptr},
      {"temperature empty", &ConfigForm::tempWarningValue, u"", false, nullptr},
      // Beyond a double: infinity, which JSON cannot carry.
      {"temperature 1e400", &ConfigForm::tempWarningValue, u"1e400", false,
       "temp warning value is invalid"},
      {"temperature 1e308", &ConfigForm::tempWarningValue, u"1e308", false, nullptr},
      {"temperature 1e-400 reads 0", &ConfigForm::tempWarningValue, u"1e-400", false, nullptr},
  };
  for (const FieldCase& c : cases)
    ExpectOutcome(c);
}

TEST(ValidateConfigFormTest, OfflineNumbersAreHandedOn) {
  struct Case {
    std::u16string ConfigForm::*field;
    std::u16string text;
    int ValidatedConfig::*output;
    int expected;
  };
  // A passing form carries the integer read from each text; an empty text gives -1. " 7x" reads 7
  // because the blank is skipped and reading stops at the letter.
  const Case cases[] = {
      {&ConfigForm::volume, u"100", &ValidatedConfig::volume, 100},
      {&ConfigForm::volume, u"", &ValidatedConfig::volume, -1},
      {&ConfigForm::volume, u" 7x", &ValidatedConfig::volume, 7},
      {&ConfigForm::lowPowerTriggerTime, u"30", &ValidatedConfig::lowPowerTriggerTime, 30},
      {&ConfigForm::nameDisplayKeepTime, u"1500", &ValidatedConfig::nameDisplayKeepTime, 1500},
      {&ConfigForm::icReadType, u"0", &ValidatedConfig::icReadType, 0},
      {&ConfigForm::serverPort, u" 80", &ValidatedConfig::serverPort, 80},
      {&ConfigForm::serverPort, u"80abc", &ValidatedConfig::serverPort, 80},
  };
  for (const Case& c : cases) {
    ConfigForm form = ValidForm();
    form.*(c.field) = c.text;
    const ValidationOutcome outcome = ValidateConfigForm(form);
    ASSERT_TRUE(outcome.Passed());
    // values is dereferenced only after Passed has been asserted, since a failing outcome gives no
    // values here.
    EXPECT_EQ((*outcome.values).*(c.output), c.expected);
  }
}

// --- open door type --------------------------------------------------------

TEST(ValidateConfigFormTest, OpenDoorTypeFromTypedTextOrSelectedItem) {
  struct Case {
    const char* label;
    std::u16string text;
    int index;
    // Marks the row as failing; its expected number is not compared then.
    int expected;  // kUnsetNumber when not sent; ignored when the check fails
    bool fails;
  };
  // Text of up to two bytes is read as a typed number and wins over any selection: "3" with item 4
  // gives 3. Longer text counts as a picked caption and gives the selected item's wire value:
  // "123" with item 4 gives 12. With no selection, or an index past the list, it stays -1. Only a
  // short negative typed number fails, which is why "-55" does not.
  const Case cases[] = {
      {"nothing", u"", kNoSelection, -1, false},
      {"empty text with a selection", u"", 4, -1, false},
      {"typed 7", u"7", kNoSelection, 7, false},
      {"typed 99", u"99", kNoSelection, 99, false},
      {"typed 0", u"0", kNoSelection, 0, false},
      {"typed -1", u"-1", kNoSelection, 0, true},
      {"typed -5 over a selection", u"-5", 4, 0, true},
      {"typed two letters", u"ab", kNoSelection, 0, false},
      {"typed digit and letter", u"5a", kNoSelection, 5, false},
      {"typed with a blank", u" 7", kNoSelection, 7, false},
      {"short typed text wins over a selection", u"3", 4, 3, false},
      {"Japanese item 0 is two bytes", u"顔", 0, 0, false},
      {"Japanese item 0 reads as typed even with another selection", u"顔", 3, 0, false},
      {"picked item 4", u"Only temperature measurement, the high temperature alarm", 4, 12, false},
      {"three typed bytes are a caption", u"123", 4, 12, false},
      {"long typed text with no selection", u"123", kNoSelection, -1, false},
      {"long negative typed text with no selection", u"-55", kNoSelection, -1, false},
      {"long text with an index beyond the list", u"Face", 7, -1, false},
  };
  // OpenDoorTypeOf must agree with the validator: nullopt on failure, otherwise the same number,
  // including -1 for unset.
  for (const Case& c : cases) {
    ConfigForm form = ValidForm();
    form.openDoorTypeText = c.text;
    form.openDoorTypeIndex = c.index;
    const ValidationOutcome outcome = ValidateConfigForm(form);
    if (c.fails) {
      EXPECT_FALSE(outcome.Passed()) << c.label;
      EXPECT_STREQ(outcome.message, "open door type is invalid") << c.label;
      EXPECT_EQ(OpenDoorTypeOf(form), std::nullopt) << c.label;
    } else {
      ASSERT_TRUE(outcome.Passed()) << c.label;
      EXPECT_EQ(outcome.values->openDoorType, c.expected) << c.label;
      EXPECT_EQ(OpenDoorTypeOf(form), std::optional<int>(c.expected)) << c.label;
    }
  }
}

TEST(ValidateConfigFormTest, EveryPickedItemInEveryLanguageGivesItsWireValue) {
  // Wire value for each list index. The loops check that the caption at each index, in every
  // language, maps to the same number. Utf8ToWide gives the caption as the page would show it.
  const int wire[kOpenDoorTypeItemCount] = {0, 2, 4, 6, 12, 7, 8};
  for (int language = 0; language < kLanguageCount; ++language) {
    for (int index = 0; index < kOpenDoorTypeItemCount; ++index) {
      ConfigForm form = ValidForm();
      form.openDoorTypeText = Utf8ToWide(OpenDoorTypeItems[language][index]);
      form.openDoorTypeIndex = index;
      const ValidationOutcome outcome = ValidateConfigForm(form);
      ASSERT_TRUE(outcome.Passed());
      EXPECT_EQ(outcome.values->openDoorType, wire[index])
          << "language " << language << " index " << index;
    }
  }
}

// --- order of the checks ---------------------------------------------------

TEST(ValidateConfigFormTest, OnlyTheFirstBadFieldIsReportedInTheChecksOrder) {
  // Every field bad; mending them one by one walks through the messages.
  ConfigForm form = InitialConfigForm();
  // A static address turns on the network checks. Every checked field is then set bad, so the
  // first failure in the check order is what gets reported.
  form.staticIp = true;
  form.serverPort = u"";
  form.deviceIp = u"x";
  form.gateway = u"x";
  form.netmask = u"x";
  form.dns1 = u"x";
  form.dns2 = u"x";
  form.deviceName = u"";
  form.volume = u"101";
  form.lowPowerTriggerTime = u"0";
  form.nameDisplayKeepTime = u"0";
  form.icReadType = u"-1";
  form.openDoorTypeText = u"-1";
  form.tempWarningValue = u"-1";

  // A plain function pointer is enough because the lambdas capture nothing.
  struct Step {
    const char* message;
    void (*mend)(ConfigForm&);
  };
  // dns1 and dns2 are mended to empty because those two fields accept an empty text. The open door
  // type is mended to "1", a short typed number that is not negative.
  const Step steps[] = {
      {"server port is invalid", [](ConfigForm& f) { f.serverPort = u"1"; }},
      {"device ip is invalid", [](ConfigForm& f) { f.deviceIp = u"10.0.0.2"; }},
      {"device gateway is invalid", [](ConfigForm& f) { f.gateway = u"10.0.0.1"; }},
      {"device netmask is invalid", [](ConfigForm& f) { f.netmask = u"255.0.0.0"; }},
      {"device dns1 is invalid", [](ConfigForm& f) { f.dns1 = u""; }},
      {"device dns2 is invalid", [](ConfigForm& f) { f.dns2 = u""; }},
      {"device name is invalid", [](ConfigForm& f) { f.deviceName = u"a"; }},
      {"volume value is invalid", [](ConfigForm& f) { f.volume = u"100"; }},
      {"low power trigger time is invalid", [](ConfigForm& f) { f.lowPowerTriggerTime = u"1"; }},
      {"name display keep time is invalid", [](ConfigForm& f) { f.nameDisplayKeepTime = u"1"; }},
      {"ic device type is invalid", [](ConfigForm& f) { f.icReadType = u"0"; }},
      {"open door type is invalid", [](ConfigForm& f) { f.openDoorTypeText = u"1"; }},
      {"temp warning value is invalid", [](ConfigForm& f) { f.tempWarningValue = u"0"; }},
  };
  // Each pass expects the message of the field still bad earliest in the order, then mends it.
  // This shows each check runs before all the later ones, and the final pass shows no other check
  // was left failing.
  for (const Step& step : steps) {
    const ValidationOutcome outcome = ValidateConfigForm(form);
    EXPECT_FALSE(outcome.Passed());
    ASSERT_NE(outcome.message, nullptr);
    EXPECT_STREQ(outcome.message, step.message);
    step.mend(form);
  }
  EXPECT_TRUE(ValidateConfigForm(form).Passed());
}

TEST(ValidateConfigFormTest, PortComesFirstEvenWithoutStaticAddress) {
  // With an automatic address the network checks are skipped, but the port check still runs before
  // the name and temperature checks.
  ConfigForm form = ValidForm();
  form.serverPort = u"65536";
  form.deviceName = u"";
  form.tempWarningValue = u"-1";
  EXPECT_STREQ(ValidateConfigForm(form).message, "server port is invalid");
}

// --- what a passing form hands on ------------------------------------------

TEST(ValidateConfigFormTest, PassingFormHandsOnConvertedCopies) {
  ConfigForm form = InitialConfigForm();
  form.serverIp = u"门禁.example.com";
  // ConvertedField keeps five characters, " 8080", and the prefix read skips the blank and gives
  // 8080.
  form.serverPort = u" 8080x";  // five characters: " 8080"
  form.staticIp = true;
  form.deviceIp = u"192.168.1.20";
  form.netmask = u"255.255.255.0";
  form.gateway = u"192.168.1.1";
  form.dns1 = u"8.8.8.8";
  form.dns2 = u"";
  form.deviceName = u"前门 Door";
  form.volume = u"80";
  form.lowPowerTriggerTime = u"30";
  form.nameDisplayKeepTime = u"1500";
  form.icReadType = u"0";
  form.openDoorTypeText = u"12";
  form.tempWarningValue = u"37.3";
  form.recordUrl = u"http://10.0.0.5/记录";
  form.maskPrompt = u"ignored";

  // maskPrompt is set on the form but nothing for it is set here, and the whole-struct comparison
  // must still hold. dns2 stays an empty string.
  ValidatedConfig expected;
  expected.serverPort = 8080;
  expected.serverIp = "\xC3\xC5\xBD\xFB.example.com";
  expected.deviceIp = "192.168.1.20";
  expected.netmask = "255.255.255.0";
  expected.gateway = "192.168.1.1";
  expected.dns1 = "8.8.8.8";
  expected.dns2 = "";
  expected.deviceName = "\xE5\x89\x8D\xE9\x97\xA8 Door";  // UTF-8
  expected.volume = 80;
  expected.lowPowerTriggerTime = 30;
  expected.nameDisplayKeepTime = 1500;
  expected.icReadType = 0;
  expected.openDoorType = 12;
  expected.tempWarningValue = 37.3;
  expected.recordUrl = "http://10.0.0.5/\xBC\xC7\xC2\xBC";  // GBK

  // The message is streamed only for a failed outcome, where the tests show it is set.
  const ValidationOutcome outcome = ValidateConfigForm(form);
  ASSERT_TRUE(outcome.Passed()) << outcome.message;
  EXPECT_EQ(outcome.message, nullptr);
  EXPECT_EQ(*outcome.values, expected);
}

TEST(ValidateConfigFormTest, NetworkCopiesAreHandedOnUncheckedWithAutomaticAddress) {
  // autoIp skips the checks, but the network texts are still converted and cut: 40 m's become 31,
  // and the gateway's double-byte character becomes two bytes.
  ConfigForm form = ValidForm();
  form.deviceIp = u"abc";
  form.gateway = u"门";
  form.netmask = Repeat(u"m", 40);
  form.serverIp = u"not checked at all";

  const ValidationOutcome outcome = ValidateConfigForm(form);
  ASSERT_TRUE(outcome.Passed());
  EXPECT_EQ(outcome.values->deviceIp, "abc");
  EXPECT_EQ(outcome.values->gateway, "\xC3\xC5");
  EXPECT_EQ(outcome.values->netmask, std::string(31, 'm'));
  EXPECT_EQ(outcome.values->serverIp, "not checked at all");
}

TEST(ValidateConfigFormTest, NameComesFromTheFieldTextNotFromTheCodePageCopy) {
  // The name is encoded from the UTF-16 text, so the emoji keeps its four UTF-8 bytes.
  ConfigForm form = ValidForm();
  form.deviceName = u"a😀";  // the code page has no emoji: its copy would read "a?"
  const ValidationOutcome outcome = ValidateConfigForm(form);
  ASSERT_TRUE(outcome.Passed());
  EXPECT_EQ(outcome.values->deviceName, "a\xF0\x9F\x98\x80");
}

TEST(ValidateConfigFormTest, EmptyFieldsStayUnset) {
  // Only the port and the name are set on a default ValidatedConfig, so whole-struct equality
  // shows every other member keeps its default. The explicit checks pin those defaults to -1.
  const ValidationOutcome outcome = ValidateConfigForm(ValidForm());
  ASSERT_TRUE(outcome.Passed());
  ValidatedConfig expected;
  expected.serverPort = 8080;
  expected.deviceName = "Door 1";
  EXPECT_EQ(*outcome.values, expected);
  EXPECT_EQ(outcome.values->volume, -1);
  EXPECT_EQ(outcome.values->lowPowerTriggerTime, -1);
  EXPECT_EQ(outcome.values->nameDisplayKeepTime, -1);
  EXPECT_EQ(outcome.values->icReadType, -1);
  EXPECT_EQ(outcome.values->openDoorType, -1);
  EXPECT_EQ(outcome.values->tempWarningValue, -1.0);
}

// The simplified mode sends only the server and the network members and keeps
// every other field disabled: only what it sends is checked.
TEST(ValidateConfigFormTest, SimplifiedModeChecksOnlyWhatItSends) {
  // Each of these fields would fail a full check. The full check stops first at the empty name.
  ConfigForm form = ValidForm();
  form.deviceName = u"";
  form.volume = u"101";
  form.lowPowerTriggerTime = u"0";
  form.nameDisplayKeepTime = u"0";
  form.icReadType = u"-1";
  form.tempWarningValue = u"1e400";
  form.openDoorTypeText = u"12";
  EXPECT_STREQ(ValidateConfigForm(form).message, "device name is invalid");

  // The second argument selects simplified mode. It skips the name and the offline numbers but
  // still stores an open door type that reads as a value.
  const ValidationOutcome outcome = ValidateConfigForm(form, true);
  ASSERT_TRUE(outcome.Passed()) << outcome.message;
  ValidatedConfig expected;
  expected.serverPort = 8080;
  expected.openDoorType = 12;  // stored by "set config" as it reads
  EXPECT_EQ(*outcome.values, expected);

  // A typed negative open door type is no value to store, and stops nothing.
  form.openDoorTypeText = u"-1";
  // A typed negative fails a full check but here is stored as kUnsetNumber, the same value the
  // other tests read as -1.
  ASSERT_TRUE(ValidateConfigForm(form, true).Passed());
  EXPECT_EQ(ValidateConfigForm(form, true).values->openDoorType, kUnsetNumber);

  // What it sends is still checked, in the same order.
  form.serverPort = u"0";
  // Port and network checks run in simplified mode in their full-mode order. The port is put back
  // and the static path turned on to reach each later message.
  EXPECT_STREQ(ValidateConfigForm(form, true).message, "server port is invalid");
  form.serverPort = u"80";
  form.autoIp = false;
  form.deviceIp = u"10.0.0.256";
  EXPECT_STREQ(ValidateConfigForm(form, true).message, "device ip is invalid");
  form.deviceIp = u"10.0.0.2";
  form.dns1 = u"x";
  EXPECT_STREQ(ValidateConfigForm(form, true).message, "device dns1 is invalid");
}

TEST(ValidateConfigFormTest, ReadsTheFormAfreshEachTime) {
  // The second call must not reuse the first call's 50: an emptied field gives unset again.
  ConfigForm form = ValidForm();
  form.volume = u"50";
  ASSERT_EQ(ValidateConfigForm(form).values->volume, 50);
  form.volume = u"";
  EXPECT_EQ(ValidateConfigForm(form).values->volume, -1);
}

}  // namespace

namespace {

// --- texts that would not go out as typed ------------------------------------

struct UnwritableFieldCase {
  const char* name;
  // Text replaced in the form, as in FieldCase.
  std::u16string ConfigForm::*field;
  std::u16string text;
  // Passed as ValidateConfigForm's second argument.
  bool simpleMode;
  int refusedField;  // 0: the form passes
  // The character the outcome must report as the one that cannot be written.
  char32_t codePoint;
};

TEST(ValidateConfigFormTest, ATextThatWouldNotGoOutAsTypedIsRefusedWithItsField) {
  using namespace config_page;
  // Code-page fields, such as the server ip and the record URL, are refused when they hold a
  // character the code page lacks. The name goes out in UTF-8, so an emoji passes, but a lone
  // surrogate or U+FFFD is refused. Text past what the field reads is never checked.
  const UnwritableFieldCase cases[] = {
      {"emoji server", &ConfigForm::serverIp, u"srv\U0001F600.lan", false, IDC_SERVER_IP,
       U'\U0001F600'},
      {"n tilde server, simple mode", &ConfigForm::serverIp, u"espa\u00f1a", true, IDC_SERVER_IP,
       U'\u00f1'},
      {"gbk server passes", &ConfigForm::serverIp, u"\u670d\u52a1\u5668", false, 0, 0},
      {"emoji record url", &ConfigForm::recordUrl, u"http://x/\U0001F600", false, IDC_RECORD_URL,
       U'\U0001F600'},
      {"emoji name goes in utf-8", &ConfigForm::deviceName, u"Door \U0001F600", false, 0, 0},
      {"lone surrogate name", &ConfigForm::deviceName, u"Door \xD800", false, IDC_DEVICE_NAME,
       0xD800},
      {"unreadable name", &ConfigForm::deviceName, u"Door \uFFFD", false, IDC_DEVICE_NAME, 0xFFFD},
      {"simple mode does not send the name", &ConfigForm::deviceName, u"Door \xD800", true, 0, 0},
      {"past the field's length is not read", &ConfigForm::serverIp,
       std::u16string(kAddressFieldChars, u'a') + u"\U0001F600", false, 0, 0},
  };
  for (const UnwritableFieldCase& c : cases) {
    // Names the row in each failure inside the loop, since the rows share their assertions.
    SCOPED_TRACE(c.name);
    ConfigForm form = ValidForm();
    form.*c.field = c.text;
    const ValidationOutcome outcome = ValidateConfigForm(form, c.simpleMode);
    if (c.refusedField == 0) {
      EXPECT_TRUE(outcome.Passed());
      continue;
    }
    // A refusal carries no message. The outcome instead names the control and the code point, so
    // the caller can point at the field.
    ASSERT_FALSE(outcome.Passed());
    ASSERT_TRUE(outcome.unwritable.has_value());
    EXPECT_EQ(outcome.message, nullptr);
    EXPECT_EQ(outcome.unwritableField, c.refusedField);
    EXPECT_EQ(outcome.unwritable->codePoint, c.codePoint);
  }
}

TEST(ValidateConfigFormTest, ThePortIsStillCheckedFirst) {
  // A bad port is reported as a message before the server ip is looked at, so no unwritable
  // character is reported.
  ConfigForm form = ValidForm();
  form.serverPort = u"0";
  form.serverIp = u"\U0001F600";
  const ValidationOutcome outcome = ValidateConfigForm(form);
  EXPECT_STREQ(outcome.message, kInvalidServerPort);
  EXPECT_FALSE(outcome.unwritable.has_value());
}

}  // namespace
