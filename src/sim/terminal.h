// One simulated terminal: its control port, its connections, its stored
// configuration, reboots and announcements. Runs on the process's event loop.
//
// Connections: any number at once, several requests each. A message is the bytes
// up to a NUL (see MessageFramer for the longest); an empty message (two NULs in a
// row) is recorded but not answered. Answers leave in request order; with
// --delay-ms every answer waits that long, and with --trickle it leaves in pieces.
// A reboot answers, closes every connection and the listening socket, and listens
// again on the same address after --reboot-ms. The fault modes (--silent,
// --close-after-request, --reset-after-request, --unterminated, --flood,
// --reboot-mid-answer, ...) change what a request gets; see UsageText().
//
// Memory and time stay bounded whatever a peer does: a connection whose answers
// pile up unread (kOutputHighWater in terminal.cpp) is not read from until they
// drop below kOutputLowWater, while every other connection is served; when the
// answers waiting for all peers together pass kOutputLimit, the connection with
// the most of them is closed (and logged), until they fit again. Received bytes
// of messages still arriving are bounded the same way by kInputBudget: past it,
// the connection holding the most is closed; a buffer that held a long message is
// given back once the message is served. What requests make the terminal
// keep is bounded by TerminalConfig and RequestHandler. When no descriptor is
// left for a new connection, the listening socket rests for a while instead of
// being polled in a busy loop, and the failure is logged once.
//
// With --read-rate a connection is read no faster than a link of that speed
// would deliver its bytes: a token bucket per connection fills at the rate while
// bytes wait, and an empty one takes the connection out of the poll set until a
// timer refills it, so no other connection waits for it.
//
// Log streams ("open_logcat") belong to the connection that opened them. Lines
// leave at --log-rate while the peer reads them; a peer that reads slower gets
// them as fast as it reads (generation pauses while kStreamPauseBytes of answers
// wait), and no number is ever skipped.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "sim/announcer.h"
#include "sim/event_loop.h"
#include "sim/message_framer.h"
#include "sim/message_recorder.h"
#include "sim/request_handler.h"
#include "sim/sim_options.h"
#include "sim/terminal_config.h"
#include "sim/terminal_identity.h"

namespace ovsim {

class Terminal {
 public:
  // ip in host byte order. recorder may be null (no --record); announcer is
  // null unless the terminals announce.
  Terminal(EventLoop& loop, const SimOptions& options, uint32_t ip, MessageRecorder* recorder,
           Announcer* announcer = nullptr);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Starts listening (unless --announce-only) and announcing. False with error
  // set when the port cannot be had. The first announcement waits a share of
  // the interval by the terminal's place in the process, so that thousands of
  // terminals do not all announce at the same moment.
  bool Start(std::string* error);

  // "127.0.0.1:13202": where the terminal listens (the picked port once started).
  std::string Address() const;

  // Answers waiting for all peers together: past this, the connection with the
  // most of them is closed. Eight peers that stopped reading at the high mark fit.
  static constexpr size_t kOutputLimit = size_t{32} << 20;
  // Buffers of messages still arriving, all connections together: past this, the
  // connection holding the most is closed. Seven messages of the longest fit.
  static constexpr size_t kInputBudget = size_t{16} << 20;

  // What the terminal holds now, for the bounds above.
  struct Usage {
    size_t connections = 0;
    size_t input_bytes = 0;   // buffers of messages being received, all connections
    size_t output_bytes = 0;  // answers waiting for their peers, all connections
    size_t config_names = 0;
    size_t config_bytes = 0;  // as TerminalConfig::StoredBytes() counts them
    size_t tags_on = 0;       // both components
    // Connections closed so far for passing kOutputLimit or kInputBudget.
    size_t closed_over_output_limit = 0;
    size_t closed_over_input_budget = 0;
  };
  Usage CurrentUsage() const;

 private:
  enum class AfterOutput { kNothing, kClose, kReboot };
  enum class Next { kKeep, kCloseNow };

  struct Piece {
    std::string bytes;
    size_t sent = 0;
    EventLoop::Clock::time_point due;
  };

  // One component's log stream on a connection: lines numbered from 1, sent at
  // --log-rate while the peer keeps up.
  struct LogStream {
    bool on = false;
    unsigned long long sent = 0;  // lines sent on this connection so far
    EventLoop::Clock::time_point since;
    unsigned long long sent_since = 0;  // lines sent since `since`, for the rate
  };

