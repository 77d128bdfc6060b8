// What became of one request the session was asked to send. The window only
// logs a failure; ovconfigctl turns it into "REQUEST not sent: REASON" and its
// exit status, so a script can tell a request that reached the terminal from
// one that did not.
#pragma once

#include <string>

enum class SendStatus {
  Sent,           // every byte reached the connection (and, once confirmed, the terminal)
  NotConnected,   // no connection to send on: nothing went out
  Failed,         // the connection failed, stalled or was reset before the end
  Unconfirmed,    // still not acknowledged by the terminal when the wait ended
};

struct SendOutcome {
  SendStatus status = SendStatus::Sent;
  int error = 0;      // the system's error number, for Failed
  int waitedMs = 0;   // the confirmation wait, for Unconfirmed

  bool Whole() const { return status == SendStatus::Sent; }
  // Why the request did not go out whole: "not connected", the system's text for
  // the error, or "not acknowledged within N ms"; empty when it did.
  std::string Reason() const;
};

// The outcome of a wait for the terminal's acknowledgement (ov_ipc::WaitDelivered's value).
SendOutcome DeliveryOutcome(int delivery, int waitedMs);
