// Temperature calibration on the debug page: the value request, the calibration
// tag that makes the terminal report its results, and the success notices.
#pragma once

#include <functional>
#include <string_view>

#include "session/request.h"

class DeviceSession;

inline constexpr const char* kCalibrateCommand = "of_temp_calibrate";
inline constexpr const char* kCalibrationTag = "CALIBRATION_TAG";
// The value field is read up to this many characters.
inline constexpr size_t kCalibrationValueCharacters = 129;

inline constexpr const char* kLogCalibrationStarted = "start temp calibrate\n";
inline constexpr const char* kLogCalibrationStopped = "stop temp calibrate\n";

// {"type": "core_debug", "version": "1.0", "seq": 0, "cmd": "of_temp_calibrate",
//  "data": {"data": value}}: the value as a string, as typed (narrow text).
JsonPtr BuildCalibrationValueRequest(std::string_view value);

// {"type": "core_debug", "version": "1.0", "seq": 0, "cmd": "set_tag",
//  "data": {"tag": "CALIBRATION_TAG", "switch": 1 or 0}}.
JsonPtr BuildCalibrationTagRequest(bool on);

// "update": without a connection logs "not connected\n". Otherwise sends the
// field's first 129 characters in the system code page; an empty field sends
// nothing. Logs nothing else.
void SendCalibrationValue(DeviceSession& session, std::u16string_view valueField);

// "start temp calibrate" / "stop temp calibrate", with no connection test:
// sends the tag request switching to the other state, flips the session's
// CalibrationActive and logs "start temp calibrate\n" or "stop temp
// calibrate\n", whether or not the request went out. When the request cannot
// be built nothing changes. Returns whether calibration is on afterwards.
bool ToggleCalibration(DeviceSession& session);

// The success notices: each one gets its own box, one box at a time, in the
// order they came. A notice that comes while a box is open (the box runs a
// nested event loop, so more work runs meanwhile) waits for it to close.
class CalibrationNotices {
 public:
  // Shows a box with show() now, or once the open one has closed.
  void Notify(const std::function<void()>& show);
  bool Showing() const { return showing_; }
  int Waiting() const { return waiting_; }

 private:
  bool showing_ = false;
  int waiting_ = 0;
};
