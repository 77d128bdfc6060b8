// Whether a request reached the terminal whole: the session's send outcome,
// its confirmation wait, and the notice of a lost connection.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>

#include "common/connected_session.h"
#include "common/wait.h"
#include "session/send_outcome.h"

namespace {

using namespace std::chrono_literals;

// A request larger than the 100 KB the resetting peer reads: the session's
// socket takes it all at once, so only the terminal's side can tell.
const std::string kLargeRequest(1400 * 1024, 'a');

void ResetOnClose(int fd) {
  linger abortive{1, 0};
  ASSERT_EQ(setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive), 0);
}

class SendDeliveryTest : public ovtest::ConnectedSession {
 protected:
  SendOutcome SendLarge() {
    return session.SendToTerminal(kLargeRequest.c_str(),
                                  static_cast<int>(kLargeRequest.size()) + 1);
  }
};

TEST_F(SendDeliveryTest, ARequestTheTerminalReadWholeIsConfirmed) {
  ASSERT_TRUE(SendLarge().Whole());
  EXPECT_EQ(peer.ReadBytes(kLargeRequest.size() + 1), ovtest::WithNul(kLargeRequest));
  const SendOutcome confirmed = session.ConfirmDelivery(5s);
  EXPECT_EQ(confirmed.status, SendStatus::Sent);
  EXPECT_EQ(confirmed.Reason(), "");
}

TEST_F(SendDeliveryTest, ATerminalThatReadsTheRequestAndClosesStillGotItWhole) {
  // A reboot: the terminal reads the command and goes away. The receive thread
  // may close the connection before the wait looks; what it left is remembered.
  ASSERT_TRUE(session.SendToTerminal("reboot", 7).Whole());
  EXPECT_EQ(peer.ReadBytes(7), std::string("reboot", 7));
  peer.Close();
  EXPECT_EQ(session.ConfirmDelivery(5s).status, SendStatus::Sent);
}

TEST_F(SendDeliveryTest, AResetAfterPartOfTheRequestIsNotSent) {
  ASSERT_TRUE(SendLarge().Whole());  // handed to the socket, nothing more
  ASSERT_EQ(peer.ReadBytes(100 * 1024).size(), 100u * 1024);
  ResetOnClose(peer.Fd());
  peer.Close();
  const SendOutcome confirmed = session.ConfirmDelivery(5s);
  EXPECT_EQ(confirmed.status, SendStatus::Failed);
  EXPECT_EQ(confirmed.error, ECONNRESET);
  EXPECT_EQ(confirmed.Reason(), "Connection reset by peer");
}

TEST_F(SendDeliveryTest, ARequestStillInFlightAtTheLimitIsUnconfirmed) {
  // The peer reads nothing and its receive buffer is small, so most of the
  // request stays unacknowledged for as long as the test likes.
  const int small = 4096;
  ASSERT_EQ(setsockopt(peer.Fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
  ASSERT_TRUE(SendLarge().Whole());
  const SendOutcome confirmed = session.ConfirmDelivery(20ms);
  EXPECT_EQ(confirmed.status, SendStatus::Unconfirmed);
  EXPECT_EQ(confirmed.Reason(), "not acknowledged within 20 ms");
}

TEST_F(SendDeliveryTest, NothingToConfirmWithoutAConnection) {
  session.ToggleConnection(u"");
  EXPECT_EQ(session.ConfirmDelivery(1s).status, SendStatus::NotConnected);
  EXPECT_EQ(SendLarge().Reason(), "not connected");
}

TEST_F(SendDeliveryTest, ALostConnectionIsReportedAfterTheTextsBeforeIt) {
  std::string seen;
  DeviceSession::Hooks hooks = pane.Hooks();
  hooks.textReceived = [&](const std::string& text) { seen += "text:" + text + ";"; };
  hooks.connectionLost = [&] { seen += "lost;"; };
  session.SetHooks(hooks);
  ASSERT_TRUE(peer.Send(std::string("answer\0", 7)));
  peer.Close();
  ASSERT_TRUE(ovtest::WaitUntil([&] {
    owner.RunPending();
    return seen.find("lost;") != std::string::npos;
  }));
  EXPECT_EQ(seen.substr(0, 17), "text:answer;lost;");
}

TEST(SendOutcomeTest, ReasonsAsOvconfigctlPrintsThem) {
  EXPECT_EQ(DeliveryOutcome(0, 100).Reason(), "");
  EXPECT_EQ(DeliveryOutcome(ENOTCONN, 100).Reason(), "not connected");
  EXPECT_EQ(DeliveryOutcome(EINPROGRESS, 250).Reason(), "not acknowledged within 250 ms");
  EXPECT_EQ(DeliveryOutcome(EPIPE, 100).Reason(), "Broken pipe");
  EXPECT_EQ((SendOutcome{SendStatus::Failed, ETIMEDOUT}).Reason(), "Connection timed out");
}

}  // namespace
