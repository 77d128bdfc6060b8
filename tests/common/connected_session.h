// A device session connected to a loopback peer the test reads from: for
// tests of what a page's model puts on the wire and in the log pane.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/loopback.h"
#include "common/pane_recorder.h"
#include "session/device_session.h"
#include "session/executor.h"

namespace ovtest {

class ConnectedSession : public testing::Test {
 protected:
  void SetUp() override {
    session.SetHooks(pane.Hooks());
    const std::string address = "127.0.0.1:" + std::to_string(listener.Port());
    ASSERT_EQ(session.ToggleConnection(std::u16string(address.begin(), address.end())),
              ConnectCaption::Disconnect);
    owner.RunPending();
    pane.Clear();  // "connect success"
    peer = listener.Accept();
    ASSERT_TRUE(peer.Valid());
  }
  // The next bytes the terminal receives: as many as expected has.
  std::string Received(const std::string& expected) { return peer.ReadBytes(expected.size()); }
  // What the pane shows after everything posted so far has run.
  std::string Pane() {
    owner.RunPending();
    return pane.Text();
  }

  QueueExecutor owner;
  DeviceSession session{owner};
  PaneRecorder pane;
  LoopbackListener listener;
  PeerConnection peer;
};

// text and its NUL, as a request goes on the wire.
inline std::string WithNul(const std::string& text) {
  return text + std::string(1, '\0');
}

}  // namespace ovtest
