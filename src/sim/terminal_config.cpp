/*
 * Keeps a terminal's configuration in a hash map keyed by lower-case name, each entry holding its
 * cJSON value and a precomputed byte cost, with Store keeping a running total in step. The
 * constructor loads the factory set through ResetToFactory and records each entry's cost, so Apply
 * can check a reset-then-merge request against the bounds without touching the map. Apply reduces
 * the request to the last member of each name, works out the resulting name count and bytes, and
 * refuses the whole request if either bound is passed; only then does it reset and store. The dump
 * sections look each reported key up through Find and print one compact JSON object, and
 * allocation failures throw std::bad_alloc.
 */
#include "sim/terminal_config.h"

#include <cctype>
#include <cstdio>
#include <new>
#include <span>
#include <string>
#include <utility>

namespace ovsim {
namespace {

// A dump key and the request member it reports.
struct DumpKey {
  const char* dump_name;
  const char* request_name;
};

// Section() walks these in order, so a dump lists the present keys in this order and leaves out
// keys that are not stored.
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

// Takes ownership of item: a null item (failed creation) or a failed add frees it and throws
// bad_alloc, so no detached item is left behind.
void AddOrThrow(cJSON* object, const char* name, cJSON* item) {
  if (item == nullptr || !cJSON_AddItemToObject(object, name, item)) {
    cJSON_Delete(item);
    throw std::bad_alloc();
  }
}

// Turns a null result of a cJSON creation call into bad_alloc before it is wrapped.
JsonPtr OrThrow(cJSON* item) {
  if (item == nullptr)
    throw std::bad_alloc();
  return JsonPtr(item);
}

// A null name becomes the empty string, which Apply skips; the unsigned char cast keeps tolower
// defined for bytes above 127.
std::string LowerCase(const char* text) {
  std::string lower(text != nullptr ? text : "");
  for (char& c : lower)
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Bookkeeping of one stored entry beyond its name and printed value: the hash
// node, the key string and the allocations around them.
constexpr size_t kEntryOverheadBytes = 64;

// Counts the item and every descendant recursively, e.g. {"a":[1,2]} counts 4: the object, the
// array and two numbers.
size_t CountItems(const cJSON* item) {
  size_t count = 1;
  for (const cJSON* child = item->child; child != nullptr; child = child->next)
    count += CountItems(child);
  return count;
}

// What storing value under name costs, as TerminalConfig::StoredBytes() counts it.
// The printed length is what a dump holding the value sends.
size_t EntryBytes(const std::string& name, const cJSON& value) {
  // For a scalar stored under "ip" this is 2, plus the printed length, plus one sizeof(cJSON),
  // plus 64.
  return name.size() + PrintCompact(&value).size() + CountItems(&value) * sizeof(cJSON) +
         kEntryOverheadBytes;
}

// Non-zero numbers and true count as "on", like the terminal's own switches.
bool IsOn(const cJSON* item) {
  return (cJSON_IsNumber(item) && item->valuedouble != 0) || cJSON_IsTrue(item);
}

std::string Section(const char* marker, const TerminalConfig& config,
                    std::span<const DumpKey> keys) {
  JsonPtr object(cJSON_CreateObject());
  if (object == nullptr)
    throw std::bad_alloc();
  for (const DumpKey& key : keys) {
    // Looks values up by request name, so set_lamp reports whatever low_power holds, of any type.
    const cJSON* value = config.Find(key.request_name);
    if (value != nullptr)
      AddOrThrow(object.get(), key.dump_name, cJSON_Duplicate(value, true));
  }
  // One separator character after the colon: the tool reads the value from the
  // second character on.
  return std::string(marker) + " " + PrintCompact(object.get());
}

}  // namespace

// ResetToFactory must run first: the recorded per-name costs and total are the baseline Apply uses
// when a request resets.
TerminalConfig::TerminalConfig(const TerminalIdentity& identity) : identity_(identity) {
  ResetToFactory();
  for (const auto& [name, entry] : stored_)
    factory_bytes_.emplace(name, entry.bytes);
  factory_total_bytes_ = stored_bytes_;
}

void TerminalConfig::ResetToFactory() {
  // Clearing the map and zeroing the total together keeps stored_bytes_ equal to the sum of the
  // entries' bytes.
  stored_.clear();
  stored_bytes_ = 0;
  Store("server_port", OrThrow(cJSON_CreateNumber(8080)));
  Store("server_ip", OrThrow(cJSON_CreateString("192.168.1.100")));
  Store("3rd_record_url", OrThrow(cJSON_CreateString("")));
  Store("autogetip", OrThrow(cJSON_CreateNumber(1)));
  // ip and dev_name come from the identity, so each terminal's factory values differ.
  Store("ip", OrThrow(cJSON_CreateString(identity_.ip.c_str())));
  Store("netmask", OrThrow(cJSON_CreateString("255.0.0.0")));
  Store("gateway", OrThrow(cJSON_CreateString("127.0.0.1")));
  Store("dns1", OrThrow(cJSON_CreateString("127.0.0.53")));
  Store("dns2", OrThrow(cJSON_CreateString("127.0.0.1")));
  Store("dev_name", OrThrow(cJSON_CreateString(identity_.factory_name.c_str())));
  for (const FactoryNumber& number : kFactorySwitches)
    Store(number.name, OrThrow(cJSON_CreateNumber(number.value)));
}

void TerminalConfig::Store(std::string lower_case_name, JsonPtr value, size_t bytes) {
  auto [it, inserted] = stored_.try_emplace(std::move(lower_case_name));
  // Replacing a name subtracts its old cost before the new one is added, so the total never counts
  // an entry twice.
  if (!inserted)
    stored_bytes_ -= it->second.bytes;
  it->second = Entry{std::move(value), bytes};
  stored_bytes_ += bytes;
}

void TerminalConfig::Store(std::string lower_case_name, JsonPtr value) {
  // The cost is computed while the name is still intact, before it is moved into the other
  // overload.
  const size_t bytes = EntryBytes(lower_case_name, *value);
  Store(std::move(lower_case_name), std::move(value), bytes);
}

bool TerminalConfig::Apply(const cJSON& config, std::string* refusal) {
  // A non-object returns false without setting refusal; only a passed bound sets it.
  if (!cJSON_IsObject(&config))
    return false;
  // cJSON_GetObjectItem matches the name without regard to case, so "DEV_RESET" also resets; every
  // member named dev_reset in any case is skipped below and never stored.
  const bool reset = IsOn(cJSON_GetObjectItem(&config, "dev_reset"));

  // The last member of each name, and what storing it costs. Names are matched
  // without regard to case, like the tool matches what terminals send.
  struct Incoming {
    const cJSON* member;
    size_t bytes;
  };
  std::unordered_map<std::string, Incoming> incoming;
  incoming.reserve(static_cast<size_t>(cJSON_GetArraySize(&config)));
  for (const cJSON* member = config.child; member != nullptr; member = member->next) {
    std::string name = LowerCase(member->string);
    if (name.empty() || name == "dev_reset")
      continue;
    const size_t bytes = EntryBytes(name, *member);
    // A later member replaces an earlier one of the same lower-case name, e.g. {"A":1,"a":2} keeps
    // only a = 2.
    incoming.insert_or_assign(std::move(name), Incoming{member, bytes});
  }

  // What would be stored afterwards, before anything changes.
  size_t names = reset ? factory_bytes_.size() : stored_.size();
  size_t bytes = reset ? factory_total_bytes_ : stored_bytes_;
  for (const auto& [name, entry] : incoming) {
    size_t replaced = 0;
    bool known = false;
    if (reset) {
      const auto found = factory_bytes_.find(name);
      known = found != factory_bytes_.end();
      replaced = known ? found->second : 0;
    } else {
      const auto found = stored_.find(name);
      known = found != stored_.end();
      replaced = known ? found->second.bytes : 0;
    }
    if (!known)
      ++names;
    // Cannot wrap around: replaced is a cost already inside bytes, and each name is seen once
    // because incoming's keys are unique.
    bytes = bytes - replaced + entry.bytes;
  }
  // With 9,999 names stored, a request adding two new names gives 10,001 and is refused without
  // any change.
  if (names > kMaxStoredNames || bytes > kMaxStoredBytes) {
    if (refusal != nullptr) {
      *refusal = names > kMaxStoredNames
                     ? "more than " + std::to_string(kMaxStoredNames) + " names"
                     : "more than " + std::to_string(kMaxStoredBytes) + " bytes";
    }
    return false;
  }

  // Nothing has changed before this point, so a refusal leaves the stored configuration as it was.
  if (reset)
    ResetToFactory();
  // One table growth up front instead of many while the members go in.
  stored_.reserve(names);
  for (auto& [name, entry] : incoming)
    Store(name, OrThrow(cJSON_Duplicate(entry.member, true)), entry.bytes);
  return true;
}

const cJSON* TerminalConfig::Find(const char* request_name) const {
  // The query is lower-cased, so Find("Server_IP") reaches server_ip.
  const auto found = stored_.find(LowerCase(request_name));
  return found == stored_.end() ? nullptr : found->second.value.get();
}

std::string TerminalConfig::ServerUrl() const {
  std::string url = "tcp://";
  const cJSON* ip = Find("server_ip");
  if (cJSON_IsString(ip))
    url += ip->valuestring;
  url += ":";
  const cJSON* port = Find("server_port");
  if (cJSON_IsNumber(port)) {
    url += WholeNumberText(port->valuedouble);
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
  return Section("[CFG_SYS]:", *this, kSysKeys);
}

std::string TerminalConfig::ConfigSection() const {
  return Section("[CFG_CONFIG]:", *this, kConfigKeys);
}

}  // namespace ovsim
