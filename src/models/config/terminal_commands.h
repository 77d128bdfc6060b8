// The configuration page's one-word commands: identity queries, reboot and the
// configuration dump. Each is a "set_config_req" with a top-level "cmd".
#pragma once

#include "session/request.h"

class DeviceSession;

inline constexpr const char* kSetConfigRequestType = "set_config_req";

inline constexpr const char* kCommandReadMac = "readmac";
inline constexpr const char* kCommandReadUuid = "readuuid";
inline constexpr const char* kCommandReboot = "reboot";
inline constexpr const char* kCommandReadSsSn = "readss_sn";
inline constexpr const char* kCommandReadConfig = "readconfig";

// The counters of the commands. They live as long as the program; "get config"
// and "update config" share one.
struct TerminalCommandCounters {
  SequenceCounter mac;
  SequenceCounter uuid;
  SequenceCounter reboot;
  SequenceCounter serialNumber;
  SequenceCounter dump;
};

// {"type": "set_config_req", "version": "1.0", "seq": n, "cmd": command};
// nullptr when cJSON cannot create it (the counter is then left as it was).
JsonPtr BuildTerminalCommand(const char* command, SequenceCounter& counter);

// Builds the command and sends it through the session. Nothing is sent when the
// object cannot be created.
void SendTerminalCommand(DeviceSession& session, const char* command, SequenceCounter& counter);

// "update config": marks the session as waiting for a dump, then asks for it.
void RequestConfigDump(DeviceSession& session, TerminalCommandCounters& counters);
