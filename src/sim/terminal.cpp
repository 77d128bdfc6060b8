#include "sim/terminal.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

#include "sim/json_util.h"
#include "sim/sim_log.h"
#include "support/error_text.h"
#include "support/ipv4_text.h"

namespace ovsim {
namespace {

constexpr std::chrono::milliseconds kRelistenRetry{100};

// A peer that sends requests and never reads the answers stops being read once
// this much waits for it; reading resumes when it has taken all but the low mark.
// The high mark holds the largest dump a terminal can send and then some.
constexpr size_t kOutputHighWater = size_t{4} << 20;
constexpr size_t kOutputLowWater = size_t{1} << 20;
// Trickled answers are sent a piece per call: this many, then the other connections.
constexpr int kPiecesPerTurn = 256;

// Log streams: lines are made every tick; no more than a tenth of a second's
// worth per tick, so a stream that fell behind does not burst. While this much
// output waits for the peer, no lines are made.
constexpr std::chrono::milliseconds kStreamTick{10};
constexpr size_t kStreamPauseBytes = size_t{256} << 10;

// --read-rate: after a pause, reading resumes once a millisecond's worth of
// bytes (at least one) may be read. The bucket fills only while bytes wait (an
// idle link gives no burst) and holds at most 100 ms' worth, so a wake-up that
// comes late on a busy machine loses nothing.
constexpr double kReadResumeSeconds = 0.001;
constexpr double kReadBurstSeconds = 0.1;
constexpr int kPacedReceiveBuffer = 4 << 20;

// Out of descriptors: first retry after the shortest rest, then twice as long each
// time, up to the longest.
constexpr std::chrono::milliseconds kAcceptRestShortest{100};
constexpr std::chrono::milliseconds kAcceptRestLongest{1000};

sockaddr_in SocketAddress(uint32_t ip, uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(ip);
  address.sin_port = htons(port);
  return address;
}

// Each message followed by its NUL.
std::string FramedMessages(const std::vector<std::string>& messages) {
  std::string bytes;
  for (const std::string& message : messages) {
    bytes += message;
    bytes.push_back('\0');
  }
  return bytes;
}

std::string PeerName(const sockaddr_in& address) {
  return FormatIpv4(ntohl(address.sin_addr.s_addr)) + ":" + std::to_string(ntohs(address.sin_port));
}

}  // namespace

Terminal::Terminal(EventLoop& loop, const SimOptions& options, uint32_t ip,
                   MessageRecorder* recorder, Announcer* announcer)
    : loop_(loop),
      options_(options),
      ip_(ip),
      port_(options.listen_port),
      recorder_(recorder),
      identity_(MakeTerminalIdentity(ip)),
      config_(identity_),
      handler_(identity_, config_,
               ReplyOptions{options.fail_code, options.split_dump, options.calibration_fails}),
      announcer_(announcer) {}

Terminal::~Terminal() {
  loop_.CancelTimer(reboot_timer_);
  loop_.CancelTimer(output_limit_timer_);
  loop_.CancelTimer(input_limit_timer_);
  StopAnnouncing();
  CloseAllConnections("simulator stopping");
  StopListening();
}

std::string Terminal::Address() const {
  return identity_.ip + ":" + std::to_string(port_);
}

Terminal::Usage Terminal::CurrentUsage() const {
  Usage usage;
  usage.connections = connections_.size();
  usage.input_bytes = input_bytes_;
  usage.output_bytes = output_bytes_;
  usage.closed_over_output_limit = closed_over_output_limit_;
  usage.closed_over_input_budget = closed_over_input_budget_;
  usage.config_names = config_.StoredNames();
  usage.config_bytes = config_.StoredBytes();
  for (int component = 0; component < kLogComponentCount; ++component)
    usage.tags_on += handler_.TagsOn(static_cast<LogComponent>(component));
  return usage;
}

bool Terminal::Start(std::string* error) {
  if (!options_.announce_only && !Listen(error))
    return false;
  if (announcer_ != nullptr) {
    const auto index = static_cast<int64_t>(ip_ - options_.listen_ip);
    StartAnnouncing(std::chrono::microseconds(int64_t{options_.announce_every_ms} * 1000 * index /
                                              options_.count));
  }
  return true;
}

// ---- listening -------------------------------------------------------------------

bool Terminal::Listen(std::string* error) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("socket: ") + ErrorText(errno);
    return false;
  }
  // After a reboot the old connections may sit in TIME_WAIT on this address.
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (options_.read_rate > 0) {
    // A paced reader leaves bytes waiting in the socket: a receive buffer that
    // holds a whole upload keeps them coming as on a link, instead of each
    // read waiting for the sender to learn that the window opened.
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kPacedReceiveBuffer, sizeof kPacedReceiveBuffer);
  }
  sockaddr_in address = SocketAddress(ip_, port_);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, 64) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    *error = "cannot listen on " + Address() + ": " + ErrorText(errno);
    close(fd);
    return false;
  }
  port_ = ntohs(address.sin_port);
  listen_fd_ = fd;
  loop_.WatchFd(fd, POLLIN, [this](short) { OnAcceptable(); });
  return true;
}

