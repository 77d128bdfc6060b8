/*
 * Maps a command-line protocol argument to an index into kProtocols, and builds and sends the
 * request that sets the terminal's protocol and interface device names. The builder takes a
 * sequence number before it checks anything. SaveAdaptationProto then either logs the builder's
 * refusal or sends its request over the session.
 */
#include "models/adapter/adapter_requests.h"

#include "session/device_session.h"

std::optional<int> ProtocolIndexFromArgument(std::string_view text) {
  const char* names[kProtocolCount];
  // The names are gathered in index order, so a position in names is a protocol index.
  for (int i = 0; i < kProtocolCount; ++i)
    names[i] = kProtocols[i].protoName;
  return ChoiceFromArgument(text, names);
}

AdaptationProtoRequest BuildSetAdaptationProtoRequest(int protocolIndex, int interfaceIndex,
                                                      SequenceCounter& counter) {
  AdaptationProtoRequest built;
  built.request = CreateRequestEnvelope(kSetAdaptationProtoRequestType, counter);
  if (!built.request)
    return built;

  // For any interface item other than 0 or 1 (such as -1), names stays null and the request goes
  // out with neither name.
  const AdaptationNames* names = nullptr;
  if (interfaceIndex == kInterfaceNone) {
    // The protocol index is checked only for interface item 0. With item 1, index 9 still builds a
    // request, because the Wiegand names replace the chosen protocol's.
    if (protocolIndex < 0 || protocolIndex >= kProtocolCount) {
      // The request is dropped so that a refusal never comes with a request to send.
      built.request.reset();
      built.refusal = kLogInvalidProtoType;
      return built;
    }
    names = &kProtocols[protocolIndex];
  } else if (interfaceIndex == kInterfaceWiegand) {
    names = &kWiegandNames;
  }
  if (names != nullptr) {
    AddMember(built.request.get(), "proto_name", cJSON_CreateString(names->protoName));
    AddMember(built.request.get(), "3rd_name", cJSON_CreateString(names->thirdName));
  }
  return built;
}

void SaveAdaptationProto(DeviceSession& session, int protocolIndex, int interfaceIndex,
                         SequenceCounter& counter) {
  const AdaptationProtoRequest built =
      BuildSetAdaptationProtoRequest(protocolIndex, interfaceIndex, counter);
  // When the envelope could not be built, there is no refusal and no request, so nothing is logged
  // or sent.
  if (built.refusal != nullptr)
    session.Log(built.refusal);
  else if (built.request)
    SendRequest(session, built.request.get());
}
