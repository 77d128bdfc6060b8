// The member names of the defaults file, spelled once for the code that reads
// the file at start-up and the code that stores the configuration page into it.
// The spellings are the file's own, misspellings included: files in use hold them.
#pragma once

namespace settings_key {

// The configuration page's fields: read at start-up, and all but the mask
// prompt stored by "set config".
inline constexpr const char* kDeviceName = "edit_device_name";
inline constexpr const char* kServerIp = "edit_server_ip";
inline constexpr const char* kServerPort = "edit_server_port";
inline constexpr const char* kDeviceIp = "edit_device_ip";
inline constexpr const char* kNetmask = "edit_device_netmask";
inline constexpr const char* kGateway = "edit_device_gateway";
inline constexpr const char* kDns1 = "edit_device_dns1";
inline constexpr const char* kDns2 = "edit_device_dns2";
inline constexpr const char* kVolume = "edit_device_music_size";
inline constexpr const char* kLowPowerTriggerTime = "edit_low_power_trigger_time";
inline constexpr const char* kNameDisplayKeepTime = "edit_name_display_keep_time";
inline constexpr const char* kIcReadType = "edit_ic_device_type";
inline constexpr const char* kTempWarningValue = "edit_temp_warning_value";
inline constexpr const char* kRecordUrl = "edit_3rd_record_url";
inline constexpr const char* kMaskPrompt = "edit_mask_prompt";
inline constexpr const char* kAutoIp = "checkbox_auto_ip";
inline constexpr const char* kStaticIp = "checkbox_static_ip";
inline constexpr const char* kResetDevice = "checkbox_reset_device";
inline constexpr const char* kRecordWithoutImage = "checkbox_record_without_image";
inline constexpr const char* kPreventDemolition = "checkbox_prevent_demolition";
inline constexpr const char* kIcPassRecord = "checkbox_ic_pass_record";
inline constexpr const char* kFireAlarm = "checkbox_fire_alarm";
inline constexpr const char* kPassRecordSwitch = "checkbox_pass_record_switch";
inline constexpr const char* kLowPower = "checkbox_low_power";
inline constexpr const char* kRecognitionSwitch = "checkbox_recognition_switch";
inline constexpr const char* kRegisterCodeSwitch = "checkbox_register_code_switch";
inline constexpr const char* kSetConfigByQr = "checkbox_set_config_by_qr_switch";
inline constexpr const char* kMaskFlag = "checkbox_mask_flag_switch";
inline constexpr const char* kLiveDetection = "listbox_index_config_live";
inline constexpr const char* kStrangerAlert = "listbox_index_config_stranger";
inline constexpr const char* kTimezone = "listbox_index_timezone";
// Holds the open door type's value, not its list position.
inline constexpr const char* kOpenDoorType = "listbox_index_open_door_type";
inline constexpr const char* kRecordImageType = "listbox_record_image_type";

// Read at start-up only: the window's shape and the other pages' values.
inline constexpr const char* kSimpleMode = "simple_model";
inline constexpr const char* kLiveDetectionDebugItems = "combo_live_debug";
inline constexpr const char* kTerminalAddress = "edit_connect_addr";
inline constexpr const char* kAdapterInterface = "listbox_index_protocol_3rd";
inline constexpr const char* kAdapterProtocol = "radio_index_protocol";
inline constexpr const char* kLanguageTab = "ui_language";
inline constexpr const char* kTerminalsTab = "ui_device_info";
inline constexpr const char* kAdapterTab = "ui_proto_config";
inline constexpr const char* kDebugTab = "ui_debug";
inline constexpr const char* kAdapterF800Radio = "ui_raido_adapter_zaza_f800";
inline constexpr const char* kAdapterServerRadio = "ui_raido_adapter_json";
inline constexpr const char* kAdapterMasterRadio = "ui_raido_adapter_master";
inline constexpr const char* kAdapterBimawenRadio = "ui_raido_adapter_zaviza_bimawen";
inline constexpr const char* kClipboardPrefix = "clipboard_before_sn_string";
inline constexpr const char* kClipboardSuffix = "clipboard_after_sn_string";
inline constexpr const char* kLanguageSlot1Caption = "radio_buttion_language_zh_display";
inline constexpr const char* kLanguageSlot2Caption = "radio_buttion_language_2rd_display";
inline constexpr const char* kLanguageSlot3Caption = "radio_buttion_language_3rd_display";

}  // namespace settings_key