  struct Connection {
    uint64_t id = 0;
    int fd = -1;
    std::string peer;
    MessageFramer input;
    size_t input_counted = 0;  // its framer's footprint, as counted in input_bytes_
    std::deque<Piece> output;
    size_t output_bytes = 0;  // unsent answer bytes and the bookkeeping of their pieces
    EventLoop::TimerId output_timer = 0;
    bool waiting_writable = false;
    bool reading = true;       // false for good: the peer stopped sending, or a reboot is due
    bool output_full = false;  // requests wait until the peer reads its answers
    bool told_output_full = false;
    AfterOutput after_output = AfterOutput::kNothing;
    LogStream streams[kLogComponentCount];
    EventLoop::TimerId stream_timer = 0;
    // --read-rate: bytes that may be read, as counted at read_counted. The link
    // is idle (no bytes wait, nothing is counted) after a read that emptied
    // the socket.
    double read_allowance = 0;
    EventLoop::Clock::time_point read_counted;
    bool link_busy = false;
    EventLoop::TimerId read_timer = 0;  // reading waits for it to run
  };

  bool Listen(std::string* error);
  void StopListening();
  void OnAcceptable();
  void OnAcceptFailed(int error);
  void ResumeAccepting();

  Connection* Find(uint64_t id);
  void OnConnectionEvent(uint64_t id, short revents);
  Next ReadSome(Connection& connection);
  // --read-rate: how many bytes may be read now. Below ResumeAllowance(),
  // reading pauses until that many may be.
  double ReadAllowance(Connection& connection);
  double ResumeAllowance() const;
  void PauseReading(Connection& connection);
  // Serves the complete messages received, until the answers fill the output.
  Next ServeMessages(Connection& connection);
  Next OnMessage(Connection& connection, std::string_view message);
  void QueueAnswer(Connection& connection, const std::vector<std::string>& messages);
  // Queues bytes as they are (NULs included), delayed, trickled or split as the
  // options say.
  void QueueBytes(Connection& connection, std::string bytes);
  void QueuePiece(Connection& connection, Piece piece);
  // Sends what is due and, once the output has drained, serves the requests that
  // waited for it; may close the connection or reboot the terminal, so callers do
  // not touch the connection afterwards.
  void PumpOutput(uint64_t id);
  Next SendDueOutput(Connection& connection);
  void UpdateEvents(Connection& connection);
  // Counts the connection's framer again.
  void CountInput(Connection& connection);
  void EnforceInputLimit();
  void EnforceOutputLimit();
  void CloseConnection(uint64_t id, const char* why);
  void CloseAllConnections(const char* why);

  void SwitchLogStream(Connection& connection, LogStreamSwitch change);
  void StreamLogLines(uint64_t id);

  void BeginReboot();
  void EndReboot();

  void StartAnnouncing(std::chrono::microseconds first_delay);
  void StopAnnouncing();
  void Announce();

  EventLoop& loop_;
  const SimOptions& options_;
  const uint32_t ip_;
  uint16_t port_;
  MessageRecorder* recorder_;
  TerminalIdentity identity_;
  TerminalConfig config_;
  RequestHandler handler_;

  int listen_fd_ = -1;
  // Accepting fails while the process has no descriptor left: the listening socket
  // rests (accept_backoff_, doubling) until a retry succeeds.
  EventLoop::TimerId accept_retry_timer_ = 0;
  int failed_accepts_ = 0;
  std::chrono::milliseconds accept_backoff_{0};
  std::map<uint64_t, std::unique_ptr<Connection>> connections_;
  uint64_t next_connection_id_ = 1;
  size_t input_bytes_ = 0;  // sum of the connections' input_counted
  EventLoop::TimerId input_limit_timer_ = 0;
  size_t closed_over_output_limit_ = 0;
  size_t closed_over_input_budget_ = 0;
  size_t output_bytes_ = 0;  // sum of the connections' output_bytes
  EventLoop::TimerId output_limit_timer_ = 0;
  EventLoop::TimerId reboot_timer_ = 0;
  int failed_relistens_ = 0;  // after a reboot, while the address is taken

  Announcer* announcer_;
  EventLoop::TimerId announce_timer_ = 0;
};

}  // namespace ovsim