void Terminal::StopListening() {
  loop_.CancelTimer(accept_retry_timer_);
  accept_retry_timer_ = 0;
  failed_accepts_ = 0;
  if (listen_fd_ < 0)
    return;
  loop_.UnwatchFd(listen_fd_);
  close(listen_fd_);
  listen_fd_ = -1;
}

void Terminal::OnAcceptable() {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  const int fd = accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &length,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
      OnAcceptFailed(errno);
    return;
  }
  if (failed_accepts_ > 0) {
    Log("%s: accepting connections again after %d failed attempts", Address().c_str(),
        failed_accepts_);
    failed_accepts_ = 0;
  }
  // Trickled pieces must leave as separate segments.
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

  auto connection = std::make_unique<Connection>();
  connection->id = next_connection_id_++;
  connection->fd = fd;
  connection->peer = PeerName(peer);
  const uint64_t id = connection->id;
  Log("%s: connection %llu from %s%s", Address().c_str(), static_cast<unsigned long long>(id),
      connection->peer.c_str(), options_.unresponsive ? " (never read: --unresponsive)" : "");
  // An unresponsive terminal only notices the peer going away.
  connection->reading = !options_.unresponsive;
  connections_.emplace(id, std::move(connection));
  loop_.WatchFd(fd, options_.unresponsive ? POLLRDHUP : POLLIN,
                [this, id](short revents) { OnConnectionEvent(id, revents); });
}

void Terminal::OnAcceptFailed(int error) {
  // The waiting connection stays in the backlog, so polling the socket at once
  // would only fail again: it rests instead, and says so once per episode.
  if (failed_accepts_++ == 0) {
    Log("%s: accept failed: %s; retrying every %lld to %lld ms until it succeeds",
        Address().c_str(), ErrorText(error).c_str(),
        static_cast<long long>(kAcceptRestShortest.count()),
        static_cast<long long>(kAcceptRestLongest.count()));
    accept_backoff_ = kAcceptRestShortest;
  } else {
    accept_backoff_ = std::min(accept_backoff_ * 2, kAcceptRestLongest);
  }
  loop_.SetFdEvents(listen_fd_, 0);
  loop_.CancelTimer(accept_retry_timer_);
  accept_retry_timer_ = loop_.RunAfter(accept_backoff_, [this] {
    accept_retry_timer_ = 0;
    ResumeAccepting();
  });
}

void Terminal::ResumeAccepting() {
  loop_.CancelTimer(accept_retry_timer_);
  accept_retry_timer_ = 0;
  if (listen_fd_ >= 0)
    loop_.SetFdEvents(listen_fd_, POLLIN);
}

// ---- connections -------------------------------------------------------------------

Terminal::Connection* Terminal::Find(uint64_t id) {
  auto it = connections_.find(id);
  return it == connections_.end() ? nullptr : it->second.get();
}

void Terminal::OnConnectionEvent(uint64_t id, short revents) {
  Connection* connection = Find(id);
  if (connection == nullptr)
    return;
  if (connection->reading && !connection->output_full && connection->read_timer == 0 &&
      (revents & (POLLIN | POLLHUP | POLLERR))) {
    if (ReadSome(*connection) == Next::kCloseNow) {
      CloseConnection(id, nullptr);
      return;
    }
  } else if (revents & (POLLHUP | POLLERR | POLLRDHUP)) {
    CloseConnection(id, "peer gone");
    return;
  }
  if (revents & POLLOUT)
    connection->waiting_writable = false;
  PumpOutput(id);
}

