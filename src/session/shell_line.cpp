/*
 * Builds shell command requests with "seq" fixed at 0 and logs each line before sending it.
 */
#include "session/shell_line.h"

#include <string>

#include "session/device_session.h"

JsonPtr BuildShellRequest(std::string_view line) {
  JsonPtr request = CreateRequestEnvelope(kShellCommandType, 0);
  // Copied because a string_view need not end in a NUL.
  if (request)
    AddMember(request.get(), "cmd", cJSON_CreateString(std::string(line).c_str()));
  return request;
}

void SendShellLine(DeviceSession& session, std::string_view line) {
  session.Log(line);
  session.Log("\n");
  if (JsonPtr request = BuildShellRequest(line))
    SendRequest(session, request.get());
}
