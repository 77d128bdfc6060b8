// The one UDP socket through which every terminal of the process announces
// itself. Each datagram leaves from its terminal's own loopback address (the
// tool lists terminals by sender address), chosen per datagram, so 10,000
// terminals need one descriptor, not 10,000.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ovsim {

class Announcer {
 public:
  Announcer() = default;
  ~Announcer();
  Announcer(const Announcer&) = delete;
  Announcer& operator=(const Announcer&) = delete;

  // Opens the socket for datagrams to target_ip:target_port (host byte order).
  bool Open(uint32_t target_ip, uint16_t target_port, std::string* error);
  // Sends text from source_ip (host byte order, a local address). False with
  // error set when the datagram could not leave.
  bool Send(uint32_t source_ip, std::string_view text, std::string* error);

 private:
  int fd_ = -1;
  uint32_t target_ip_ = 0;
  uint16_t target_port_ = 0;
};

}  // namespace ovsim