Terminal::Next Terminal::ReadSome(Connection& connection) {
  char buffer[65536];
  size_t wanted = sizeof buffer;
  if (options_.read_rate > 0) {
    // Reads of a few bytes each, as fast as poll() returns, would spin: below
    // a millisecond's worth, the connection waits for more.
    const double allowance = ReadAllowance(connection);
    if (allowance < ResumeAllowance()) {
      PauseReading(connection);
      return Next::kKeep;
    }
    wanted = std::min(wanted, static_cast<size_t>(allowance));
  }
  const ssize_t received = recv(connection.fd, buffer, wanted, 0);
  if (options_.read_rate > 0 && received > 0) {
    connection.read_allowance -= static_cast<double>(received);
    // Fewer bytes than asked for: none wait now, and the link is idle.
    connection.link_busy = static_cast<size_t>(received) == wanted;
  }
  if (received < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
      if (errno != EINTR)
        connection.link_busy = false;  // nothing waits
      return Next::kKeep;
    }
    Log("%s: connection %llu: receive failed: %s", Address().c_str(),
        static_cast<unsigned long long>(connection.id), ErrorText(errno).c_str());
    return Next::kCloseNow;
  }
  if (received == 0) {
    if (connection.input.Pending() > 0) {
      Log("%s: connection %llu: peer closed with %zu bytes of an unterminated message",
          Address().c_str(), static_cast<unsigned long long>(connection.id),
          connection.input.Pending());
    }
    // A peer that only stopped sending still gets the answers already queued.
    if (connection.output.empty() && connection.after_output == AfterOutput::kNothing) {
      Log("%s: connection %llu closed by the peer", Address().c_str(),
          static_cast<unsigned long long>(connection.id));
      return Next::kCloseNow;
    }
    connection.reading = false;
    if (connection.after_output == AfterOutput::kNothing)
      connection.after_output = AfterOutput::kClose;
    UpdateEvents(connection);
    return Next::kKeep;
  }
  connection.input.Append(std::string_view(buffer, static_cast<size_t>(received)));
  CountInput(connection);
  return ServeMessages(connection);
}

void Terminal::CountInput(Connection& connection) {
  input_bytes_ = input_bytes_ - connection.input_counted + connection.input.Footprint();
  connection.input_counted = connection.input.Footprint();
  if (input_bytes_ > kInputBudget && input_limit_timer_ == 0) {
    // Not here: the caller may be serving the very connection to close.
    input_limit_timer_ = loop_.RunAfter(std::chrono::milliseconds(0), [this] {
      input_limit_timer_ = 0;
      EnforceInputLimit();
    });
  }
}

void Terminal::EnforceInputLimit() {
  while (input_bytes_ > kInputBudget && !connections_.empty()) {
    const auto most = std::max_element(connections_.begin(), connections_.end(),
                                       [](const auto& a, const auto& b) {
                                         return a.second->input_counted < b.second->input_counted;
                                       });
    Log("%s: connection %llu: closed with %zu bytes of a message still arriving: more than %zu "
        "arrive for all peers together",
        Address().c_str(), static_cast<unsigned long long>(most->first),
        most->second->input.Pending(), kInputBudget);
    ++closed_over_input_budget_;
    CloseConnection(most->first, nullptr);
  }
}

double Terminal::ResumeAllowance() const {
  return std::max(1.0, static_cast<double>(options_.read_rate) * kReadResumeSeconds);
}

double Terminal::ReadAllowance(Connection& connection) {
  const auto now = EventLoop::Clock::now();
  const auto rate = static_cast<double>(options_.read_rate);
  if (connection.link_busy) {
    const double seconds = std::chrono::duration<double>(now - connection.read_counted).count();
    connection.read_allowance = std::min(connection.read_allowance + seconds * rate,
                                         std::max(1.0, rate * kReadBurstSeconds));
  } else {
    // Bytes on an idle link: they come in at the rate from now on.
    connection.link_busy = true;
    connection.read_allowance = 0;
  }
  connection.read_counted = now;
  return connection.read_allowance;
}

