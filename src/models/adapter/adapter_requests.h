// The protocol adapter page's "save": which protocol the terminal speaks to its
// server and which device hangs on its interface, sent as one
// "set_adaptation_proto_req".
#pragma once

#include <optional>
#include <string_view>

#include "session/request.h"

class DeviceSession;

inline constexpr const char* kSetAdaptationProtoRequestType = "set_adaptation_proto_req";
inline constexpr const char* kLogInvalidProtoType = "invalid proto type";

// "proto_name" and "3rd_name" of a request.
struct AdaptationNames {
  const char* protoName;
  const char* thirdName;
};

// By protocol index, the radio buttons 1007 to 1012 in order.
inline constexpr int kProtocolCount = 6;
inline constexpr AdaptationNames kProtocols[kProtocolCount] = {
    {"proto_green_server", "3rd_default"},  {"proto_orvane_server", "3rd_default"},
    {"proto_orvane_master", "3rd_default"}, {"proto_zaviza_bimawen", "3rd_default"},
    {"proto_zaza_f800", "3rd_default"},     {"proto_3rd_public", "3rd_public"},
};

// Items of the interface list 1026. A Wiegand device always goes with the
// master protocol, whatever radio button is chosen.
inline constexpr int kInterfaceNotSelected = -1;  // neither name is sent
inline constexpr int kInterfaceNone = 0;          // the chosen protocol's names
inline constexpr int kInterfaceWiegand = 1;
inline constexpr AdaptationNames kWiegandNames = {"proto_orvane_master", "3rd_weigen"};

// A protocol given on the command line: its index "0" to "5" or its "proto_name".
std::optional<int> ProtocolIndexFromArgument(std::string_view text);

struct AdaptationProtoRequest {
  JsonPtr request;                // nullptr when refused (or cJSON could not build it)
  const char* refusal = nullptr;  // kLogInvalidProtoType, for the log pane
};

// The request for a protocol index and an interface item (kInterface*; any
// other item counts as none selected). "seq" is taken from the counter first,
// so the counter moves on even when the request is then refused: a protocol
// index outside 0 to 5 with interface item 0.
AdaptationProtoRequest BuildSetAdaptationProtoRequest(int protocolIndex, int interfaceIndex,
                                                      SequenceCounter& counter);

// "save" (button 1013): builds the request and sends it, or logs the refusal.
void SaveAdaptationProto(DeviceSession& session, int protocolIndex, int interfaceIndex,
                         SequenceCounter& counter);
