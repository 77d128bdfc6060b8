// One simulated terminal: its control port, its connections, its stored
// configuration, reboots and announcements. Runs on the process's event loop.
//
// Connections: any number at once, several requests each. A message is the bytes
// up to a NUL; an empty message (two NULs in a row) is recorded but not answered.
// Answers leave in request order; with --delay-ms every answer waits that long, and
// with --trickle it leaves in pieces. A reboot answers, closes every connection and
// the listening socket, and listens again on the same address after --reboot-ms.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "sim/event_loop.h"
#include "sim/message_recorder.h"
#include "sim/request_handler.h"
#include "sim/sim_options.h"
#include "sim/terminal_config.h"
#include "sim/terminal_identity.h"

namespace ovsim {

class Terminal {
 public:
  // ip in host byte order. recorder may be null (no --record).
  Terminal(EventLoop& loop, const SimOptions& options, uint32_t ip, MessageRecorder* recorder);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Starts listening (and announcing). False with error set when the port cannot be had.
  bool Start(std::string* error);

  // "127.0.0.1:13202": where the terminal listens (the picked port once started).
  std::string Address() const;

 private:
  enum class AfterOutput { kNothing, kClose, kReboot };
  enum class Next { kKeep, kCloseNow };

  struct Piece {
    std::string bytes;
    size_t sent = 0;
    EventLoop::Clock::time_point due;
  };

  struct Connection {
    uint64_t id = 0;
    int fd = -1;
    std::string peer;
    std::string input;   // received bytes not yet cut into messages
    size_t scanned = 0;  // input[0, scanned) holds no NUL
    std::deque<Piece> output;
    EventLoop::TimerId output_timer = 0;
    bool waiting_writable = false;
    bool reading = true;
    AfterOutput after_output = AfterOutput::kNothing;
  };

  bool Listen(std::string* error);
  void StopListening();
  void OnAcceptable();

  Connection* Find(uint64_t id);
  void OnConnectionEvent(uint64_t id, short revents);
  Next ReadSome(Connection& connection);
  Next CutMessages(Connection& connection);
  Next OnMessage(Connection& connection, std::string_view message);
  void QueueAnswer(Connection& connection, const std::vector<std::string>& messages);
  // Sends what is due; may close the connection or reboot the terminal, so callers
  // do not touch the connection afterwards.
  void PumpOutput(uint64_t id);
  void UpdateEvents(Connection& connection);
  void CloseConnection(uint64_t id, const char* why);
  void CloseAllConnections(const char* why);

  void BeginReboot();
  void EndReboot();

  void StartAnnouncing();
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
  std::map<uint64_t, std::unique_ptr<Connection>> connections_;
  uint64_t next_connection_id_ = 1;
  EventLoop::TimerId reboot_timer_ = 0;

  int announce_fd_ = -1;
  EventLoop::TimerId announce_timer_ = 0;
};

}  // namespace ovsim
