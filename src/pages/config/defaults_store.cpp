#include "pages/config/defaults_store.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "session/request.h"
#include "support/file_read.h"
#include "support/file_replace.h"
#include "support/text_encoding.h"

namespace {

// Member names compare the way cJSON_GetObjectItem compares them: ASCII letters
// without regard to case, everything else byte for byte.
bool SameKey(const char* a, const char* b) {
  if (a == nullptr || b == nullptr)
    return false;
  for (; *a != '\0' || *b != '\0'; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) !=
        std::tolower(static_cast<unsigned char>(*b))) {
      return false;
    }
  }
  return true;
}

// Puts replacement, named key, where existing stands. The name is given through
// cJSON itself so that cJSON_Delete frees it with the right allocator.
bool ReplaceWithNamed(cJSON* object, cJSON* existing, const char* key, cJSON* replacement) {
  JsonPtr holder(cJSON_CreateObject());
  if (holder == nullptr || !cJSON_AddItemToObject(holder.get(), key, replacement)) {
    cJSON_Delete(replacement);
    return false;
  }
  cJSON_DetachItemViaPointer(holder.get(), replacement);
  if (!cJSON_ReplaceItemViaPointer(object, existing, replacement)) {
    cJSON_Delete(replacement);
    return false;
  }
  return true;
}

// A check box or list: the first member of the name, whatever its type, takes
// the number in place (and the name's spelling from us); else it is appended.
bool StoreNumber(cJSON* object, const char* key, int value) {
  cJSON* number = cJSON_CreateNumber(value);
  if (number == nullptr)
    return false;
  if (cJSON* existing = cJSON_GetObjectItem(object, key))
    return ReplaceWithNamed(object, existing, key, number);
  if (!cJSON_AddItemToObject(object, key, number)) {
    cJSON_Delete(number);
    return false;
  }
  return true;
}

// An edit box: only a string member of the name takes the text; a member of
// another type (a port typed as a number by hand) stays where it is and the
// string is appended after everything. When such a member comes first, the
// string we appended last time is the one replaced, so storing again does not
// add a member each time.
bool StoreText(cJSON* object, const char* key, const std::string& text) {
  cJSON* string = cJSON_CreateString(text.c_str());
  if (string == nullptr)
    return false;
  for (cJSON* member = object->child; member != nullptr; member = member->next) {
    if (cJSON_IsString(member) && SameKey(member->string, key))
      return ReplaceWithNamed(object, member, key, string);
  }
  if (!cJSON_AddItemToObject(object, key, string)) {
    cJSON_Delete(string);
    return false;
  }
  return true;
}

int Checked(bool box) {
  return box ? 1 : 0;
}

// Nothing but white space (and NUL bytes, which the tool writes after the
// object), after an optional UTF-8 byte-order mark: an empty file as an editor
// saves one, with nothing in it to keep.
bool IsBlank(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF")
    text.remove_prefix(3);
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\0')
      return false;
  }
  return true;
}

