#include "models/settings/settings_file.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "models/settings/settings_keys.h"
#include "resources/language_tables.h"
#include "session/request.h"
#include "support/file_replace.h"
#include "support/text_encoding.h"

namespace {

using namespace config_page;

// The check boxes of the page's function group, in the order "set config"
// stores them.
struct CheckBoxMember {
  const char* key;
  bool ConfigForm::*box;
};
constexpr CheckBoxMember kFunctionCheckBoxes[] = {
    {settings_key::kResetDevice, &ConfigForm::resetDevice},
    {settings_key::kRecordWithoutImage, &ConfigForm::recordWithoutImage},
    {settings_key::kPreventDemolition, &ConfigForm::preventDemolition},
    {settings_key::kIcPassRecord, &ConfigForm::icPassRecord},
    {settings_key::kFireAlarm, &ConfigForm::fireAlarm},
    {settings_key::kPassRecordSwitch, &ConfigForm::passRecordSwitch},
    {settings_key::kLowPower, &ConfigForm::lowPower},
    {settings_key::kRecognitionSwitch, &ConfigForm::recognitionSwitch},
    {settings_key::kRegisterCodeSwitch, &ConfigForm::registerCodeSwitch},
    {settings_key::kSetConfigByQr, &ConfigForm::setConfigByQr},
    {settings_key::kMaskFlag, &ConfigForm::maskFlag},
};

// The terminal's own address fields, in the order "set config" stores them.
struct TextMember {
  const char* key;
  std::u16string ConfigForm::*text;
};
constexpr TextMember kDeviceAddressTexts[] = {
    {settings_key::kDeviceIp, &ConfigForm::deviceIp},
    {settings_key::kNetmask, &ConfigForm::netmask},
    {settings_key::kGateway, &ConfigForm::gateway},
    {settings_key::kDns1, &ConfigForm::dns1},
    {settings_key::kDns2, &ConfigForm::dns2},
};

// The integer reading of a member.
int IntegerValue(const cJSON* item) {
  if (cJSON_IsTrue(item))
    return 1;
  if (!cJSON_IsNumber(item))
    return 0;
  const double value = item->valuedouble;
  if (std::isnan(value))
    return 0;
  if (value >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (value <= static_cast<double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(value);  // truncates toward zero
}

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
      length = 2;
      codePoint = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      length = 3;
      codePoint = byte & 0x0F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      length = 4;
      codePoint = byte & 0x07;
    } else {
      return false;
    }
    if (i + length > bytes.size())
      return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80)
        return false;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

class DefaultsReader {
 public:
  explicit DefaultsReader(const cJSON* root) : root_(root) {}

  // cJSON_GetObjectItem matches names without regard to case and returns the first.
  const cJSON* Find(const char* key) const { return cJSON_GetObjectItem(root_, key); }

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
  if (value < 0 || value > 12)
    return std::nullopt;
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

  if (auto value = file.Integer(settings_key::kSimpleMode))
    state.simpleMode = *value;
  if (auto value = file.Integer(settings_key::kLiveDetectionDebugItems); value && *value != 0)
    form.liveDetectionDebugItems = true;
  file.ReadText(settings_key::kTerminalAddress, state.terminalAddress);

