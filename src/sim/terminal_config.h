// The configuration a simulated terminal stores, and its configuration dump.
//
// The terminal keeps the members of set-config requests under the request's own
// names ("low_power", "server_ip", ...), values exactly as received (type and
// bytes), and starts from the factory configuration below. A set-config request
// merges its members into what is stored; "dev_reset" with a non-zero value first
// restores the factory configuration and is not stored itself. Names are matched
// without regard to case (stored in lower case), and a later member wins over an
// earlier one of the same name. Storing takes time in proportion to the request's
// members, whatever is stored already: requests with 100,000 members must not
// stall the other terminals and connections of the process.
//
// Factory configuration, in request names:
//   server_ip "192.168.1.100", server_port 8080, 3rd_record_url "",
//   autogetip 1, ip <the terminal's address>, netmask "255.0.0.0", gateway "127.0.0.1",
//   dns1 "127.0.0.53", dns2 "127.0.0.1", dev_name "OV Terminal <address>",
//   fire_alarm 0, prevent_demolition 0, low_power 1, pass_image_switch 1,
//   pass_record_switch 1, recognition_switch 1, ic_pass_record 1, register_code_switch 0,
//   mask_flag 0, set_config_by_qr_switch 0, device_music_size 80,
//   name_display_keep_time 3000, ic_read_type 0, low_power_trigger_time 30,
//   open_door_type 0, temp_warning_value 37.3, camera_detect_type 0, live_type 0,
//   stranger_switch 1, timezone 8, upload_image_type 2
//
// The dump has three sections, each a marker, one blank and a one-line JSON object:
//   [CFG_SERVER_IP]: {"server_host":"tcp://<server_ip>:<server_port>"}
//   [CFG_SYS]:       dev_name, prevent_demolition, fire_alarm, set_lamp (= low_power),
//                    set_lamp_time (= low_power_trigger_time)
//   [CFG_CONFIG]:    cfg_autogetip, cfg_ip, cfg_netmask, cfg_gateway, cfg_dns1, cfg_dns2
//                    (= autogetip, ip, netmask, gateway, dns1, dns2), pass_image_switch,
//                    pass_record_switch, recognition_switch, ic_pass_record,
//                    register_code_switch, device_music_size, ic_read_type,
//                    name_display_keep_time, open_door_type, stranger_switch,
//                    camera_detect_type, live_type, upload_image_type, mask_flag
// Members the terminal stores but does not report (timezone, temp_warning_value,
// 3rd_record_url, set_config_by_qr_switch and unknown ones) stay out of the dump.
//
// What is stored is bounded, whatever peers send: at most kMaxStoredNames names
// and kMaxStoredBytes bytes as StoredBytes() counts them. A request that would
// pass either bound is refused as a whole and changes nothing; names already
// stored can still be given new values that fit.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "sim/json_util.h"
#include "sim/terminal_identity.h"

namespace ovsim {

class TerminalConfig {
 public:
  explicit TerminalConfig(const TerminalIdentity& identity);

  static constexpr size_t kMaxStoredNames = 10000;
  static constexpr size_t kMaxStoredBytes = size_t{2} << 20;

  void ResetToFactory();

  // Merges the members of a set-config request's "data"."config" object.
  // Returns false (and changes nothing) when config is not an object or the
  // result would pass a bound; *refusal then says which ("more than 10000 names").
  bool Apply(const cJSON& config, std::string* refusal = nullptr);

  // What is stored: names, and bytes counted as each name, its value printed on
  // one line, a cJSON item per value and a fixed cost per entry.
  size_t StoredNames() const { return stored_.size(); }
  size_t StoredBytes() const { return stored_bytes_; }

  // "tcp://192.168.1.100:8080": where the terminal reports to.
  std::string ServerUrl() const;

  std::string ServerSection() const;  // "[CFG_SERVER_IP]: {...}"
  std::string SysSection() const;     // "[CFG_SYS]: {...}"
  std::string ConfigSection() const;  // "[CFG_CONFIG]: {...}"

  // The stored value of a request member (any case), or nullptr.
  const cJSON* Find(const char* request_name) const;

 private:
  struct Entry {
    JsonPtr value;
    size_t bytes = 0;  // as StoredBytes() counts it, name included
  };

  void Store(std::string lower_case_name, JsonPtr value, size_t bytes);
  void Store(std::string lower_case_name, JsonPtr value);

  const TerminalIdentity& identity_;
  // By lower-case name: one hash lookup per member, where a cJSON object is a list
  // that every lookup walks.
  std::unordered_map<std::string, Entry> stored_;
  size_t stored_bytes_ = 0;
  // The factory configuration's bytes by name, for a request that resets first.
  std::unordered_map<std::string, size_t> factory_bytes_;
  size_t factory_total_bytes_ = 0;
};

}  // namespace ovsim