// The 32 members in their order; false when cJSON ran out of memory and some
// member kept its old value or is missing.
bool UpdateMembers(cJSON* object, const ConfigForm& form, int openDoorTypeValue) {
  if (!cJSON_IsObject(object))
    return false;
  bool ok = true;
  ok &= StoreNumber(object, "checkbox_reset_device", Checked(form.resetDevice));
  ok &= StoreNumber(object, "checkbox_record_without_image", Checked(form.recordWithoutImage));
  ok &= StoreNumber(object, "checkbox_prevent_demolition", Checked(form.preventDemolition));
  ok &= StoreNumber(object, "checkbox_ic_pass_record", Checked(form.icPassRecord));
  ok &= StoreNumber(object, "checkbox_fire_alarm", Checked(form.fireAlarm));
  ok &= StoreNumber(object, "checkbox_pass_record_switch", Checked(form.passRecordSwitch));
  ok &= StoreNumber(object, "checkbox_low_power", Checked(form.lowPower));
  ok &= StoreNumber(object, "checkbox_recognition_switch", Checked(form.recognitionSwitch));
  ok &= StoreNumber(object, "checkbox_register_code_switch", Checked(form.registerCodeSwitch));
  ok &= StoreNumber(object, "checkbox_set_config_by_qr_switch", Checked(form.setConfigByQr));
  ok &= StoreNumber(object, "checkbox_mask_flag_switch", Checked(form.maskFlag));
  // The terminal name is the one text kept in UTF-8: the terminal shows it as such.
  ok &= StoreText(object, "edit_device_name",
                  WideToUtf8(CutWideText(form.deviceName, kParameterFieldChars)));
  ok &= StoreText(object, "edit_device_music_size",
                  ConvertedField(form.volume, kParameterFieldChars));
  ok &= StoreNumber(object, "listbox_index_config_live", form.liveDetectionIndex);
  ok &= StoreNumber(object, "listbox_index_config_stranger", form.strangerAlertIndex);
  ok &= StoreText(object, "edit_low_power_trigger_time",
                  ConvertedField(form.lowPowerTriggerTime, kParameterFieldChars));
  ok &= StoreText(object, "edit_name_display_keep_time",
                  ConvertedField(form.nameDisplayKeepTime, kParameterFieldChars));
  ok &= StoreText(object, "edit_ic_device_type",
                  ConvertedField(form.icReadType, kParameterFieldChars));
  ok &= StoreNumber(object, "listbox_index_timezone", form.timezoneIndex);
  // The value, not the index: a typed number has no item of its own.
  ok &= StoreNumber(object, "listbox_index_open_door_type", openDoorTypeValue);
  ok &= StoreText(object, "edit_temp_warning_value",
                  ConvertedField(form.tempWarningValue, kParameterFieldChars));
  ok &= StoreNumber(object, "listbox_record_image_type", form.recordImageTypeIndex);
  ok &= StoreText(object, "edit_server_ip", ConvertedField(form.serverIp, kAddressFieldChars));
  ok &= StoreText(object, "edit_server_port", ConvertedField(form.serverPort, kPortFieldChars));
  ok &= StoreNumber(object, "checkbox_auto_ip", Checked(form.autoIp));
  ok &= StoreNumber(object, "checkbox_static_ip", Checked(form.staticIp));
  // The fields are in use, checked and sent, unless the automatic address is
  // chosen: also before either box was ever ticked, so the address sent is
  // the one stored. With the automatic address the stored ones stay for the
  // day a static one is chosen again.
  if (form.staticIp || !form.autoIp) {
    ok &= StoreText(object, "edit_device_ip", ConvertedField(form.deviceIp, kAddressFieldChars));
    ok &=
        StoreText(object, "edit_device_netmask", ConvertedField(form.netmask, kAddressFieldChars));
    ok &=
        StoreText(object, "edit_device_gateway", ConvertedField(form.gateway, kAddressFieldChars));
    ok &= StoreText(object, "edit_device_dns1", ConvertedField(form.dns1, kAddressFieldChars));
    ok &= StoreText(object, "edit_device_dns2", ConvertedField(form.dns2, kAddressFieldChars));
  }
  ok &= StoreText(object, "edit_3rd_record_url", ConvertedField(form.recordUrl, kLongFieldChars));
  return ok;
}

}  // namespace

void UpdateDefaultsObject(cJSON* object, const ConfigForm& form, int openDoorTypeValue) {
  UpdateMembers(object, form, openDoorTypeValue);
}

const char* StoreFormDefaults(const ConfigForm& form, const ValidatedConfig& values,
                              const std::string& path) {
  // Opening for writing is the test of a writable file; the tool never creates
  // it. Anything but a regular file (a FIFO, a device, a folder) is refused
  // without waiting on it.
  const FileReadResult file = ReadRegularFile(
      path, static_cast<size_t>(kStoreDefaultsSizeLimit) - 1, FileAccess::ReadWrite);
  if (file.status == FileReadStatus::TooLarge)
    return kStoreDefaultsTooLarge;
  if (!file.Ok())
    return kStoreDefaultsFailure;

  // A file edited by hand that no longer parses (a trailing comma, a missing
  // quote) still holds the user's switches and texts: it is left as it is for
  // the user to mend. Only a file with nothing in it is filled afresh.
  JsonPtr root(cJSON_Parse(file.bytes.c_str()));
  if (!cJSON_IsObject(root.get())) {
    if (!IsBlank(file.bytes))
      return kStoreDefaultsFailure;
    root.reset(cJSON_CreateObject());
  }
  if (root == nullptr)
    return kStoreDefaultsFailure;
  // A file missing some of the form is not written: the old one stays.
  if (!UpdateMembers(root.get(), form, values.openDoorType))
    return kStoreDefaultsFailure;

  char* printed = cJSON_Print(root.get());
  if (printed == nullptr)
    return kStoreDefaultsFailure;
  // The printed text and its NUL, as the tool has always ended the file.
  std::string bytes(printed, strlen(printed) + 1);
  cJSON_free(printed);

  // A link stays a link: the file it points to is the one replaced.
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr)
    return kStoreDefaultsFailure;
  const std::string target(resolved);
  free(resolved);
  return ReplaceFileContent(target, bytes, &file.info, nullptr) ? kStoreDefaultsSuccess
                                                                : kStoreDefaultsFailure;
}
