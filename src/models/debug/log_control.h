// The debug page's control of the terminal's logging: the log streams of its
// core and adapter components, their log tags, and the log file the pane is
// mirrored into.
//
// Every request of the page is {"type", "version": "1.0", "seq": 0, ...} with
// its own members in a fixed order, sent with its NUL through the session.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "session/request.h"
#include "support/text_encoding.h"

class DeviceSession;

// The components whose logging the page controls.
enum class LogTarget { Core, Adapter };

// Which of the CORE and ADAPTER boxes are checked.
struct LogTargets {
  bool core = false;
  bool adapter = false;
};

inline constexpr const char* kCoreDebugType = "core_debug";
inline constexpr const char* kAdapterDebugType = "adapter_debug";
inline constexpr const char* kOpenLogcat = "open_logcat";
inline constexpr const char* kCloseLogcat = "close_logcat";
inline constexpr const char* kSetTag = "set_tag";
// Every request of the debug page carries this "seq".
inline constexpr int kDebugRequestSeq = 0;
// The tag field is read up to this many characters.
inline constexpr size_t kTagFieldCharacters = 129;

// "core_debug" or "adapter_debug".
const char* DebugRequestType(LogTarget target);

// {"type": <target>, "version", "seq": 0, "cmd": "open_logcat" or "close_logcat"}.
// nullptr when cJSON cannot create it.
JsonPtr BuildLogStreamRequest(LogTarget target, bool open);

// {"type": <target>, "version", "seq": 0, "cmd": "set_tag",
//  "data": {"tag": tag, "switch": 1 or 0}}; tag is narrow text, sent as it is.
JsonPtr BuildTagRequest(LogTarget target, std::string_view tag, bool on);

// "update log object": without a connection logs "not connected\n" and sends
// nothing. Otherwise sends the core request, then the adapter request, each
// "open_logcat" when its box is checked and "close_logcat" when not, and after
// each send logs "\ncore:" (or "\nadapter:") and the "cmd" as two texts. A
// target whose request cannot be built is skipped with its log lines.
void UpdateLogObjects(DeviceSession& session, LogTargets targets);

// The first character of the tag field (its first 129 characters) that the
// system code page lacks; nullopt when the tag can go.
std::optional<UnwritableCharacter> CheckTagField(std::u16string_view tagField);

// "TAG open" (on) and "TAG close": a tag CheckTagField refuses sends and logs
// nothing (the page says why). Without a connection logs "not connected\n".
// Otherwise sends the tag request once per checked target, core first, with the
// tag field's text (its first 129 characters in the system code page; empty is
// sent as empty). Logs nothing; with neither box checked sends nothing.
void SwitchLogTag(DeviceSession& session, LogTargets targets, std::u16string_view tagField,
                  bool on);

// The log file's path is kept in the system code page in a slot of this many bytes.
inline constexpr size_t kLogFilePathSlotBytes = 255;

enum class LogFileChoice {
  Set,             // every later logged text is appended to the file
  TooLong,         // longer than the slot in the system code page; the old path stays
  NotRegularFile,  // a folder, FIFO or device; the old path stays
};

// "save log to file" once the chooser returned chosenPath: hands the path to the
// session for the log function, unless it is refused. A path that does not exist
// yet is fine: the first logged text creates the file.
LogFileChoice ChooseLogFile(DeviceSession& session, std::u16string_view chosenPath);
