#include "models/config/config_dump.h"

#include <cjson/cJSON.h>

#include <string>
#include <string_view>
#include <utility>

#include "session/request.h"
#include "support/text_encoding.h"

namespace {

constexpr std::string_view kServerSectionMarker = "[CFG_SERVER_IP]:";
constexpr std::string_view kSystemSectionMarker = "[CFG_SYS]:";
constexpr std::string_view kConfigSectionMarker = "[CFG_CONFIG]:";

// The terminal writes "tcp://" host ":" port; each part is taken up to this many
// bytes (cut at a character boundary) before the form's own field limits apply.
constexpr size_t kServerPartMaxBytes = 127;

// Parses the one JSON value of a section: it starts one separator character
// after the first occurrence of marker, whatever that character is (so a value
// written right after the colon loses its first character and normally fails).
// Text after the value is ignored. Null when the marker is missing or nothing
// parses there. text must be NUL-terminated, since cJSON reads up to the NUL.
JsonPtr ParseSection(const std::string& text, std::string_view marker) {
  const size_t found = std::string_view(text).find(marker);
  if (found == std::string_view::npos)
    return nullptr;
  const size_t value_start = found + marker.size() + 1;
  if (value_start > text.size())
    return nullptr;  // the marker ends the message: not even a separator
  return JsonPtr(cJSON_ParseWithOpts(text.c_str() + value_start, nullptr, false));
}

// A member of an object, or null. Only an object has members: a section whose
// value is an array, a string or a number reads as if every key were absent.
const cJSON* Member(const cJSON* object, const char* key) {
  if (!cJSON_IsObject(object))
    return nullptr;
  return cJSON_GetObjectItem(object, key);
}

// A member's integer value: a number by its integer part (cJSON clamps it to
// the int range), true 1, and every other kind of value 0.
int IntegerValue(const cJSON* item) {
  if (cJSON_IsNumber(item))
    return item->valueint;
  return cJSON_IsTrue(item) ? 1 : 0;
}

std::u16string DecimalText(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// The text of a string member, or null when the member is absent or is not a
// string.
const char* StringValue(const cJSON* object, const char* key) {
  const cJSON* item = Member(object, key);
  return cJSON_IsString(item) ? item->valuestring : nullptr;
}

void ApplySwitch(const cJSON* object, const char* key, bool& field) {
  if (const cJSON* item = Member(object, key))
    field = IntegerValue(item) != 0;
}

void ApplyNumberText(const cJSON* object, const char* key, std::u16string& field) {
  if (const cJSON* item = Member(object, key))
    field = DecimalText(IntegerValue(item));
}

void ApplyAnsiText(const cJSON* object, const char* key, std::u16string& field) {
  if (const char* text = StringValue(object, key))
    field = AnsiToWide(text);
}

// Blanks as the C library's scan skips them before a "%s".
bool IsScanBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

struct ServerHostParts {
  std::string_view host;
  std::string_view port;
};

// Splits the way the scan pattern "tcp://%[^:]:%s" reads: the literal
// "tcp://", a host of at least one character up to the first colon, the
// colon, then blanks skipped and the port as one run of non-blank characters.
// The scan stops at the first step that does not match and leaves what it has
// not reached empty, so "tcp://:80" yields neither host nor port.
ServerHostParts SplitServerHost(std::string_view text) {
  constexpr std::string_view kScheme = "tcp://";
  ServerHostParts parts;
  if (!text.starts_with(kScheme))
    return parts;
  text.remove_prefix(kScheme.size());
  const size_t colon = text.find(':');
  parts.host = text.substr(0, colon);
  if (parts.host.empty() || colon == std::string_view::npos)
    return parts;

  std::string_view rest = text.substr(colon + 1);
  size_t port_start = 0;
  while (port_start < rest.size() && IsScanBlank(rest[port_start]))
    ++port_start;
  size_t port_end = port_start;
  while (port_end < rest.size() && !IsScanBlank(rest[port_end]))
    ++port_end;
  parts.port = rest.substr(port_start, port_end - port_start);
  return parts;
}

void ApplyServerSection(const cJSON* section, ConfigForm& form) {
  const char* server_host = StringValue(section, "server_host");
  if (server_host == nullptr)
    return;
  // An overlong part is cut rather than dropped: the port after a long host is
  // still found, and the form's field limits cut further when it is read.
  const ServerHostParts parts = SplitServerHost(server_host);
  form.serverIp = AnsiToWide(CutAnsiText(parts.host, kServerPartMaxBytes));
  form.serverPort = AnsiToWide(CutAnsiText(parts.port, kServerPartMaxBytes));
}

void ApplySystemSection(const cJSON* section, ConfigForm& form) {
  // The name is the one UTF-8 text of the dump.
  if (const char* name = StringValue(section, "dev_name")) {
    // An undecodable name leaves the field as the user had it.
    if (auto wide = TryUtf8ToWide(name))
      form.deviceName = std::move(*wide);
  }
  ApplySwitch(section, "prevent_demolition", form.preventDemolition);
  ApplySwitch(section, "fire_alarm", form.fireAlarm);
  ApplySwitch(section, "set_lamp", form.lowPower);
  ApplyNumberText(section, "set_lamp_time", form.lowPowerTriggerTime);
}

// Selects index, or nothing when the list lacks that item.
void SelectItemIfListHasIt(int index, int item_count, int& selection) {
  selection = index < item_count ? index : kNoSelection;
}

void ApplyLiveDetection(const cJSON* section, ConfigForm& form) {
  if (const cJSON* camera = Member(section, "camera_detect_type");
      camera != nullptr && IntegerValue(camera) == 1) {
    form.liveDetectionIndex = 1;
    return;
  }
  if (const cJSON* live = Member(section, "live_type")) {
    const int live_type = IntegerValue(live);
    // live_type 0 to 4 are items 2 to 6; 4 to 6 exist only with the debug items.
    if (live_type >= 0 && live_type <= 4)
      SelectItemIfListHasIt(live_type + 2, form.LiveDetectionItemCount(), form.liveDetectionIndex);
  }
}

void ApplyConfigSection(const cJSON* section, ConfigForm& form) {
  const cJSON* auto_ip = Member(section, "cfg_autogetip");
  const bool terminal_uses_dhcp = auto_ip != nullptr && IntegerValue(auto_ip) == 1;
  if (auto_ip != nullptr)
    form.autoIp = terminal_uses_dhcp;
  ApplyAddressMode(form);
  // With DHCP on, the static address fields keep what the user typed there.
  if (!terminal_uses_dhcp) {
    ApplyAnsiText(section, "cfg_ip", form.deviceIp);
    ApplyAnsiText(section, "cfg_dns1", form.dns1);
    ApplyAnsiText(section, "cfg_dns2", form.dns2);
    ApplyAnsiText(section, "cfg_gateway", form.gateway);
    ApplyAnsiText(section, "cfg_netmask", form.netmask);
  }

  // The terminal's switch says "send the picture"; the box says "without".
  if (const cJSON* item = Member(section, "pass_image_switch"))
    form.recordWithoutImage = IntegerValue(item) == 0;
  ApplySwitch(section, "pass_record_switch", form.passRecordSwitch);
  ApplySwitch(section, "recognition_switch", form.recognitionSwitch);
  ApplySwitch(section, "ic_pass_record", form.icPassRecord);
  ApplySwitch(section, "register_code_switch", form.registerCodeSwitch);
  ApplyNumberText(section, "device_music_size", form.volume);
  ApplyNumberText(section, "ic_read_type", form.icReadType);
  ApplyNumberText(section, "name_display_keep_time", form.nameDisplayKeepTime);
  // The number goes into the list's edit box as if typed; the selection stays.
  ApplyNumberText(section, "open_door_type", form.openDoorTypeText);

  if (const cJSON* item = Member(section, "stranger_switch")) {
    switch (IntegerValue(item)) {
      case 0:
        form.strangerAlertIndex = 1;
        break;
      case 1:
        form.strangerAlertIndex = 2;
        break;
      default:
        form.strangerAlertIndex = 0;
        break;
    }
  }
  ApplyLiveDetection(section, form);
  if (const cJSON* item = Member(section, "upload_image_type")) {
    const int image_type = IntegerValue(item);
    if (image_type >= 1 && image_type <= 3)
      SelectItemIfListHasIt(image_type, kRecordImageTypeItemCount, form.recordImageTypeIndex);
  }
  ApplySwitch(section, "mask_flag", form.maskFlag);
}

}  // namespace

int ApplyConfigDump(std::string_view message, ConfigForm& form) {
  // The terminal's text ends at its first NUL. One NUL-terminated copy lets
  // cJSON parse in place without ever reading past the caller's bytes.
  const std::string text(message.substr(0, message.find('\0')));

  int sectionsRead = 0;
  if (JsonPtr section = ParseSection(text, kServerSectionMarker)) {
    sectionsRead += cJSON_IsObject(section.get()) ? 1 : 0;
    ApplyServerSection(section.get(), form);
  }
  if (JsonPtr section = ParseSection(text, kSystemSectionMarker)) {
    sectionsRead += cJSON_IsObject(section.get()) ? 1 : 0;
    ApplySystemSection(section.get(), form);
  }
  if (JsonPtr section = ParseSection(text, kConfigSectionMarker)) {
    sectionsRead += cJSON_IsObject(section.get()) ? 1 : 0;
    ApplyConfigSection(section.get(), form);
  }
  return sectionsRead;
}

std::string_view FirstUnreadableDumpSection(std::string_view message) {
  const std::string text(message.substr(0, message.find('\0')));
  for (std::string_view marker :
       {kServerSectionMarker, kSystemSectionMarker, kConfigSectionMarker}) {
    if (text.find(marker) == std::string::npos)
      continue;
    JsonPtr section = ParseSection(text, marker);
    if (!cJSON_IsObject(section.get()))
      return marker.substr(0, marker.size() - 1);  // without the colon
  }
  return {};
}
