// What the simulated terminal's factory configuration looks like from the
// tool's side, for end-to-end tests that read it back and send it again.
#pragma once

#include <string>
#include <vector>

namespace ovtest {

// The members of "data"."config" that "save config" sends for the factory
// configuration of the terminal at 127.0.0.<last>, read back with "update
// config", with the server address and the volume changed.
inline std::vector<std::string> FactoryConfigMembers(const std::string& last,
                                                     const std::string& serverIp, int volume) {
  return {
      "\"server_port\":\t8080",
      "\"server_ip\":\t\"" + serverIp + "\"",
      "\"3rd_record_url\":\t\"\"",
      "\"autogetip\":\t1",
      "\"dev_name\":\t\"OV Terminal 127.0.0." + last + "\"",
      "\"fire_alarm\":\t0",
      "\"prevent_demolition\":\t0",
      "\"low_power\":\t1",
      "\"pass_image_switch\":\t1",
      "\"pass_record_switch\":\t1",
      "\"recognition_switch\":\t1",
      "\"ic_pass_record\":\t1",
      "\"register_code_switch\":\t0",
      "\"mask_flag\":\t0",
      "\"set_config_by_qr_switch\":\t0",
      "\"device_music_size\":\t" + std::to_string(volume),
      "\"name_display_keep_time\":\t3000",
      "\"ic_read_type\":\t0",
      "\"low_power_trigger_time\":\t30",
      "\"open_door_type\":\t0",
      "\"camera_detect_type\":\t0",
      "\"live_type\":\t0",
      "\"stranger_switch\":\t1",
      "\"upload_image_type\":\t2",
  };
}

}  // namespace ovtest
