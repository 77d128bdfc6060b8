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

// The form file get-config writes for the factory configuration of the
// simulated terminal at address (its name is "OV Terminal " and the address):
// automatic address, so no network texts are stored.
inline std::string FactoryDefaultsForm(const std::string& address) {
  return "{\n"
         "\t\"checkbox_reset_device\":\t0,\n"
         "\t\"checkbox_record_without_image\":\t0,\n"
         "\t\"checkbox_prevent_demolition\":\t0,\n"
         "\t\"checkbox_ic_pass_record\":\t1,\n"
         "\t\"checkbox_fire_alarm\":\t0,\n"
         "\t\"checkbox_pass_record_switch\":\t1,\n"
         "\t\"checkbox_low_power\":\t1,\n"
         "\t\"checkbox_recognition_switch\":\t1,\n"
         "\t\"checkbox_register_code_switch\":\t0,\n"
         "\t\"checkbox_set_config_by_qr_switch\":\t0,\n"
         "\t\"checkbox_mask_flag_switch\":\t0,\n"
         "\t\"edit_device_name\":\t\"OV Terminal " +
         address +
         "\",\n"
         "\t\"edit_device_music_size\":\t\"80\",\n"
         "\t\"listbox_index_config_live\":\t2,\n"
         "\t\"listbox_index_config_stranger\":\t2,\n"
         "\t\"edit_low_power_trigger_time\":\t\"30\",\n"
         "\t\"edit_name_display_keep_time\":\t\"3000\",\n"
         "\t\"edit_ic_device_type\":\t\"0\",\n"
         "\t\"listbox_index_timezone\":\t-1,\n"
         "\t\"listbox_index_open_door_type\":\t0,\n"
         "\t\"edit_temp_warning_value\":\t\"\",\n"
         "\t\"listbox_record_image_type\":\t2,\n"
         "\t\"edit_server_ip\":\t\"192.168.1.100\",\n"
         "\t\"edit_server_port\":\t\"8080\",\n"
         "\t\"checkbox_auto_ip\":\t1,\n"
         "\t\"checkbox_static_ip\":\t0,\n"
         "\t\"edit_3rd_record_url\":\t\"\"\n"
         "}\n";
}

}  // namespace ovtest
