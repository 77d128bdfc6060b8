#include "sim/terminal_config.h"

#include <cctype>
#include <cstdio>
#include <new>
#include <span>

namespace ovsim {
namespace {

// A dump key and the request member it reports.
struct DumpKey {
  const char* dump_name;
  const char* request_name;
};

constexpr DumpKey kSysKeys[] = {
    {"dev_name", "dev_name"},
    {"prevent_demolition", "prevent_demolition"},
    {"fire_alarm", "fire_alarm"},
    {"set_lamp", "low_power"},
    {"set_lamp_time", "low_power_trigger_time"},
};

constexpr DumpKey kConfigKeys[] = {
    {"cfg_autogetip", "autogetip"},
    {"cfg_ip", "ip"},
    {"cfg_netmask", "netmask"},
    {"cfg_gateway", "gateway"},
    {"cfg_dns1", "dns1"},
    {"cfg_dns2", "dns2"},
    {"pass_image_switch", "pass_image_switch"},
    {"pass_record_switch", "pass_record_switch"},
    {"recognition_switch", "recognition_switch"},
    {"ic_pass_record", "ic_pass_record"},
    {"register_code_switch", "register_code_switch"},
    {"device_music_size", "device_music_size"},
    {"ic_read_type", "ic_read_type"},
    {"name_display_keep_time", "name_display_keep_time"},
    {"open_door_type", "open_door_type"},
    {"stranger_switch", "stranger_switch"},
    {"camera_detect_type", "camera_detect_type"},
    {"live_type", "live_type"},
    {"upload_image_type", "upload_image_type"},
    {"mask_flag", "mask_flag"},
};

struct FactoryNumber {
  const char* name;
  double value;
};

// Factory numbers, in the order the tool sends them.
constexpr FactoryNumber kFactorySwitches[] = {
    {"fire_alarm", 0},         {"prevent_demolition", 0},
    {"low_power", 1},          {"pass_image_switch", 1},
    {"pass_record_switch", 1}, {"recognition_switch", 1},
    {"ic_pass_record", 1},     {"register_code_switch", 0},
    {"mask_flag", 0},          {"set_config_by_qr_switch", 0},
    {"device_music_size", 80}, {"name_display_keep_time", 3000},
    {"ic_read_type", 0},       {"low_power_trigger_time", 30},
    {"open_door_type", 0},     {"temp_warning_value", 37.3},
    {"camera_detect_type", 0}, {"live_type", 0},
    {"stranger_switch", 1},    {"timezone", 8},
    {"upload_image_type", 2},
};

void AddOrThrow(cJSON* object, const char* name, cJSON* item) {
  if (item == nullptr || !cJSON_AddItemToObject(object, name, item)) {
    cJSON_Delete(item);
    throw std::bad_alloc();
  }
}

std::string LowerCase(const char* text) {
  std::string lower(text != nullptr ? text : "");
  for (char& c : lower)
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Non-zero numbers and true count as "on", like the terminal's own switches.
bool IsOn(const cJSON* item) {
  return (cJSON_IsNumber(item) && item->valuedouble != 0) || cJSON_IsTrue(item);
}

std::string Section(const char* marker, const cJSON& stored, std::span<const DumpKey> keys) {
  JsonPtr object(cJSON_CreateObject());
  if (object == nullptr)
    throw std::bad_alloc();
  for (const DumpKey& key : keys) {
    const cJSON* value = cJSON_GetObjectItem(&stored, key.request_name);
    if (value != nullptr)
      AddOrThrow(object.get(), key.dump_name, cJSON_Duplicate(value, true));
  }
  // One separator character after the colon: the tool reads the value from the
  // second character on.
  return std::string(marker) + " " + PrintCompact(object.get());
}

}  // namespace

TerminalConfig::TerminalConfig(const TerminalIdentity& identity) : identity_(identity) {
  ResetToFactory();
}

void TerminalConfig::ResetToFactory() {
  JsonPtr factory(cJSON_CreateObject());
  if (factory == nullptr)
    throw std::bad_alloc();
  cJSON* object = factory.get();
  AddOrThrow(object, "server_port", cJSON_CreateNumber(8080));
  AddOrThrow(object, "server_ip", cJSON_CreateString("192.168.1.100"));
  AddOrThrow(object, "3rd_record_url", cJSON_CreateString(""));
  AddOrThrow(object, "autogetip", cJSON_CreateNumber(1));
  AddOrThrow(object, "ip", cJSON_CreateString(identity_.ip.c_str()));
  AddOrThrow(object, "netmask", cJSON_CreateString("255.0.0.0"));
  AddOrThrow(object, "gateway", cJSON_CreateString("127.0.0.1"));
  AddOrThrow(object, "dns1", cJSON_CreateString("127.0.0.53"));
  AddOrThrow(object, "dns2", cJSON_CreateString("127.0.0.1"));
  AddOrThrow(object, "dev_name", cJSON_CreateString(identity_.factory_name.c_str()));
  for (const FactoryNumber& number : kFactorySwitches)
    AddOrThrow(object, number.name, cJSON_CreateNumber(number.value));
  stored_ = std::move(factory);
}

bool TerminalConfig::Apply(const cJSON& config) {
  if (!cJSON_IsObject(&config))
    return false;
  if (IsOn(cJSON_GetObjectItem(&config, "dev_reset")))
    ResetToFactory();

  for (const cJSON* member = config.child; member != nullptr; member = member->next) {
    const std::string name = LowerCase(member->string);
    if (name.empty() || name == "dev_reset")
      continue;
    cJSON* copy = cJSON_Duplicate(member, true);
    if (copy == nullptr)
      throw std::bad_alloc();
    // Names are matched without regard to case, like the tool matches what terminals send.
    const bool stored = cJSON_GetObjectItem(stored_.get(), name.c_str()) != nullptr
                            ? cJSON_ReplaceItemInObject(stored_.get(), name.c_str(), copy)
                            : cJSON_AddItemToObject(stored_.get(), name.c_str(), copy);
    if (!stored) {
      cJSON_Delete(copy);
      throw std::bad_alloc();
    }
  }
  return true;
}

const cJSON* TerminalConfig::Find(const char* request_name) const {
  return cJSON_GetObjectItem(stored_.get(), request_name);
}

std::string TerminalConfig::ServerUrl() const {
  std::string url = "tcp://";
  const cJSON* ip = Find("server_ip");
  if (cJSON_IsString(ip))
    url += ip->valuestring;
  url += ":";
  const cJSON* port = Find("server_port");
  if (cJSON_IsNumber(port)) {
    char digits[32];
    snprintf(digits, sizeof digits, "%.0f", port->valuedouble);
    url += digits;
  } else if (cJSON_IsString(port)) {
    url += port->valuestring;
  }
  return url;
}

std::string TerminalConfig::ServerSection() const {
  JsonPtr object(cJSON_CreateObject());
  if (object == nullptr)
    throw std::bad_alloc();
  AddOrThrow(object.get(), "server_host", cJSON_CreateString(ServerUrl().c_str()));
  return "[CFG_SERVER_IP]: " + PrintCompact(object.get());
}

std::string TerminalConfig::SysSection() const {
  return Section("[CFG_SYS]:", *stored_, kSysKeys);
}

std::string TerminalConfig::ConfigSection() const {
  return Section("[CFG_CONFIG]:", *stored_, kConfigKeys);
}

}  // namespace ovsim
