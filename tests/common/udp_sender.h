// Sends UDP datagrams from a chosen loopback address, as a terminal at that
// address announces itself.
#pragma once

#include <string>
#include <string_view>

namespace ovtest {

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
