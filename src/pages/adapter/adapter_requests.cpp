/*
 * Turns a protocol choice into a set-adaptation-proto request. An argument picks an entry of
 * kProtocols by number or by name, and the builder adds that entry's names, or the Wiegand names,
 * to a new envelope. SaveAdaptationProto then logs the refusal or sends the request.
 */
#include "pages/adapter/adapter_requests.h"

#include <charconv>

#include "session/device_session.h"

std::optional<int> ProtocolIndexFromArgument(std::string_view text) {
  int index = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  // Only text that opens with a digit is read as a number, so "-1" and "3x" fall through to the
  // name search, as does a number too large for int.
  const bool digitsOnly = !text.empty() && text.front() >= '0' && text.front() <= '9';
  if (digitsOnly && error == std::errc() && end == text.data() + text.size())
    return index >= 0 && index < kProtocolCount ? std::optional<int>(index) : std::nullopt;
  for (int i = 0; i < kProtocolCount; ++i) {
    if (text == kProtocols[i].protoName)
      return i;
  }
  return std::nullopt;
}

AdaptationProtoRequest BuildSetAdaptationProtoRequest(int protocolIndex, int interfaceIndex,
                                                      SequenceCounter& counter) {
  AdaptationProtoRequest built;
  built.request = CreateRequestEnvelope(kSetAdaptationProtoRequestType, counter);
  if (!built.request)
    return built;

  const AdaptationNames* names = nullptr;
  // Any interface other than none or Wiegand gets the bare envelope with no names added.
  if (interfaceIndex == kInterfaceNone) {
    if (protocolIndex < 0 || protocolIndex >= kProtocolCount) {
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
  // A failed envelope leaves neither a refusal nor a request, so nothing is logged and nothing is
  // sent.
  if (built.refusal != nullptr)
    session.Log(built.refusal);
  else if (built.request)
    SendRequest(session, built.request.get());
}