void Terminal::PauseReading(Connection& connection) {
  const auto rate = static_cast<double>(options_.read_rate);
  const double missing = ResumeAllowance() - connection.read_allowance;
  const auto wait = std::chrono::duration_cast<EventLoop::Clock::duration>(
      std::chrono::duration<double>(missing / rate));
  const uint64_t id = connection.id;
  loop_.CancelTimer(connection.read_timer);
  connection.read_timer = loop_.RunAt(connection.read_counted + wait, [this, id] {
    if (Connection* paused = Find(id)) {
      paused->read_timer = 0;
      UpdateEvents(*paused);
    }
  });
  UpdateEvents(connection);
}

Terminal::Next Terminal::ServeMessages(Connection& connection) {
  while (connection.reading && !connection.output_full) {
    const std::optional<MessageFramer::Message> message = connection.input.Next();
    if (!message)
      break;
    if (message->cut) {
      Log("%s: connection %llu: %zu bytes without a NUL, taken as one message", Address().c_str(),
          static_cast<unsigned long long>(connection.id), message->text.size());
    }
    if (OnMessage(connection, message->text) == Next::kCloseNow)
      return Next::kCloseNow;
  }
  connection.input.ReleaseSpare();
  CountInput(connection);
  UpdateEvents(connection);
  return Next::kKeep;
}