  // The tool stores the name in UTF-8; a name edited by hand in the system code
  // page is not valid UTF-8 as a rule, and is read the old way.
  if (auto name = file.Bytes(settings_key::kDeviceName)) {
    form.deviceName = AnsiToWide(*name);
    if (IsValidUtf8(*name)) {
      // Should the conversion fail all the same, the code-page reading stands.
      if (auto utf8Name = TryUtf8ToWide(*name))
        form.deviceName = std::move(*utf8Name);
    }
  }
  if (auto serverIp = file.Text(settings_key::kServerIp)) {
    form.serverIp = *serverIp;
    state.terminals.serverIp = *serverIp;
  }
  for (const auto& [key, text] : kDeviceAddressTexts)
    file.ReadText(key, form.*text);
  if (auto serverPort = file.Text(settings_key::kServerPort)) {
    form.serverPort = *serverPort;
    state.terminals.serverPort = *serverPort;
  }
  file.ReadText(settings_key::kVolume, form.volume);
  file.ReadText(settings_key::kLowPowerTriggerTime, form.lowPowerTriggerTime);
  file.ReadText(settings_key::kNameDisplayKeepTime, form.nameDisplayKeepTime);
  file.ReadText(settings_key::kIcReadType, form.icReadType);
  file.ReadCheck(settings_key::kStaticIp, form.staticIp);
  file.ReadText(settings_key::kTempWarningValue, form.tempWarningValue);
  if (auto value = file.Integer(settings_key::kOpenDoorType)) {
    if (auto position = OpenDoorTypePosition(*value)) {
      form.openDoorTypeIndex = *position;
      form.openDoorTypeText = *position == kNoSelection
                                  ? std::u16string()
                                  : Utf8ToWide(OpenDoorTypeItems[languageIndex][*position]);
    }
  }
  file.ReadText(settings_key::kRecordUrl, form.recordUrl);
  file.ReadText(settings_key::kMaskPrompt, form.maskPrompt);
  // These three are on unless a readable file says otherwise.
  form.lowPower = true;
  form.passRecordSwitch = true;
  form.recognitionSwitch = true;
  for (const auto& [key, box] : kFunctionCheckBoxes)
    file.ReadCheck(key, form.*box);
  if (auto value = file.Integer(settings_key::kAutoIp)) {
    form.autoIp = *value != 0;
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
  if (auto value = file.Integer(settings_key::kStrangerAlert);
      value && *value >= 0 && *value <= 2) {
    form.strangerAlertIndex = *value;
  }
  if (auto value = file.Integer(settings_key::kLiveDetection);
      value && *value >= 0 && *value <= 6) {
    // Without the extra items the list is shorter and is left without a selection.
    form.liveDetectionIndex = *value < form.LiveDetectionItemCount() ? *value : kNoSelection;
  }
  if (auto value = file.Integer(settings_key::kAdapterInterface);
      value && (*value == 0 || *value == 1)) {
    state.adapter.interfaceIndex = *value;
  }
  if (auto value = file.Integer(settings_key::kTimezone)) {
    form.timezoneIndex =
        (*value >= 0 && *value < static_cast<int>(kTimezoneItemCount)) ? *value : kNoSelection;
  }
  if (auto value = file.Integer(settings_key::kRecordImageType);
      value && *value >= 0 && *value <= 3) {
    form.recordImageTypeIndex = *value;
  }
  if (auto value = file.Integer(settings_key::kAdapterProtocol);
      value && *value >= 1 && *value <= 4) {
    state.adapter.protocolIndex = *value - 1;
  }

  const std::pair<const char*, OptionalTab> tabs[] = {
      {settings_key::kLanguageTab, OptionalTab::Language},
      {settings_key::kTerminalsTab, OptionalTab::Terminals},
      {settings_key::kAdapterTab, OptionalTab::Adapter},
      {settings_key::kDebugTab, OptionalTab::Debug}};
  for (const auto& [key, tab] : tabs) {
    if (file.Integer(key) == 1)
      state.extraTabs.push_back(tab);
  }

  // With a readable file each of these radio buttons is hidden unless switched on.
  const std::pair<const char*, int> radios[] = {
      {settings_key::kAdapterF800Radio, adapter_page::IDC_PROTO_F800},
      {settings_key::kAdapterServerRadio, adapter_page::IDC_PROTO_SERVER},
      {settings_key::kAdapterMasterRadio, adapter_page::IDC_PROTO_MASTER},
      {settings_key::kAdapterBimawenRadio, adapter_page::IDC_PROTO_BIMAWEN}};
  for (const auto& [key, id] : radios)
    state.adapter.radioVisibility[id] = file.Integer(key) == 1;

  if (auto prefix = file.Bytes(settings_key::kClipboardPrefix)) {
    state.terminals.clipboardPrefix = std::string(CutAnsiText(*prefix, kClipboardAffixBytes));
  }
  if (auto suffix = file.Bytes(settings_key::kClipboardSuffix)) {
    state.terminals.clipboardSuffix = std::string(CutAnsiText(*suffix, kClipboardAffixBytes));
  }
  const char* const slotKeys[] = {settings_key::kLanguageSlot1Caption,
                                  settings_key::kLanguageSlot2Caption,
                                  settings_key::kLanguageSlot3Caption};
  for (size_t i = 0; i < 3; ++i) {
    if (auto caption = file.Text(slotKeys[i]); caption && !caption->empty()) {
      state.language.slotCaptions[i] = *caption;
    }
  }
}

std::string DefaultsLoadResult::Reason() const {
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
  result.file.bytes = std::string();
  result.jsonObject = cJSON_IsObject(root.get());
  if (result.jsonObject)
    ApplyDefaults(root.get(), languageIndex, state);
  return result;
}

// ---------------------------------------------------------------- storing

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
  namespace key = settings_key;
  if (!cJSON_IsObject(object))
    return false;
  bool ok = true;
  for (const auto& [name, box] : kFunctionCheckBoxes)
    ok &= StoreNumber(object, name, Checked(form.*box));
  // The terminal name is the one text kept in UTF-8: the terminal shows it as such.
  ok &= StoreText(object, key::kDeviceName,
                  WideToUtf8(CutWideText(form.deviceName, kParameterFieldChars)));
  ok &= StoreText(object, key::kVolume, ConvertedField(form.volume, kParameterFieldChars));
  ok &= StoreNumber(object, key::kLiveDetection, form.liveDetectionIndex);
  ok &= StoreNumber(object, key::kStrangerAlert, form.strangerAlertIndex);
  ok &= StoreText(object, key::kLowPowerTriggerTime,
                  ConvertedField(form.lowPowerTriggerTime, kParameterFieldChars));
  ok &= StoreText(object, key::kNameDisplayKeepTime,
                  ConvertedField(form.nameDisplayKeepTime, kParameterFieldChars));
  ok &= StoreText(object, key::kIcReadType, ConvertedField(form.icReadType, kParameterFieldChars));
  ok &= StoreNumber(object, key::kTimezone, form.timezoneIndex);
  // The value, not the index: a typed number has no item of its own.
  ok &= StoreNumber(object, key::kOpenDoorType, openDoorTypeValue);
  ok &= StoreText(object, key::kTempWarningValue,
                  ConvertedField(form.tempWarningValue, kParameterFieldChars));
  ok &= StoreNumber(object, key::kRecordImageType, form.recordImageTypeIndex);
  ok &= StoreText(object, key::kServerIp, ConvertedField(form.serverIp, kAddressFieldChars));
  ok &= StoreText(object, key::kServerPort, ConvertedField(form.serverPort, kPortFieldChars));
  ok &= StoreNumber(object, key::kAutoIp, Checked(form.autoIp));
  ok &= StoreNumber(object, key::kStaticIp, Checked(form.staticIp));
  // The fields are in use, checked and sent, unless the automatic address is
  // chosen: also before either box was ever ticked, so the address sent is
  // the one stored. With the automatic address the stored ones stay for the
  // day a static one is chosen again.
  if (form.staticIp || !form.autoIp) {
    for (const auto& [name, text] : kDeviceAddressTexts)
      ok &= StoreText(object, name, ConvertedField(form.*text, kAddressFieldChars));
  }
  ok &= StoreText(object, key::kRecordUrl, ConvertedField(form.recordUrl, kLongFieldChars));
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
