/*
 * Wraps each one-word command in a request envelope with a top-level "cmd" and sends it; asking
 * for the dump also raises the session's ConfigReadPending flag.
 */
#include "models/config/terminal_commands.h"

#include "session/device_session.h"

JsonPtr BuildTerminalCommand(const char* command, SequenceCounter& counter) {
  JsonPtr request = CreateRequestEnvelope(kSetConfigRequestType, counter);
  if (request)
    AddMember(request.get(), "cmd", cJSON_CreateString(command));
  return request;
}

void SendTerminalCommand(DeviceSession& session, const char* command, SequenceCounter& counter) {
  JsonPtr request = BuildTerminalCommand(command, counter);
  if (request)
    SendRequest(session, request.get());
}

void RequestConfigDump(DeviceSession& session, TerminalCommandCounters& counters) {
  // The flag is raised even when the request then cannot be built.
  session.ConfigReadPending = 1;
  SendTerminalCommand(session, kCommandReadConfig, counters.dump);
}
