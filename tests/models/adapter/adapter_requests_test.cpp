/*
 * Tests building the adaptation-protocol request from a protocol index and an interface index,
 * reading a protocol argument given as an index or a name, and saving the request over a session.
 * BuildSetAdaptationProtoRequest takes a sequence number from the SequenceCounter even when it
 * refuses, so every test checks the counter after the calls. Built requests are compared with the
 * wire text that ProtoWire produces. Sent requests are compared as NUL-terminated texts in the
 * order they were saved.
 */
#include "models/adapter/adapter_requests.h"

#include <gtest/gtest.h>

#include "common/connected_session.h"
#include "common/wire_text.h"

namespace {

using ovtest::StringMember;
using ovtest::WithNul;

// Builds the expected wire text for one request; with protoName null the request has no members,
// and thirdName is then not read.
std::string ProtoWire(int seq, const char* protoName, const char* thirdName) {
  if (protoName == nullptr)
    return ovtest::RequestWire("set_adaptation_proto_req", seq, {});
  return ovtest::RequestWire(
      "set_adaptation_proto_req", seq,
      {StringMember("proto_name", protoName), StringMember("3rd_name", thirdName)});
}

// One row per pair of indexes. With interface 0 the protocol index picks the name, and index 5
// also changes the third name. With interface 1 the pair is the same whatever the protocol, even
// -1. Interfaces -1 and 2 build a request with no members and no refusal.
struct SaveCase {
  int protocolIndex;
  int interfaceIndex;
  const char* protoName;  // nullptr with thirdName nullptr: neither member
  const char* thirdName;
  // True when the builder gives a refusal text and no request; only protocols -1 and 6 with
  // interface 0 are refused.
  bool refused;
};

// Every protocol radio button with every interface item, and the indexes no
// control gives.
const SaveCase kSaveCases[] = {
    {0, 0, "proto_green_server", "3rd_default", false},
    {1, 0, "proto_orvane_server", "3rd_default", false},
    {2, 0, "proto_orvane_master", "3rd_default", false},
    {3, 0, "proto_zaviza_bimawen", "3rd_default", false},
    {4, 0, "proto_zaza_f800", "3rd_default", false},
    {5, 0, "proto_3rd_public", "3rd_public", false},
    {-1, 0, nullptr, nullptr, true},
    {6, 0, nullptr, nullptr, true},
    {0, 1, "proto_orvane_master", "3rd_weigen", false},
    {1, 1, "proto_orvane_master", "3rd_weigen", false},
    {2, 1, "proto_orvane_master", "3rd_weigen", false},
    {3, 1, "proto_orvane_master", "3rd_weigen", false},
    {4, 1, "proto_orvane_master", "3rd_weigen", false},
    {5, 1, "proto_orvane_master", "3rd_weigen", false},
    {-1, 1, "proto_orvane_master", "3rd_weigen", false},
    {0, -1, nullptr, nullptr, false},
    {5, -1, nullptr, nullptr, false},
    {-1, -1, nullptr, nullptr, false},
    {0, 2, nullptr, nullptr, false},
};

TEST(AdaptationProtoRequest, EveryRadioWithEveryInterfaceItem) {
  for (const SaveCase& c : kSaveCases) {
    SCOPED_TRACE(testing::Message()
                 << "protocol " << c.protocolIndex << ", interface " << c.interfaceIndex);
    // Three numbers are taken first, so the built request must carry seq 3; a builder that
    // restarted numbering at zero would fail here.
    SequenceCounter counter;
    for (int i = 0; i < 3; ++i)
      counter.Take();
    const AdaptationProtoRequest built =
        BuildSetAdaptationProtoRequest(c.protocolIndex, c.interfaceIndex, counter);
    // The counter moves on whatever follows.
    EXPECT_EQ(counter.Peek(), 4);
    // A refused case has no request to print, so the loop moves to the next case once the refusal
    // text is checked.
    if (c.refused) {
      EXPECT_EQ(built.request, nullptr);
      EXPECT_STREQ(built.refusal, "invalid proto type");
      continue;
    }
    EXPECT_EQ(built.refusal, nullptr);
    ASSERT_NE(built.request, nullptr);
    EXPECT_EQ(PrintRequest(built.request.get()), ProtoWire(3, c.protoName, c.thirdName));
  }
}

TEST(AdaptationProtoRequest, ProtocolArgumentIsAnIndexOrAProtocolName) {
  // An index is accepted only as plain decimal digits in 0..5, and a name only as an exact
  // lowercase protocol name. Signs, blanks, trailing characters, the empty text, capitals and an
  // interface name all give no index.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"0", 0},
      {"5", 5},
      {"proto_green_server", 0},
      {"proto_zaviza_bimawen", 3},
      {"proto_3rd_public", 5},
      {"6", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1x", std::nullopt},
      {"", std::nullopt},
      {"PROTO_GREEN_SERVER", std::nullopt},
      {"3rd_weigen", std::nullopt},
  };
  for (const auto& [text, index] : cases)
    EXPECT_EQ(ProtocolIndexFromArgument(text), index) << "'" << text << "'";
}

class SaveAdaptationProtoTest : public ovtest::ConnectedSession {};

TEST_F(SaveAdaptationProtoTest, TwoSavesCountUpAndARefusalSendsNothingButTakesItsSeq) {
  SequenceCounter counter;
  SaveAdaptationProto(session, 2, kInterfaceNone, counter);
  SaveAdaptationProto(session, 4, kInterfaceNone, counter);
  // Protocol 9 with no interface is refused: nothing is sent, yet seq 2 is used up, so the next
  // save goes out with seq 3.
  SaveAdaptationProto(session, 9, kInterfaceNone, counter);
  // With the Wiegand interface the protocol index is not checked, so 9 still builds the fixed
  // orvane_master and 3rd_weigen pair.
  SaveAdaptationProto(session, 9, kInterfaceWiegand, counter);
  const std::string expected = WithNul(ProtoWire(0, "proto_orvane_master", "3rd_default")) +
                               WithNul(ProtoWire(1, "proto_zaza_f800", "3rd_default")) +
                               WithNul(ProtoWire(3, "proto_orvane_master", "3rd_weigen"));
  EXPECT_EQ(Received(expected), expected);
  EXPECT_EQ(Pane(), "invalid proto type");
}

TEST(SaveAdaptationProtoOffline, NotConnectedIsLoggedAndTheCounterHasMovedOn) {
  QueueExecutor owner;
  DeviceSession session(owner);
  ovtest::PaneRecorder pane;
  session.SetHooks(pane.Hooks());
  SequenceCounter counter;
  // The session has no connection, so the save is logged rather than sent; the pane is read only
  // after owner.RunPending() has run the queued work.
  SaveAdaptationProto(session, 0, kInterfaceNone, counter);
  owner.RunPending();
  EXPECT_EQ(pane.Text(), "not connected\r\n");
  EXPECT_EQ(counter.Peek(), 1);
}

}  // namespace
