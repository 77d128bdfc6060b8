/*
 * Turns a send status into the reason ovconfigctl prints, and a delivery wait's result into a
 * SendOutcome.
 */
#include "session/send_outcome.h"

#include <cerrno>

#include "support/error_text.h"

std::string SendOutcome::Reason() const {
  switch (status) {
    case SendStatus::Sent:
      return {};
    case SendStatus::NotConnected:
      return "not connected";
    case SendStatus::Failed:
      // A Failed outcome without an error number reports EPIPE's text.
      return ErrorText(error != 0 ? error : EPIPE);
    case SendStatus::Unconfirmed:
      return "not acknowledged within " + std::to_string(waitedMs) + " ms";
  }
  return {};
}

SendOutcome DeliveryOutcome(int delivery, int waitedMs) {
  SendOutcome outcome;
  // 0 keeps the default Sent; any other number not named here becomes Failed carrying it.
  if (delivery == ENOTCONN) {
    outcome.status = SendStatus::NotConnected;
  } else if (delivery == EINPROGRESS) {
    outcome.status = SendStatus::Unconfirmed;
    outcome.waitedMs = waitedMs;
  } else if (delivery != 0) {
    outcome.status = SendStatus::Failed;
    outcome.error = delivery;
  }
  return outcome;
}
