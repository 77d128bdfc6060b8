/*
 * Builds the calibration requests as "core_debug" envelopes with seq 0 and a nested "data" object,
 * sends them through the session and keeps the state in the session's CalibrationActive.
 * CalibrationNotices shows one box at a time: a notice arriving while a box is open is only
 * counted, and the outermost call shows it after the box closes.
 */
#include "models/debug/calibration.h"

#include <string>

#include "models/debug/log_control.h"
#include "session/device_session.h"
#include "support/text_encoding.h"

namespace {

// A "core_debug" request whose "data" object holds one member, filled before it
// is added as the last member.
JsonPtr BuildCoreDebugWithData(const char* command,
                               const std::function<void(cJSON* data)>& fillData) {
  JsonPtr request = CreateRequestEnvelope(kCoreDebugType, kDebugRequestSeq);
  JsonPtr data(cJSON_CreateObject());
  // If either object is missing, its JsonPtr frees the other and nothing is built.
  if (!request || !data)
    return nullptr;
  fillData(data.get());
  AddMember(request.get(), "cmd", cJSON_CreateString(command));
  AddMember(request.get(), "data", data.release());
  return request;
}

}  // namespace

JsonPtr BuildCalibrationValueRequest(std::string_view value) {
  return BuildCoreDebugWithData(kCalibrateCommand, [value](cJSON* data) {
    AddMember(data, "data", cJSON_CreateString(std::string(value).c_str()));
  });
}

JsonPtr BuildCalibrationTagRequest(bool on) {
  return BuildCoreDebugWithData(kSetTag, [on](cJSON* data) {
    AddMember(data, "tag", cJSON_CreateString(kCalibrationTag));
    AddMember(data, "switch", cJSON_CreateNumber(on ? 1 : 0));
  });
}

void SendCalibrationValue(DeviceSession& session, std::u16string_view valueField) {
  if (!session.HasConnection()) {
    session.Log(kLogNotConnected);
    return;
  }
  const std::u16string_view value = CutWideText(valueField, kCalibrationValueCharacters);
  if (value.empty())
    return;
  if (JsonPtr request = BuildCalibrationValueRequest(WideToAnsi(value)))
    SendRequest(session, request.get());
}

bool ToggleCalibration(DeviceSession& session) {
  // The new state is the opposite of the stored one: 0 turns calibration on, any other value turns
  // it off.
  const bool on = session.CalibrationActive.load() == 0;
  JsonPtr request = BuildCalibrationTagRequest(on);
  // Nothing was sent and nothing changed, so the old state is reported.
  if (!request)
    return !on;
  SendRequest(session, request.get());
  session.CalibrationActive = on ? 1 : 0;
  session.Log(on ? kLogCalibrationStarted : kLogCalibrationStopped);
  return on;
}

void CalibrationNotices::Notify(const std::function<void()>& show) {
  if (showing_) {
    ++waiting_;
    return;
  }
  showing_ = true;
  show();
  // Shows, one after another, the notices counted while show() was open; only this outermost call
  // runs them.
  while (waiting_ > 0) {
    --waiting_;
    show();
  }
  showing_ = false;
}
