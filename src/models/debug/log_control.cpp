/*
 * Builds the debug page's logging requests, each a "core_debug" or "adapter_debug" envelope with
 * seq 0, and sends them through the session for the checked targets. The tag field and the chosen
 * log file path are checked before they are used: the tag against the code page, the path against
 * the slot length and the file's type.
 */
#include "models/debug/log_control.h"

#include "session/device_session.h"
#include "support/file_replace.h"
#include "support/text_encoding.h"

const char* DebugRequestType(LogTarget target) {
  return target == LogTarget::Core ? kCoreDebugType : kAdapterDebugType;
}

JsonPtr BuildLogStreamRequest(LogTarget target, bool open) {
  JsonPtr request = CreateRequestEnvelope(DebugRequestType(target), kDebugRequestSeq);
  if (request)
    AddMember(request.get(), "cmd", cJSON_CreateString(open ? kOpenLogcat : kCloseLogcat));
  return request;
}

JsonPtr BuildTagRequest(LogTarget target, std::string_view tag, bool on) {
  JsonPtr request = CreateRequestEnvelope(DebugRequestType(target), kDebugRequestSeq);
  JsonPtr data(cJSON_CreateObject());
  // If either object is missing, its JsonPtr frees the other and nothing is built.
  if (!request || !data)
    return nullptr;
  const std::string tagText(tag);
  // The inner object is complete before it becomes the last member.
  AddMember(data.get(), "tag", cJSON_CreateString(tagText.c_str()));
  AddMember(data.get(), "switch", cJSON_CreateNumber(on ? 1 : 0));
  AddMember(request.get(), "cmd", cJSON_CreateString(kSetTag));
  AddMember(request.get(), "data", data.release());
  return request;
}

void UpdateLogObjects(DeviceSession& session, LogTargets targets) {
  if (!session.HasConnection()) {
    session.Log(kLogNotConnected);
    return;
  }
  // Each step pairs a target with its box and the label logged after its send.
  const struct {
    LogTarget target;
    bool checked;
    const char* label;
  } steps[] = {
      {LogTarget::Core, targets.core, "\ncore:"},
      {LogTarget::Adapter, targets.adapter, "\nadapter:"},
  };
  // Core goes before adapter, and an unchecked target still gets "close_logcat".
  for (const auto& step : steps) {
    JsonPtr request = BuildLogStreamRequest(step.target, step.checked);
    if (!request)
      continue;
    SendRequest(session, request.get());
    session.Log(step.label);
    session.Log(step.checked ? kOpenLogcat : kCloseLogcat);
  }
}

std::optional<UnwritableCharacter> CheckTagField(std::u16string_view tagField) {
  return FirstUnwritableCharacter(CutWideText(tagField, kTagFieldCharacters),
                                  TextDestination::CodePage);
}

void SwitchLogTag(DeviceSession& session, LogTargets targets, std::u16string_view tagField,
                  bool on) {
  // The tag is checked before the connection, so a refused tag never logs "not connected".
  if (CheckTagField(tagField))
    return;
  if (!session.HasConnection()) {
    session.Log(kLogNotConnected);
    return;
  }
  // Converted once and reused for both targets.
  const std::string tag = WideToAnsi(CutWideText(tagField, kTagFieldCharacters));
  for (LogTarget target : {LogTarget::Core, LogTarget::Adapter}) {
    if (!(target == LogTarget::Core ? targets.core : targets.adapter))
      continue;
    if (JsonPtr request = BuildTagRequest(target, tag, on))
      SendRequest(session, request.get());
  }
}

LogFileChoice ChooseLogFile(DeviceSession& session, std::u16string_view chosenPath) {
  // Measured whole: a path cut to the slot would name another file.
  const std::string slotForm = WideToAnsi(chosenPath, chosenPath.size() * 2 + 1);
  if (slotForm.size() > kLogFilePathSlotBytes)
    return LogFileChoice::TooLong;
  // The file-system form of the path is what gets tested and stored, not the slot form.
  const std::string fileName = WideToFileName(chosenPath);
  // Appending to a FIFO or a device would block the log or feed it to a device.
  if (ExistsAsOtherThanRegularFile(fileName))
    return LogFileChoice::NotRegularFile;
  session.SetLogFilePath(fileName);
  return LogFileChoice::Set;
}
