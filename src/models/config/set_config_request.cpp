#include "models/config/set_config_request.h"

#include <string>
#include <utility>

#include "resources/language_tables.h"

namespace {

constexpr const char* kSetConfigRequestType = "set_config_req";

// cJSON leaves an item it could not attach (no memory for the key) to the
// caller; it is dropped here, so a request short of memory loses members but
// never leaks them.
void Attach(cJSON* object, const char* name, cJSON* item) {
  if (!cJSON_AddItemToObject(object, name, item))
    cJSON_Delete(item);
}

void AddNumber(cJSON* object, const char* name, double value) {
  Attach(object, name, cJSON_CreateNumber(value));
}

void AddString(cJSON* object, const char* name, const std::string& value) {
  Attach(object, name, cJSON_CreateString(value.c_str()));
}

void AddSwitch(cJSON* object, const char* name, bool on) {
  AddNumber(object, name, on ? 1 : 0);
}

// Optional numbers go out only when their field held one.
void AddIfSet(cJSON* object, const char* name, int value) {
  if (value != kUnsetNumber)
    AddNumber(object, name, value);
}

// The server and the terminal's own address: sent in every mode.
void AddNetworkMembers(cJSON* config, const ConfigForm& form, const ValidatedConfig& values) {
  AddNumber(config, "server_port", values.serverPort);
  AddString(config, "server_ip", values.serverIp);
  AddString(config, "3rd_record_url", values.recordUrl);
  AddSwitch(config, "autogetip", form.autoIp);
  if (form.autoIp)
    return;
  // The address always goes out here (validation has checked it); the others
  // only when filled in.
  AddString(config, "ip", values.deviceIp);
  const std::pair<const char*, const std::string*> optional[] = {
      {"netmask", &values.netmask},
      {"gateway", &values.gateway},
      {"dns1", &values.dns1},
      {"dns2", &values.dns2},
  };
  for (const auto& [name, text] : optional) {
    if (!text->empty())
      AddString(config, name, *text);
  }
}

void AddFunctionMembers(cJSON* config, const ConfigForm& form, const ValidatedConfig& values) {
  AddString(config, "dev_name", values.deviceName);
  // A reset is an action, not a setting: there is no "dev_reset" 0.
  if (form.resetDevice)
    AddNumber(config, "dev_reset", 1);
  AddSwitch(config, "fire_alarm", form.fireAlarm);
  AddSwitch(config, "prevent_demolition", form.preventDemolition);
  AddSwitch(config, "low_power", form.lowPower);
  // The box says "without picture"; the terminal's switch says "with picture".
  AddSwitch(config, "pass_image_switch", !form.recordWithoutImage);
  AddSwitch(config, "pass_record_switch", form.passRecordSwitch);
  AddSwitch(config, "recognition_switch", form.recognitionSwitch);
  AddSwitch(config, "ic_pass_record", form.icPassRecord);
  AddSwitch(config, "register_code_switch", form.registerCodeSwitch);
  // The terminal's mask detection mode 2 is the one this box stands for.
  AddNumber(config, "mask_flag", form.maskFlag ? 2 : 0);
  AddSwitch(config, "set_config_by_qr_switch", form.setConfigByQr);
}

void AddParameterMembers(cJSON* config, const ConfigForm& form, const ValidatedConfig& values) {
  AddIfSet(config, "device_music_size", values.volume);
  AddIfSet(config, "name_display_keep_time", values.nameDisplayKeepTime);
  AddIfSet(config, "ic_read_type", values.icReadType);
  AddIfSet(config, "low_power_trigger_time", values.lowPowerTriggerTime);
  AddIfSet(config, "open_door_type", values.openDoorType);
  // A threshold of 0 leaves the terminal's own threshold alone.
  if (values.tempWarningValue > 0.0)
    AddNumber(config, "temp_warning_value", values.tempWarningValue);

  // Index 0 of the three option lists is "default": the terminal keeps its value.
  const int live = form.liveDetectionIndex;
  if (live == 1) {
    AddNumber(config, "camera_detect_type", 1);
  } else if (live >= 2 && live <= 6) {
    AddNumber(config, "camera_detect_type", 0);
    AddNumber(config, "live_type", live - 2);
  }
  if (form.strangerAlertIndex == 1 || form.strangerAlertIndex == 2)
    AddNumber(config, "stranger_switch", form.strangerAlertIndex - 1);
  // The item's text is the offset in hours; the items are ASCII, so their
  // code-page form is the text itself.
  if (form.timezoneIndex >= 0 && form.timezoneIndex < static_cast<int>(kTimezoneItemCount))
    AddNumber(config, "timezone", ReadInteger(TimezoneItems[form.timezoneIndex]));
  if (form.recordImageTypeIndex >= 1 && form.recordImageTypeIndex <= 3)
    AddNumber(config, "upload_image_type", form.recordImageTypeIndex);
}

}  // namespace

JsonPtr BuildSetConfigRequest(const ConfigForm& form, const ValidatedConfig& values,
                              bool simpleMode, SequenceCounter& counter) {
  // The body objects come first, so the counter moves only for a request that
  // can actually be built.
  JsonPtr config(cJSON_CreateObject());
  if (!config)
    return nullptr;
  JsonPtr data(cJSON_CreateObject());
  if (!data)
    return nullptr;
  JsonPtr request = CreateRequestEnvelope(kSetConfigRequestType, counter);
  if (!request)
    return nullptr;

  AddNetworkMembers(config.get(), form, values);
  // The simplified edition only ever touches the server and the network.
  if (!simpleMode) {
    AddFunctionMembers(config.get(), form, values);
    AddParameterMembers(config.get(), form, values);
  }

  Attach(data.get(), "config", config.release());
  Attach(request.get(), "data", data.release());
  return request;
}