Terminal::Next Terminal::OnMessage(Connection& connection, std::string_view message) {
  if (recorder_ != nullptr)
    recorder_->Append(message);
  const auto id = static_cast<unsigned long long>(connection.id);
  if (message.empty()) {
    Log("%s: connection %llu: empty message ignored", Address().c_str(), id);
    return Next::kKeep;
  }
  if (options_.close_after_request) {
    Log("%s: connection %llu: closing after a request of %zu bytes (--close-after-request)",
        Address().c_str(), id, message.size());
    return Next::kCloseNow;
  }
  if (options_.reset_after_request) {
    Log("%s: connection %llu: resetting after a request of %zu bytes (--reset-after-request)",
        Address().c_str(), id, message.size());
    // A zero linger time makes the close send a reset instead of a FIN.
    const linger abort_on_close{1, 0};
    setsockopt(connection.fd, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
    return Next::kCloseNow;
  }
  if (options_.unterminated_bytes > 0) {
    Log("%s: connection %llu: answering a request of %zu bytes with %d bytes without a NUL "
        "(--unterminated)",
        Address().c_str(), id, message.size(), options_.unterminated_bytes);
    QueueBytes(connection, std::string(static_cast<size_t>(options_.unterminated_bytes), 'x'));
    return Next::kKeep;
  }

  Reply reply = handler_.Handle(message);
  const bool closeInstead = reply.reboot && options_.close_on_reboot;
  Log("%s: connection %llu: %s%s", Address().c_str(), id, reply.summary.c_str(),
      options_.silent ? " (not answered: --silent)"
      : closeInstead  ? " (not answered: --close-on-reboot)"
                      : "");
  if (!options_.silent && !closeInstead) {
    std::string bytes;
    for (int flood = 0; flood < options_.flood_messages; ++flood)
      bytes.append(kFloodText, sizeof kFloodText);  // with its NUL
    bytes += FramedMessages(reply.messages);
    if (options_.reboot_mid_answer) {
      Log("%s: connection %llu: rebooting after %zu of the answer's %zu bytes "
          "(--reboot-mid-answer)",
          Address().c_str(), id, bytes.size() / 2, bytes.size());
      bytes.resize(bytes.size() / 2);
    }
    QueueBytes(connection, std::move(bytes));
  }
  if (reply.log_stream && !options_.silent)
    SwitchLogStream(connection, *reply.log_stream);
  if (reply.reboot || options_.reboot_mid_answer) {
    // Nothing more is read here; the reboot follows once the answer is out.
    connection.reading = false;
    connection.after_output = AfterOutput::kReboot;
  }
  return Next::kKeep;
}

void Terminal::QueueAnswer(Connection& connection, const std::vector<std::string>& messages) {
  QueueBytes(connection, FramedMessages(messages));
}

void Terminal::QueueBytes(Connection& connection, std::string bytes) {
  if (bytes.empty())
    return;

  const std::chrono::milliseconds gap(options_.trickle_bytes > 0 ? options_.trickle_ms : 0);
  auto due = EventLoop::Clock::now() + std::chrono::milliseconds(options_.delay_ms);
  // Answers keep request order, and trickled pieces keep their distance across answers.
  if (!connection.output.empty())
    due = std::max(due, connection.output.back().due + gap);

  if (options_.split_answers && options_.trickle_bytes <= 0) {
    // Two segments: the second half leaves after a pause, so TCP cannot join them.
    const size_t half = bytes.size() / 2;
    QueuePiece(connection, Piece{bytes.substr(0, half), 0, due});
    QueuePiece(connection,
               Piece{bytes.substr(half), 0, due + std::chrono::milliseconds(kSplitAnswerGapMs)});
  } else if (options_.trickle_bytes <= 0) {
    QueuePiece(connection, Piece{std::move(bytes), 0, due});
  } else {
    const size_t piece_size = static_cast<size_t>(options_.trickle_bytes);
    for (size_t offset = 0; offset < bytes.size(); offset += piece_size) {
      QueuePiece(connection, Piece{bytes.substr(offset, piece_size), 0, due});
      due += gap;
    }
  }

  if (connection.output_bytes >= kOutputHighWater && !connection.output_full) {
    connection.output_full = true;
    // Said once: a slow reader may pass the mark again and again.
    if (!connection.told_output_full) {
      connection.told_output_full = true;
      Log("%s: connection %llu: %zu bytes of answers wait for the peer to read them; "
          "its requests are not read while more than %zu wait",
          Address().c_str(), static_cast<unsigned long long>(connection.id),
          connection.output_bytes, kOutputLowWater);
    }
  }
}

void Terminal::QueuePiece(Connection& connection, Piece piece) {
  // A piece's bookkeeping counts too: trickled answers are many tiny pieces.
  const size_t bytes = piece.bytes.size() + sizeof(Piece);
  connection.output_bytes += bytes;
  output_bytes_ += bytes;
  connection.output.push_back(std::move(piece));
  if (output_bytes_ > kOutputLimit && output_limit_timer_ == 0) {
    // Not here: the caller may be serving the very connection to close.
    output_limit_timer_ = loop_.RunAfter(std::chrono::milliseconds(0), [this] {
      output_limit_timer_ = 0;
      EnforceOutputLimit();
    });
  }
}

void Terminal::EnforceOutputLimit() {
  while (output_bytes_ > kOutputLimit && !connections_.empty()) {
    const auto most = std::max_element(connections_.begin(), connections_.end(),
                                       [](const auto& a, const auto& b) {
                                         return a.second->output_bytes < b.second->output_bytes;
                                       });
    Log("%s: connection %llu: closed with %zu bytes of answers unread: more than %zu wait for "
        "all peers together",
        Address().c_str(), static_cast<unsigned long long>(most->first), most->second->output_bytes,
        kOutputLimit);
    ++closed_over_output_limit_;
    CloseConnection(most->first, nullptr);
  }
}

void Terminal::PumpOutput(uint64_t id) {
  Connection* connection = Find(id);
  while (connection != nullptr) {
    if (SendDueOutput(*connection) == Next::kCloseNow) {
      CloseConnection(id, nullptr);
      return;
    }
    if (!connection->output_full || connection->output_bytes >= kOutputLowWater)
      break;
    connection->output_full = false;
    // Requests received before the pause come first; their answers may leave at once.
    if (ServeMessages(*connection) == Next::kCloseNow) {
      CloseConnection(id, nullptr);
      return;
    }
  }
  if (connection == nullptr)
    return;
  if (!connection->output.empty()) {
    UpdateEvents(*connection);
    return;
  }
  switch (connection->after_output) {
    case AfterOutput::kClose:
      CloseConnection(id, "closed after the last answer");
      return;
    case AfterOutput::kReboot:
      BeginReboot();
      return;
    case AfterOutput::kNothing:
      UpdateEvents(*connection);
      return;
  }
}

// Sends the pieces that are due until the socket is full; a later piece gets a
// timer, and so do the pieces after kPiecesPerTurn, so that other connections get
// their turn in between.
Terminal::Next Terminal::SendDueOutput(Connection& connection) {
  const auto now = EventLoop::Clock::now();
  int pieces_sent = 0;
  while (!connection.waiting_writable && !connection.output.empty()) {
    Piece& piece = connection.output.front();
    if (piece.due > now || pieces_sent == kPiecesPerTurn) {
      const uint64_t id = connection.id;
      loop_.CancelTimer(connection.output_timer);
      connection.output_timer = loop_.RunAt(std::max(piece.due, now), [this, id] {
        if (Connection* waiting = Find(id))
          waiting->output_timer = 0;
        PumpOutput(id);
      });
      return Next::kKeep;
    }
    const ssize_t sent = send(connection.fd, piece.bytes.data() + piece.sent,
                              piece.bytes.size() - piece.sent, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR)
        continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        connection.waiting_writable = true;
        return Next::kKeep;
      }
      Log("%s: connection %llu: send failed: %s", Address().c_str(),
          static_cast<unsigned long long>(connection.id), ErrorText(errno).c_str());
      return Next::kCloseNow;
    }
    piece.sent += static_cast<size_t>(sent);
    connection.output_bytes -= static_cast<size_t>(sent);
    output_bytes_ -= static_cast<size_t>(sent);
    if (piece.sent == piece.bytes.size()) {
      connection.output.pop_front();
      connection.output_bytes -= sizeof(Piece);
      output_bytes_ -= sizeof(Piece);
      ++pieces_sent;
    }
  }
  return Next::kKeep;
}

