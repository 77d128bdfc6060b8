// A TCP peer on a loopback address that a test drives by hand: it decides how
// bytes are cut into segments and when the connection goes away. And UDP
// datagrams from a chosen loopback address, as terminals announce themselves.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace ovtest {

// A connected socket owned by the test.
class PeerConnection {
 public:
  PeerConnection() = default;
  explicit PeerConnection(int fd);
  PeerConnection(PeerConnection&& other) noexcept;
  PeerConnection& operator=(PeerConnection&& other) noexcept;
  ~PeerConnection();

  bool Valid() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  // Writes the bytes with one send call (Nagle off, so they leave as one segment).
  bool Send(std::string_view bytes);
  // Reads until count bytes have arrived, the peer closed, or the deadline passed.
  std::string ReadBytes(size_t count,
                        std::chrono::milliseconds deadline = std::chrono::seconds(10));
  // Reads until a NUL arrives (returned without it); empty on close or deadline.
  std::string ReadMessage(std::chrono::milliseconds deadline = std::chrono::seconds(10));
  void Close();

 private:
  int fd_ = -1;
  std::string buffered_;
};

// A listening socket on host, port chosen by the system unless given.
class LoopbackListener {
 public:
  explicit LoopbackListener(const std::string& host = "127.0.0.1", int port = 0, int backlog = 16);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  bool Listening() const { return fd_ >= 0; }
  int Port() const { return port_; }
  std::string Url() const;  // "tcp://host:port"
  // Waits for the next incoming connection; invalid when none came in time.
  PeerConnection Accept(std::chrono::milliseconds deadline = std::chrono::seconds(10));
  void Close();

 private:
  std::string host_;
  int port_ = 0;
  int fd_ = -1;
};

// A port on host that nothing listens on (bound once, then released).
int UnusedPort(const std::string& host = "127.0.0.1");

// Whether this machine has a TCP connection to remotePort in the SYN-SENT state,
// that is, a connect still waiting for the peer's answer.
bool HasConnectInProgressTo(int remotePort);

// Number of open file descriptors of this process.
int OpenFileDescriptorCount();

// Sends UDP datagrams from a chosen loopback address, as a terminal at that
// address announces itself.
class UdpSender {
 public:
  // A socket bound to sourceHost (a 127.x.y.z address), port picked by the system.
  explicit UdpSender(const std::string& sourceHost);
  ~UdpSender();
  UdpSender(const UdpSender&) = delete;
  UdpSender& operator=(const UdpSender&) = delete;

  bool Valid() const { return fd_ >= 0; }
  // One datagram of exactly these bytes to host:port.
  bool SendTo(int port, std::string_view bytes, const std::string& host = "127.0.0.1");

 private:
  int fd_ = -1;
};

#ifdef _WIN32
// Whether this Windows program runs under wine, whose sockets differ from
// Windows' own here and there.
bool RunningUnderWine();
#endif

// A UDP port on 127.0.0.1 that nothing uses now (bound once, then released).
int UnusedUdpPort();

// A UDP socket bound to a port on 0.0.0.0 without the reuse-address option,
// so that nobody else can bind that port while it lives.
class UdpPortHolder {
 public:
  UdpPortHolder();
  ~UdpPortHolder();
  UdpPortHolder(const UdpPortHolder&) = delete;
  UdpPortHolder& operator=(const UdpPortHolder&) = delete;
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace ovtest
