/*
 * Reads the defaults file into the start-up state. LoadDefaults reads the file up to a size limit,
 * parses it with cJSON and drops the raw bytes, then passes the root to ApplyDefaults only when it
 * is an object. ApplyDefaults walks a fixed list of member names through DefaultsReader. Each
 * member becomes an integer, raw bytes or text decoded from the system code page, and an absent
 * member leaves its field as it was. Some members go further: they disable form fields, add tabs,
 * hide adapter radio buttons or replace captions, so the order of the steps matters.
 */
#include "session/defaults_file.h"

#include <climits>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "resources/language_tables.h"
#include "session/request.h"
#include "support/text_encoding.h"

namespace {

using namespace config_page;

// The integer reading of a member.
int IntegerValue(const cJSON* item) {
  // cJSON_IsNumber is false for true, so without this test true would read as 0.
  if (cJSON_IsTrue(item))
    return 1;
  // false, null, strings, arrays and objects all read as 0.
  if (!cJSON_IsNumber(item))
    return 0;
  const double value = item->valuedouble;
  // NaN fails both range tests below, so it is turned into 0 here rather than reaching the cast.
  if (std::isnan(value))
    return 0;
  // Clamps large values: 3e10 gives INT_MAX and -3e10 gives INT_MIN.
  if (value >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (value <= static_cast<double>(INT_MIN))
    return INT_MIN;
  // For example, 2.9 gives 2 and -2.9 gives -2.
  return static_cast<int>(value);  // truncates toward zero
}

// Strict UTF-8 check. It rejects stray follow bytes, sequences cut short at the end, overlong
// forms, surrogates and values above U+10FFFF. An empty string passes.
bool IsValidUtf8(const std::string& bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    size_t length;
    uint32_t codePoint;
    if (byte < 0x80) {
      ++i;
      continue;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      // Lead bytes 0xC0 and 0xC1 are left out because they only start overlong two-byte forms.
      length = 2;
      codePoint = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      length = 3;
      codePoint = byte & 0x0F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      length = 4;
      codePoint = byte & 0x07;
    } else {
      // Follow bytes 0x80 to 0xBF cannot start a sequence, and lead bytes 0xF5 to 0xFF are
      // refused.
      return false;
    }
    // A sequence that runs past the end of the string is refused.
    if (i + length > bytes.size())
      return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80)
        return false;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // The smallest value each length may encode, indexed by length. E0 80 80 decodes to 0, which
    // is below 0x800, so it is refused as overlong.
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // F4 90 80 80 decodes to 0x110000 and is refused; ED A0 80 decodes to 0xD800, a surrogate, and
    // is also refused.
    if (codePoint < smallest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// Every reading returns nullopt when the member is absent, so a caller leaves its field untouched
// in that case.
class DefaultsReader {
 public:
  explicit DefaultsReader(const cJSON* root) : root_(root) {}

  // cJSON_GetObjectItem matches names without regard to case and returns the first.
  const cJSON* Find(const char* key) const { return cJSON_GetObjectItem(root_, key); }

  // Any member that is present gives a value, whatever its type. Only absence gives nullopt, so a
  // present false still reads as 0 and can clear a check box.
  std::optional<int> Integer(const char* key) const {
    const cJSON* item = Find(key);
    if (item == nullptr)
      return std::nullopt;
    return IntegerValue(item);
  }
  // The raw bytes of a string member; absent for any other type.
  std::optional<std::string> Bytes(const char* key) const {
    const cJSON* item = Find(key);
    if (!cJSON_IsString(item) || item->valuestring == nullptr)
      return std::nullopt;
    return std::string(item->valuestring);
  }
  // Decodes the raw bytes with AnsiToWide, that is, from the system code page.
  std::optional<std::u16string> Text(const char* key) const {
    auto bytes = Bytes(key);
    if (!bytes)
      return std::nullopt;
    return AnsiToWide(*bytes);
  }

  void ReadText(const char* key, std::u16string& field) const {
    if (auto text = Text(key))
      field = *text;
  }
  // A present member of any type sets the box. For example, the string "x" reads as 0 and unchecks
  // it.
  void ReadCheck(const char* key, bool& box) const {
    if (auto value = Integer(key))
      box = *value != 0;
  }

 private:
  const cJSON* root_;
};

// The list position of an open door type value; -1 clears the selection,
// nullopt changes nothing.
std::optional<int> OpenDoorTypePosition(int value) {
  // Values outside 0 to 12 keep the current selection. A value inside that range but not in
  // OpenDoorTypeValues clears the selection.
  if (value < 0 || value > 12)
    return std::nullopt;
  // The index found here is also the column ApplyDefaults uses in OpenDoorTypeItems for the item's
  // text.
  for (size_t i = 0; i < OpenDoorTypeValues.size(); ++i) {
    if (OpenDoorTypeValues[i] == value)
      return static_cast<int>(i);
  }
  return kNoSelection;
}

}  // namespace

void ApplyDefaults(const cJSON* defaults, int languageIndex, StartupState& state) {
  if (!cJSON_IsObject(defaults))
    return;
  const DefaultsReader file(defaults);
  ConfigForm& form = state.config;

  // Read before the simple-mode step near the end, which disables fields according to this value.
  if (auto value = file.Integer("simple_model"))
    state.simpleMode = *value;
  // Only a nonzero value turns the debug items on; 0 leaves the flag as it was. This runs before
  // the live-detection index is read, whose bound depends on the list length.
  if (auto value = file.Integer("combo_live_debug"); value && *value != 0)
    form.liveDetectionDebugItems = true;
  file.ReadText("edit_connect_addr", state.terminalAddress);

  // The tool stores the name in UTF-8; a name edited by hand in the system code
  // page is not valid UTF-8 as a rule, and is read the old way.
  if (auto name = file.Bytes("edit_device_name")) {
    // The code-page reading comes first and stays as the fallback. It is replaced only when the
    // bytes are valid UTF-8 and Utf8ToWide does not throw.
    form.deviceName = AnsiToWide(*name);
    if (IsValidUtf8(*name)) {
      try {
        form.deviceName = Utf8ToWide(*name);
      } catch (const std::runtime_error&) {
      }
    }
  }
  // The server address fills both the configuration form and the terminals page.
  if (auto serverIp = file.Text("edit_server_ip")) {
    form.serverIp = *serverIp;
    state.terminals.serverIp = *serverIp;
  }
  file.ReadText("edit_device_ip", form.deviceIp);
  file.ReadText("edit_device_gateway", form.gateway);
  file.ReadText("edit_device_netmask", form.netmask);
  file.ReadText("edit_device_dns1", form.dns1);
  file.ReadText("edit_device_dns2", form.dns2);
  if (auto serverPort = file.Text("edit_server_port")) {
    form.serverPort = *serverPort;
    state.terminals.serverPort = *serverPort;
  }
  file.ReadText("edit_device_music_size", form.volume);
  file.ReadText("edit_low_power_trigger_time", form.lowPowerTriggerTime);
  file.ReadText("edit_name_display_keep_time", form.nameDisplayKeepTime);
  file.ReadText("edit_ic_device_type", form.icReadType);
  file.ReadCheck("checkbox_static_ip", form.staticIp);
  file.ReadText("edit_temp_warning_value", form.tempWarningValue);
  if (auto value = file.Integer("listbox_index_open_door_type")) {
    if (auto position = OpenDoorTypePosition(*value)) {
      // languageIndex must be 0 to 3 here, because it picks the row of OpenDoorTypeItems.
      form.openDoorTypeIndex = *position;
      form.openDoorTypeText = *position == kNoSelection
                                  ? std::u16string()
                                  : Utf8ToWide(OpenDoorTypeItems[languageIndex][*position]);
    }
  }
  file.ReadText("edit_3rd_record_url", form.recordUrl);
  file.ReadText("edit_mask_prompt", form.maskPrompt);
  file.ReadCheck("checkbox_reset_device", form.resetDevice);
  file.ReadCheck("checkbox_prevent_demolition", form.preventDemolition);
  file.ReadCheck("checkbox_record_without_image", form.recordWithoutImage);
  file.ReadCheck("checkbox_fire_alarm", form.fireAlarm);
  file.ReadCheck("checkbox_ic_pass_record", form.icPassRecord);
  // These three are on unless a readable file says otherwise.
  form.lowPower = true;
  file.ReadCheck("checkbox_low_power", form.lowPower);
  form.passRecordSwitch = true;
  file.ReadCheck("checkbox_pass_record_switch", form.passRecordSwitch);
  form.recognitionSwitch = true;
  file.ReadCheck("checkbox_recognition_switch", form.recognitionSwitch);
  file.ReadCheck("checkbox_register_code_switch", form.registerCodeSwitch);
  file.ReadCheck("checkbox_mask_flag_switch", form.maskFlag);
  file.ReadCheck("checkbox_set_config_by_qr_switch", form.setConfigByQr);
  if (auto value = file.Integer("checkbox_auto_ip")) {
    form.autoIp = *value != 0;
    // Auto IP overrides checkbox_static_ip, which was read earlier. It clears staticIp and
    // disables the network fields, so this step must come after that one.
    if (form.autoIp) {
      for (int id : kNetworkFieldIds)
        form.SetEnabled(id, false);
      form.staticIp = false;
    }
  }
  if (state.simpleMode != 0) {
    for (int id : kSimpleModeDisabledFieldIds)
      form.SetEnabled(id, false);
  }
  // An out-of-range value keeps the current selection.
  if (auto value = file.Integer("listbox_index_config_stranger");
      value && *value >= 0 && *value <= 2) {
    form.strangerAlertIndex = *value;
  }
  if (auto value = file.Integer("listbox_index_config_live"); value && *value >= 0 && *value <= 6) {
    // Without the extra items the list is shorter and is left without a selection.
    form.liveDetectionIndex = *value < form.LiveDetectionItemCount() ? *value : kNoSelection;
  }
  if (auto value = file.Integer("listbox_index_protocol_3rd");
      value && (*value == 0 || *value == 1)) {
    state.adapter.interfaceIndex = *value;
  }
  // Any present value changes the selection: 0 to 22 select that position, and any other value
  // clears it.
  if (auto value = file.Integer("listbox_index_timezone")) {
    form.timezoneIndex =
        (*value >= 0 && *value < static_cast<int>(kTimezoneItemCount)) ? *value : kNoSelection;
  }
  if (auto value = file.Integer("listbox_record_image_type"); value && *value >= 0 && *value <= 3) {
    form.recordImageTypeIndex = *value;
  }
  // The file counts the buttons from 1, the state from 0: a stored 2 selects index 1.
  if (auto value = file.Integer("radio_index_protocol"); value && *value >= 1 && *value <= 4) {
    state.adapter.protocolIndex = *value - 1;
  }

  const std::pair<const char*, OptionalTab> tabs[] = {{"ui_language", OptionalTab::Language},
                                                      {"ui_device_info", OptionalTab::Terminals},
                                                      {"ui_proto_config", OptionalTab::Adapter},
                                                      {"ui_debug", OptionalTab::Debug}};
  // A tab is added only for exactly 1 (an absent member never equals 1), and tabs are added in
  // this order. A stored 2 adds nothing.
  for (const auto& [key, tab] : tabs) {
    if (file.Integer(key) == 1)
      state.extraTabs.push_back(tab);
  }

  // With a readable file each of these radio buttons is hidden unless switched on.
  const std::pair<const char*, int> radios[] = {
      {"ui_raido_adapter_zaza_f800", adapter_page::IDC_PROTO_F800},
      {"ui_raido_adapter_json", adapter_page::IDC_PROTO_SERVER},
      {"ui_raido_adapter_master", adapter_page::IDC_PROTO_MASTER},
      {"ui_raido_adapter_zaviza_bimawen", adapter_page::IDC_PROTO_BIMAWEN}};
  // An absent member or any value other than 1 hides the button.
  for (const auto& [key, id] : radios)
    state.adapter.radioVisibility[id] = file.Integer(key) == 1;

  // Prefix and suffix are kept as raw bytes, cut to kClipboardAffixBytes by CutAnsiText.
  if (auto prefix = file.Bytes("clipboard_before_sn_string")) {
    state.terminals.clipboardPrefix = std::string(CutAnsiText(*prefix, kClipboardAffixBytes));
  }
  if (auto suffix = file.Bytes("clipboard_after_sn_string")) {
    state.terminals.clipboardSuffix = std::string(CutAnsiText(*suffix, kClipboardAffixBytes));
  }
  const char* const slotKeys[] = {"radio_buttion_language_zh_display",
                                  "radio_buttion_language_2rd_display",
                                  "radio_buttion_language_3rd_display"};
  // An empty or absent caption keeps the slot's caption from the layout.
  for (size_t i = 0; i < 3; ++i) {
    if (auto caption = file.Text(slotKeys[i]); caption && !caption->empty()) {
      state.language.slotCaptions[i] = *caption;
    }
  }
}

std::string DefaultsLoadResult::Reason() const {
  // A file reading failure is reported before the JSON result.
  if (!file.Ok())
    return file.Reason();
  return jsonObject ? std::string() : "holds no JSON object";
}

DefaultsLoadResult LoadDefaults(const std::string& path, int languageIndex, StartupState& state) {
  DefaultsLoadResult result;
  result.file = ReadRegularFile(path, kDefaultsFileReadLimit);
  if (!result.file.Ok())
    return result;
  // A NUL after the object (the tool writes one) ends the text, as does anything
  // cJSON finds after the value.
  JsonPtr root(cJSON_Parse(result.file.bytes.c_str()));
  // The raw bytes are dropped once parsed; the result keeps only the read status.
  result.file.bytes = std::string();
  // Anything other than an object, including a failed parse that gives null, leaves the state
  // untouched.
  result.jsonObject = cJSON_IsObject(root.get());
  if (result.jsonObject)
    ApplyDefaults(root.get(), languageIndex, state);
  return result;
}