void Terminal::UpdateEvents(Connection& connection) {
  short events = 0;
  if (connection.reading && !connection.output_full && connection.read_timer == 0)
    events |= POLLIN;
  if (connection.waiting_writable)
    events |= POLLOUT;
  if (options_.unresponsive)
    events |= POLLRDHUP;
  loop_.SetFdEvents(connection.fd, events);
}

void Terminal::CloseConnection(uint64_t id, const char* why) {
  auto it = connections_.find(id);
  if (it == connections_.end())
    return;
  Connection& connection = *it->second;
  if (why != nullptr) {
    Log("%s: connection %llu: %s", Address().c_str(), static_cast<unsigned long long>(id), why);
  }
  loop_.CancelTimer(connection.output_timer);
  loop_.CancelTimer(connection.stream_timer);
  loop_.CancelTimer(connection.read_timer);
  loop_.UnwatchFd(connection.fd);
  close(connection.fd);
  output_bytes_ -= connection.output_bytes;
  input_bytes_ -= connection.input_counted;
  connections_.erase(it);
  // A descriptor is free again: no need to wait for the rest to end.
  if (accept_retry_timer_ != 0)
    ResumeAccepting();
}

void Terminal::CloseAllConnections(const char* why) {
  while (!connections_.empty())
    CloseConnection(connections_.begin()->first, why);
}

// ---- log streams ------------------------------------------------------------------

void Terminal::SwitchLogStream(Connection& connection, LogStreamSwitch change) {
  LogStream& stream = connection.streams[static_cast<int>(change.component)];
  if (change.on && !stream.on) {
    stream.since = EventLoop::Clock::now();
    stream.sent_since = 0;
  }
  stream.on = change.on;
  const bool any_on = std::any_of(std::begin(connection.streams), std::end(connection.streams),
                                  [](const LogStream& each) { return each.on; });
  if (!any_on) {
    loop_.CancelTimer(connection.stream_timer);
    connection.stream_timer = 0;
  } else if (connection.stream_timer == 0) {
    const uint64_t id = connection.id;
    connection.stream_timer = loop_.RunAfter(kStreamTick, [this, id] { StreamLogLines(id); });
  }
}

void Terminal::StreamLogLines(uint64_t id) {
  Connection* connection = Find(id);
  if (connection == nullptr)
    return;
  connection->stream_timer = 0;
  const auto now = EventLoop::Clock::now();
  const unsigned long long rate = static_cast<unsigned long long>(options_.log_rate);
  const bool peer_keeps_up = connection->reading && connection->output_bytes < kStreamPauseBytes;
  std::vector<std::string> lines;
  for (int component = 0; component < kLogComponentCount; ++component) {
    LogStream& stream = connection->streams[component];
    if (!stream.on)
      continue;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(now - stream.since).count();
    const unsigned long long due =
        rate * static_cast<unsigned long long>(std::max<long long>(elapsed, 0)) / 1000000;
    const unsigned long long owed = due > stream.sent_since ? due - stream.sent_since : 0;
    const unsigned long long most = std::max<unsigned long long>(1, rate / 10);
    if (!peer_keeps_up || owed > most) {
      // Behind: the schedule starts again from now instead of catching up in a burst.
      stream.since = now;
      stream.sent_since = 0;
    }
    const unsigned long long count = peer_keeps_up ? std::min(owed, most) : 0;
    if (peer_keeps_up && owed <= most)
      stream.sent_since += count;
    for (unsigned long long i = 0; i < count; ++i)
      lines.push_back(LogLine(static_cast<LogComponent>(component), ++stream.sent));
  }
  connection->stream_timer = loop_.RunAfter(kStreamTick, [this, id] { StreamLogLines(id); });
  if (lines.empty())
    return;
  QueueAnswer(*connection, lines);
  PumpOutput(id);  // may close the connection; its timer goes with it
}

// ---- reboot ------------------------------------------------------------------------

void Terminal::BeginReboot() {
  Log("%s: rebooting, away for %d ms", Address().c_str(), options_.reboot_ms);
  // The listening socket goes first: whoever sees the connection close finds the port shut.
  StopListening();
  StopAnnouncing();
  CloseAllConnections("closed by the reboot");
  reboot_timer_ = loop_.RunAfter(std::chrono::milliseconds(options_.reboot_ms), [this] {
    reboot_timer_ = 0;
    EndReboot();
  });
}

void Terminal::EndReboot() {
  std::string error;
  if (!Listen(&error)) {
    // Said once: the port may stay taken for a long time.
    if (failed_relistens_++ == 0) {
      Log("%s; trying again every %lld ms", error.c_str(),
          static_cast<long long>(kRelistenRetry.count()));
    }
    reboot_timer_ = loop_.RunAfter(kRelistenRetry, [this] {
      reboot_timer_ = 0;
      EndReboot();
    });
    return;
  }
  if (failed_relistens_ > 0) {
    Log("%s: back after the reboot, %d attempts to listen later", Address().c_str(),
        failed_relistens_);
  } else {
    Log("%s: back after the reboot", Address().c_str());
  }
  failed_relistens_ = 0;
  if (announcer_ != nullptr)
    StartAnnouncing(std::chrono::microseconds(0));
}

// ---- announcements -------------------------------------------------------------------

void Terminal::StartAnnouncing(std::chrono::microseconds first_delay) {
  if (first_delay.count() <= 0) {
    Announce();
    return;
  }
  announce_timer_ = loop_.RunAt(EventLoop::Clock::now() + first_delay, [this] {
    announce_timer_ = 0;
    Announce();
  });
}

void Terminal::StopAnnouncing() {
  loop_.CancelTimer(announce_timer_);
  announce_timer_ = 0;
}

void Terminal::Announce() {
  JsonPtr announcement(cJSON_CreateObject());
  const std::string server = config_.ServerUrl();
  if (announcement != nullptr &&
      cJSON_AddStringToObject(announcement.get(), "host", server.c_str()) != nullptr &&
      cJSON_AddStringToObject(announcement.get(), "version", kTerminalVersion) != nullptr &&
      cJSON_AddStringToObject(announcement.get(), "type", kTerminalType) != nullptr &&
      cJSON_AddStringToObject(announcement.get(), "mac", identity_.mac.c_str()) != nullptr &&
      cJSON_AddStringToObject(announcement.get(), "uuid", identity_.uuid.c_str()) != nullptr) {
    const std::string text = PrintCompact(announcement.get());
    std::string error;
    if (!announcer_->Send(ip_, text, &error))
      Log("%s: announcement failed: %s", identity_.ip.c_str(), error.c_str());
  }
  announce_timer_ = loop_.RunAfter(std::chrono::milliseconds(options_.announce_every_ms), [this] {
    announce_timer_ = 0;
    Announce();
  });
}

}  // namespace ovsim
